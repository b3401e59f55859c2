/*
 * Adds tick boxes to a file system tree while storing as few states as possible. A tick in
 * setData() replaces the statuses of the folder and everything below it, then
 * removeRedundantStatuses() drops those that only repeat what is inherited. data() works out
 * ticks, bold type and grey text from the same map, looking upwards for the inherited state and
 * downwards for exceptions. All lookups rely on the key form made by folderKey().
 */
#include "ui/preferences/DirModelCheckable.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QFont>
#include <QPalette>
#include <QtDebug>

#include "libCorvanta/FastIconProvider.h"

DirModelCheckable::DirModelCheckable(QObject *parent)
    : QFileSystemModel(parent)
{
    setFilter(QDir::AllDirs | QDir::Drives | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    setIconProvider(FastIconProvider::instance());
}

// The final slash makes prefix tests respect folder borders: "/docs/" is no prefix of "/docs2/",
// while "/docs" would be one.
QString DirModelCheckable::folderKey(const QString &path)
{
    QString key = QDir::fromNativeSeparators(path);
    if (!key.endsWith(QLatin1Char('/')))
        key += QLatin1Char('/');
    return key;
}

QString DirModelCheckable::folderPath(const QModelIndex &index) const
{
    return folderKey(filePath(index));
}

// The nearest status wins. With "/a/" at 2 and "/a/b/" at 0, "/a/b/c" is unticked and "/a/d" is
// ticked. With no status up to the root, or for an invalid index, the answer is false.
bool DirModelCheckable::isChecked(const QModelIndex &index) const
{
    for (QModelIndex at = index; at.isValid(); at = at.parent()) {
        const auto status = m_statuses.constFind(folderPath(at));
        if (status != m_statuses.constEnd())
            return status.value().toInt() == Qt::Checked;
    }
    return false;
}

bool DirModelCheckable::hasChildrenWithCheckState(const QModelIndex &index,
                                                  Qt::CheckState state) const
{
    const QString key = folderPath(index);
    // Keys sort after their folder's key, so the folders below follow it.
    for (auto it = m_statuses.upperBound(key); it != m_statuses.constEnd(); ++it) {
        // The keys are sorted, so those with this prefix stand together and the first one without
        // it ends the search.
        if (!it.key().startsWith(key))
            break;
        if (it.value().toInt() == state)
            return true;
    }
    return false;
}

Qt::ItemFlags DirModelCheckable::flags(const QModelIndex &index) const
{
    return QFileSystemModel::flags(index) | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate;
}

QVariant DirModelCheckable::data(const QModelIndex &index, int role) const
{
    if (role == Qt::ForegroundRole) {
        // Everything inside a ticked folder is watched with it.
        if (isChecked(index.parent()))
            return QApplication::palette().brush(QPalette::Disabled, QPalette::WindowText);
        return QFileSystemModel::data(index, role);
    }
    if (index.column() == 0 && role == Qt::FontRole) {
        QFont font = QFileSystemModel::data(index, role).value<QFont>();
        if (isChecked(index) || hasChildrenWithCheckState(index, Qt::Checked))
            font.setWeight(QFont::Bold);
        return font;
    }
    // Partial means that something below departs from the folder's own state: with "/a/" at 2 and
    // "/a/b/" at 0, "/a" is partial, and so is its parent, which is unticked but has a tick below.
    if (index.column() == 0 && role == Qt::CheckStateRole) {
        if (isChecked(index))
            return hasChildrenWithCheckState(index, Qt::Unchecked) ? Qt::PartiallyChecked
                                                                   : Qt::Checked;
        return hasChildrenWithCheckState(index, Qt::Checked) ? Qt::PartiallyChecked : Qt::Unchecked;
    }
    return QFileSystemModel::data(index, role);
}

bool DirModelCheckable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole)
        return QFileSystemModel::setData(index, value, role);
    // A folder inside a ticked one cannot be changed here, so exclusions within a ticked folder
    // enter only through setCheckedStatuses().
    if (index.parent().isValid() && isChecked(index.parent())) {
        qWarning() << "Cannot check" << index.data(Qt::DisplayRole).toString()
                   << "because a parent folder is already checked";
        return false;
    }
    if (index.column() != 0)
        return QFileSystemModel::setData(index, value, role);

    int state = value.toInt();
    // A partial state is stored as ticked, so the map holds just 2 or 0 from here.
    if (state == Qt::PartiallyChecked)
        state = Qt::Checked;
    const QString key = folderPath(index);
    // Also removes the exceptions below, so the new state holds for the whole subtree.
    for (auto it = m_statuses.begin(); it != m_statuses.end();) {
        if (it.key().startsWith(key))
            it = m_statuses.erase(it);
        else
            ++it;
    }
    emit layoutAboutToBeChanged();
    // The signal goes out before the clean-up, while the folder still has its entry; an unticked
    // folder under an unticked parent loses it right after.
    m_statuses.insert(key, state);
    emit checkedStatusChanged(index, state == Qt::Checked);
    removeRedundantStatuses();
    emit layoutChanged();
    return true;
}

void DirModelCheckable::removeRedundantStatuses()
{
    // Works on a copy of the keys, since entries are removed on the way. With "/a/" and "/a/b/"
    // both at 2, the second goes, and "/a/b" stays ticked through its parent.
    const QStringList keys = m_statuses.keys();
    for (const QString &key : keys) {
        const QModelIndex parent = index(key).parent();
        if ((m_statuses.value(key).toInt() == Qt::Checked) == isChecked(parent))
            m_statuses.remove(key);
    }
}

void DirModelCheckable::clearCheckedStatuses()
{
    m_statuses.clear();
}

// Adds to the statuses already there and overwrites equal keys; call clearCheckedStatuses() first
// to replace them all.
void DirModelCheckable::setCheckedStatuses(const QMap<QString, QVariant> &statuses)
{
    // A key without the final "/" would never equal a folder's key: the
    // folder would show unticked and its exclusions would be dropped.
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
        // folderKey() would turn an empty key into "/", the root folder.
        if (!it.key().isEmpty())
            m_statuses.insert(folderKey(it.key()), it.value());
    }
    removeRedundantStatuses();
}

#include "moc_DirModelCheckable.cpp"
