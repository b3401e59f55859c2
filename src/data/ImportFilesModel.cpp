#include "data/ImportFilesModel.h"

#include <cmath>

QString ImportFilesModel::Entry::sizeToString(qint64 bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    float size = float(bytes);
    size_t unit = 0;
    while (size >= 1024 && unit + 1 < sizeof(units) / sizeof(units[0])) {
        size /= 1024;
        ++unit;
    }
    size = std::floor(size * 10 + 0.5f) / 10;
    return QStringLiteral("%1 %2").arg(double(size), 0, 'g', 6).arg(QLatin1String(units[unit]));
}

ImportFilesModel::ImportFilesModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

ImportFilesModel::~ImportFilesModel()
{
    delete m_importByDefaultFilter;
}

void ImportFilesModel::setFiles(const QList<QFileInfo> &files)
{
    beginResetModel();
    m_entries.clear();
    m_filesToImportCount = 0;
    for (const QFileInfo &file : files) {
        Entry entry;
        entry.fileInfo = file;
        entry.import = !m_importByDefaultFilter || m_importByDefaultFilter->importByDefault(file);
        entry.sizeText = Entry::sizeToString(file.size());
        if (entry.import)
            ++m_filesToImportCount;
        m_entries.append(entry);
    }
    endResetModel();
    emit countChanged(m_filesToImportCount);
}

QList<QFileInfo> ImportFilesModel::filesToImport() const
{
    QList<QFileInfo> files;
    for (const Entry &entry : m_entries) {
        if (entry.import)
            files.append(entry.fileInfo);
    }
    return files;
}

void ImportFilesModel::setImportByDefaultFilter(ImportByDefaultFilter *filter)
{
    if (filter == m_importByDefaultFilter)
        return;
    delete m_importByDefaultFilter;
    m_importByDefaultFilter = filter;
}

int ImportFilesModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no row has children.
    return parent.isValid() ? 0 : m_entries.size();
}

int ImportFilesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ImportFilesModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= m_entries.size())
        return QVariant();
    const Entry &entry = m_entries.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return entry.fileInfo.fileName();
        if (column == 1)
            return entry.sizeText;
        return QVariant();
    case Qt::TextAlignmentRole:
        return column == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::CheckStateRole:
        return column == 0 ? QVariant(entry.import ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::UserRole:
        if (column == 0)
            return entry.fileInfo.fileName();
        if (column == 1)
            return qint64(entry.fileInfo.size());
        return QVariant();
    default:
        return QVariant();
    }
}

bool ImportFilesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0 || index.row() < 0
        || index.row() >= m_entries.size())
        return false;
    Entry &entry = m_entries[index.row()];
    const bool checked = value.toInt() == Qt::Checked;
    // Only a change of state moves the count.
    if (checked != entry.import) {
        entry.import = checked;
        m_filesToImportCount += checked ? 1 : -1;
        emit dataChanged(index, index);
    }
    emit countChanged(m_filesToImportCount);
    return true;
}

QVariant ImportFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > 1)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(section == 0 ? Qt::AlignLeft : Qt::AlignRight);
    if (role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Name") : QStringLiteral("Size");
    return QVariant();
}

Qt::ItemFlags ImportFilesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

#include "moc_ImportFilesModel.cpp"
