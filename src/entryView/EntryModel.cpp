/*
 * Answers Qt's model calls by asking the current provider, and turns the provider's two signals
 * into the model signals that views follow. setProvider() empties the table, swaps provider and
 * delegate factory, then announces the new columns; rows arrive later through
 * onEntryCountChanged(). Edits and drops are handed to the provider, whose answer is returned as
 * the result.
 */
#include "entryView/EntryModel.h"

#include <QMimeData>

#include "entryView/Entry.h"
#include "entryView/EntryDelegateFactory.h"
#include "entryView/EntryProvider.h"
#include "shared/text/ShownText.h"

EntryModel::EntryModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    qRegisterMetaType<Entry>("Entry");
    qRegisterMetaType<EntryColumnInfo>("EntryColumnInfo");
    qRegisterMetaType<QVector<EntryColumnInfo>>("QVector<EntryColumnInfo>");
    qRegisterMetaType<EntryDelegateFactory *>("EntryDelegateFactory*");
}

EntryModel::~EntryModel()
{
    delete m_delegateFactory;
}

void EntryModel::setProvider(EntryProvider *provider)
{
    // The old provider stays in m_provider while columns and rows are removed, so slots reacting
    // to these signals still get their values from it.
    if (m_provider) {
        if (!m_columns.isEmpty()) {
            beginRemoveColumns(QModelIndex(), 0, m_columns.size() - 1);
            m_columns.clear();
            endRemoveColumns();
        }
        if (m_rowCount > 0) {
            beginRemoveRows(QModelIndex(), 0, m_rowCount - 1);
            m_rowCount = 0;
            endRemoveRows();
        }
        disconnect(m_provider, &EntryProvider::entriesChanged, this, &EntryModel::onEntriesChanged);
        disconnect(m_provider, &EntryProvider::entryCountChanged, this,
                   &EntryModel::onEntryCountChanged);
    }

    const QVector<EntryColumnInfo> columns = provider->getAllAvailableColumns();
    if (!columns.isEmpty())
        beginInsertColumns(QModelIndex(), 0, columns.size() - 1);
    // Columns, provider and factory are all in place before endInsertColumns() tells the views to
    // read them. The row count is not asked for here; rows appear once the provider emits
    // entryCountChanged.
    m_columns = columns;
    m_provider = provider;
    EntryDelegateFactory *oldFactory = m_delegateFactory;
    m_delegateFactory = new EntryDelegateFactory(provider);
    // A factory pointer read earlier through DelegateFactoryRole is dangling from here on and must
    // be fetched again.
    delete oldFactory;
    // Queued although both live on the GUI thread: the model takes in the
    // provider's announcements after the code that made them has returned.
    connect(provider, &EntryProvider::entriesChanged, this, &EntryModel::onEntriesChanged,
            Qt::QueuedConnection);
    connect(provider, &EntryProvider::entryCountChanged, this, &EntryModel::onEntryCountChanged,
            Qt::QueuedConnection);
    if (!columns.isEmpty())
        endInsertColumns();
}

QSize EntryModel::activeColumnSize(int column) const
{
    Q_ASSERT(hasColumn(column));
    // Returns the stored hint without asking hasSizeHint(), unlike data() and headerData().
    return m_columns.at(column).sizeHint;
}

void EntryModel::onEntriesChanged(int startIndex, int count)
{
    const int lastColumn = m_columns.isEmpty() ? 0 : m_columns.size() - 1;
    // The end index is inclusive: start 10 and count 3 in a table of five columns reports cells
    // (10, 0) to (12, 4).
    emit dataChanged(index(startIndex, 0), index(startIndex + count - 1, lastColumn));
}

void EntryModel::onEntryCountChanged(int entryCount)
{
    // Rows are added and removed at the end only: going from 5 to 8 inserts rows 5 to 7, going
    // from 8 to 3 removes rows 3 to 7. Changed contents of the remaining rows need entriesChanged.
    // The count must change between the begin and end calls, as Qt requires; an equal count emits
    // nothing.
    if (entryCount > m_rowCount) {
        beginInsertRows(QModelIndex(), m_rowCount, entryCount - 1);
        m_rowCount = entryCount;
        endInsertRows();
    } else if (entryCount < m_rowCount) {
        beginRemoveRows(QModelIndex(), entryCount, m_rowCount - 1);
        m_rowCount = entryCount;
        endRemoveRows();
    }
}

int EntryModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children; a count for a valid parent would make the table look like a tree.
    return parent.isValid() ? 0 : m_rowCount;
}

int EntryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant EntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_provider)
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        const Entry &entry = m_provider->getEntry(row);
        // An entry may hold fewer texts than the model has columns; the surplus cells stay empty.
        if (column < 0 || column >= entry.columnCount())
            return QVariant();
        // What delegates lay out; an edit starts from the entry's whole text.
        return ShownText::bounded(entry.data(column));
    }
    case Qt::ToolTipRole:
        return m_provider->tooltip(row, column);
    case Qt::SizeHintRole:
        if (hasColumn(column) && m_columns.at(column).hasSizeHint())
            return m_columns.at(column).sizeHint;
        return QVariant();
    case EntryRole:
        return QVariant::fromValue(m_provider->getEntry(row));
    case ColumnInfoRole:
        if (hasColumn(column))
            return QVariant::fromValue(m_columns.at(column));
        return QVariant();
    case FirstColumnYesRole:
        // Looks at the row's first text whatever column the index names. The comparison is
        // case-sensitive, so "Yes" gives false.
        return m_provider->getEntry(row).data(0) == QLatin1String("yes");
    case HasIconRole:
        return !m_provider->getEntry(row).icon().isNull();
    case SecondColumnYesRole:
        return m_provider->getEntry(row).data(1) == QLatin1String("yes");
    default:
        return QVariant();
    }
}

bool EntryModel::setData(const QModelIndex &index, const QVariant &value, int /*role*/)
{
    if (!m_provider)
        return false;
    const int row = index.row();
    const int column = index.column();
    const Entry &oldEntry = m_provider->getEntry(row);
    // A copy, so the provider's entry stays as it is until setEntry() takes the new one.
    QStringList texts = oldEntry.data();
    QIcon icon;
    if (column < 0 || column >= oldEntry.columnCount())
        return false;
    if (value.canConvert<QIcon>())
        icon = value.value<QIcon>();
    else if (value.canConvert<QString>())
        texts[column] = value.toString();
    else
        return false;
    Entry newEntry;
    // The old id is kept, so the provider can tell which entry the new values belong to. No
    // dataChanged is emitted here; views learn of the edit when the provider emits entriesChanged.
    newEntry.init(texts, icon, oldEntry.id());
    return m_provider->setEntry(row, newEntry);
}

QVariant EntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !hasColumn(section))
        return QVariant();
    const EntryColumnInfo &column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.title;
    case Qt::SizeHintRole:
        return column.hasSizeHint() ? QVariant(column.sizeHint) : QVariant();
    case ColumnListRole:
        // This list and the factory below are the same for every existing section. With no
        // columns, no section passes the check above and neither can be read.
        return QVariant::fromValue(m_columns);
    case DelegateFactoryRole:
        return QVariant::fromValue(m_delegateFactory);
    default:
        return QVariant();
    }
}

QStringList EntryModel::mimeTypes() const
{
    return m_provider ? m_provider->mimeTypes() : QStringList();
}

QMimeData *EntryModel::mimeData(const QModelIndexList &indexes) const
{
    if (!m_provider)
        return nullptr;
    QList<int> rows;
    rows.reserve(indexes.size());
    // One row per index: two selected cells in row 4 and one in row 6 give 4, 4, 6.
    for (const QModelIndex &index : indexes)
        rows.append(index.row());
    return m_provider->mimeData(rows);
}

bool EntryModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                 const QModelIndex &parent) const
{
    return m_provider && m_provider->canDropMimeData(data, action, row, column, parent);
}

bool EntryModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                              const QModelIndex &parent)
{
    return m_provider && m_provider->dropMimeData(data, action, row, column, parent);
}

Qt::ItemFlags EntryModel::flags(const QModelIndex &index) const
{
    // Lets a drop land on the empty area outside the cells, for which Qt passes an invalid index.
    if (!index.isValid() || !hasColumn(index.column()))
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
            | Qt::ItemIsEnabled;
    // Editing needs both the column and the row to allow it. The provider needs no null check,
    // since columns exist only after setProvider().
    if (!m_columns.at(index.column()).hasFlag(EntryColumnInfo::ColumnReadOnly)
        && !m_provider->isReadOnly(index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

#include "moc_EntryModel.cpp"
