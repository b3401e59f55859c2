#include "SettingsModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QRegularExpression>

#include <algorithm>

namespace {

QMetaEnum settingsKeyEnum()
{
    return QMetaEnum::fromType<Settings::Key>();
}

} // namespace

bool keyNameLessThan(Settings::Key a, Settings::Key b)
{
    const QMetaEnum keys = settingsKeyEnum();
    return qstrcmp(keys.valueToKey(a), keys.valueToKey(b)) < 0;
}

SettingsModel::SettingsModel(Settings *settings, QObject *parent)
    : QAbstractTableModel(parent)
    , m_settings(settings)
{
    m_keys << Settings::General_FirstRun << Settings::General_HttpServerPort
           << Settings::General_WelcomeAndCitationPluginDialogShowAgain
           << Settings::CorvantaWeb_CslEditorUrl << Settings::CorvantaWeb_SyncFilesOnDemand
           << Settings::PDFExport_UnicodeFontPath;
    m_keys << findKeys(QStringLiteral("Feature_.*")) << findKeys(QStringLiteral("Debug_.*"));
    std::sort(m_keys.begin(), m_keys.end(), keyNameLessThan);
}

QVector<Settings::Key> SettingsModel::findKeys(const QString &expression)
{
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(expression));
    const QMetaEnum keys = settingsKeyEnum();
    QVector<Settings::Key> found;
    for (int i = 0; i < keys.keyCount(); ++i) {
        if (pattern.match(QLatin1String(keys.key(i))).hasMatch())
            found << Settings::Key(keys.value(i));
    }
    return found;
}

int SettingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_keys.size();
}

int SettingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SettingsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Settings::Key key = m_keys.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 0)
            return QString::fromLatin1(settingsKeyEnum().valueToKey(key));
        return m_settings->value(key);
    case Qt::FontRole: {
        QFont font = QGuiApplication::font();
        if (m_settings->isCustomized(key))
            font.setWeight(QFont::Bold);
        return font;
    }
    default:
        return QVariant();
    }
}

bool SettingsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    m_settings->setValue(m_keys.at(index.row()), value, Settings::PersistentStorage,
                         Settings::SyncLater);
    return true;
}

QVariant SettingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? QStringLiteral("Setting") : QStringLiteral("Value");
}

Qt::ItemFlags SettingsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 1)
        result |= Qt::ItemIsEditable;
    return result;
}

void SettingsModel::resetSetting(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_settings->remove(m_keys.at(index.row()));
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 1));
}

void SettingsModel::resetAll()
{
    for (const Settings::Key key : qAsConst(m_keys))
        m_settings->remove(key);
    emit dataChanged(index(0, 0), index(m_keys.size() - 1, 1));
}

#include "moc_SettingsModel.cpp"
