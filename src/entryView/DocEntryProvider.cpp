/*
 * Turns rows of the search filter into entries of display texts, and turns clicks, sort requests
 * and drops into document changes, filter sorts and signals. Inserted, removed or moved rows reach
 * forgetEntries() at once, which outdates the cache by raising m_generation; a queued refresh then
 * lets processChanges() bring count, sort and view up to date. getEntry() fills a row when asked
 * and reuses it while its stamp matches. Columns and paint configuration are set up in the
 * constructor, and the other methods index into them by column number.
 */
#include "entryView/DocEntryProvider.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSet>
#include <QAbstractProxyModel>
#include <QTextStream>

#include <utility>

#include "data/DocumentModelHelper.h"
#include "data/DocumentsModel.h"
#include "entryView/BasicCellDelegate.h"
#include "entryView/BasicHeaderDelegate.h"
#include "entryView/ButtonCellDelegate.h"
#include "entryView/CheckboxCellDelegate.h"
#include "entryView/EntryQuery.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/settings/Locations.h"
#include "shared/settings/ShippedResources.h"
#include "shared/text/DateUtils.h"
#include "shared/utils/MimeDataParser.h"

const char BASIC_HEADER[] = "basicHeader";
const char BASIC_CELL[] = "basicCell";
const char BUTTON_CELL[] = "buttonCell";
const char CHECKBOX_CELL[] = "checkboxCell";
const char *const PAINT_CONFIG_FILE_NAME
        = ShippedResources::name(ShippedResources::EntryViewConfiguration);

QString readResourceIntoString(const QString &name)
{
    const QString found = Locations::findResource(name);
    if (found.isEmpty())
        return QString();
    QFile file(QFileInfo(found).absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    // Without it the stream decodes by the locale's codec, and text beyond ASCII would depend on
    // the machine.
    stream.setCodec("UTF-8");
    return stream.readAll();
}

namespace {

// Titles arrive marked with QT_TR_NOOP and are translated here at run time; the context must stay
// the name of the class they are marked in. An empty title is left unset and not looked up. The
// size hint stays (-1, -1) until the constructor has read the configuration.
EntryColumnInfo docColumn(const char *id, const char *title, int flags, const char *cellDelegate)
{
    EntryColumnInfo info;
    info.id = QString::fromLatin1(id);
    if (title[0])
        info.title = QCoreApplication::translate("DocEntryProvider", title);
    info.flags = flags;
    info.headerDelegateName = QString::fromLatin1(BASIC_HEADER);
    info.cellDelegateName = QString::fromLatin1(cellDelegate);
    return info;
}

} // namespace

DocEntryProvider::DocEntryProvider(DocumentsModel *model, QAbstractProxyModel *filter,
                                   QObject *parent)
    : EntryProvider(parent)
    , m_documentsModel(model)
    , m_searchFilter(filter)
{
    // Queued, so that the refresh runs from the event loop and not inside the filter's own signal:
    // it may sort that same filter.
    connect(m_searchFilter, &QAbstractItemModel::dataChanged, this,
            &DocEntryProvider::refreshEntryContents, Qt::QueuedConnection);
    // The rows move under the entries made for them whenever the filter
    // inserts, removes or reorders rows: those entries are forgotten at
    // once, so that what is painted before the queued refresh is each row's
    // own document, never one row's twice and another's not at all.
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        // These two signals share one signature, so one loop can hold both; layoutChanged and
        // modelReset take other parameters and are connected separately.
        connect(m_searchFilter, signal, this, &DocEntryProvider::forgetEntries);
        connect(m_searchFilter, signal, this, &DocEntryProvider::refreshEntryCount,
                Qt::QueuedConnection);
    }
    connect(m_searchFilter, &QAbstractItemModel::layoutChanged, this,
            &DocEntryProvider::forgetEntries);
    connect(m_searchFilter, &QAbstractItemModel::layoutChanged, this,
            &DocEntryProvider::refreshEntryCount, Qt::QueuedConnection);
    connect(m_searchFilter, &QAbstractItemModel::modelReset, this,
            &DocEntryProvider::forgetEntries);
    connect(m_searchFilter, &QAbstractItemModel::modelReset, this,
            &DocEntryProvider::refreshEntryCount, Qt::QueuedConnection);
    // The search filter and its source announce wholesale changes by an
    // updated() signal where they have one.
    for (QObject *source : {static_cast<QObject *>(m_searchFilter),
                            static_cast<QObject *>(m_searchFilter->sourceModel())}) {
        // The signal is looked up by name because the static types here do not promise it. A
        // filter without a source model gives a null source, which is skipped.
        if (source && source->metaObject()->indexOfSignal("updated()") >= 0)
            connect(source, SIGNAL(updated()), this, SLOT(refreshEntryContents()));
    }

    using F = EntryColumnInfo;
    // As numbers, box is 1 + 2 + 4 + 8 = 15 and text is 2 + 16 = 18; the title column adds 4 for
    // 22, the added column 64 for 82.
    const int box = F::ColumnResizeToContents | F::ColumnSortable | F::ColumnAlwaysVisible
            | F::ColumnNotInMenu;
    const int text = F::ColumnSortable | F::ColumnReadOnly;
    // The position in this list is the column number: fav is 0, pdf is 2, lastRead is 8. Entry
    // texts, delegates and m_sortColumn all count by it, so a reordering changes what a column
    // number kept elsewhere means.
    m_docColumns = {
            {DocumentEnums::FavouriteField, docColumn("fav", "", box, CHECKBOX_CELL)},
            {DocumentEnums::ReadField, docColumn("read", "", box, CHECKBOX_CELL)},
            {DocumentEnums::AttachmentIconField, docColumn("pdf", "", box, BUTTON_CELL)},
            {DocumentEnums::AuthorsField,
             docColumn("authors", QT_TR_NOOP("Authors"), text, BASIC_CELL)},
            {DocumentEnums::TitleField,
             docColumn("title", QT_TR_NOOP("Title"), text | F::ColumnAlwaysVisible, BASIC_CELL)},
            {DocumentEnums::YearField, docColumn("year", QT_TR_NOOP("Year"), text, BASIC_CELL)},
            {DocumentEnums::PublicationField,
             docColumn("publishedIn", QT_TR_NOOP("Published In"), text, BASIC_CELL)},
            {DocumentEnums::AddedField,
             docColumn("added", QT_TR_NOOP("Added"), text | F::ColumnDefaultSortDescending,
                       BASIC_CELL)},
            {DocumentEnums::LastReadField,
             docColumn("lastRead", QT_TR_NOOP("Last Read"), text, BASIC_CELL)},
    };

    bool ok = false;
    m_paintConfig = JsonUtils::parseObject(
            readResourceIntoString(QString::fromLatin1(PAINT_CONFIG_FILE_NAME)).toUtf8(), &ok);
    // Without a readable configuration the columns still exist, but they have no size hints and no
    // basic delegates, and requests for those delegates return null.
    if (!ok) {
        m_paintConfig.clear();
        return;
    }

    // One less than configured but not below 0: 4 gives 3, while a missing value reads as 0 and
    // gives 0.
    const int margin
            = qMax(0, m_paintConfig.value(QStringLiteral("text-cell-internal-margin")).toInt() - 1);
    const int defaultWidth
            = m_paintConfig.value(QStringLiteral("default-column-width"), 24).toInt();
    // A header and a cell delegate are appended for each column, even where the cells use a
    // widget, so that the index in both lists equals the column number.
    for (int column = 0; column < m_docColumns.size(); ++column) {
        const QVariantMap c = columnConfig(column);
        // contains() keeps a configured width of 0 apart from a missing one; only the latter gets
        // the default.
        const int width = c.contains(QStringLiteral("width"))
                ? c.value(QStringLiteral("width")).toInt()
                : defaultWidth;
        m_docColumns[column].info.sizeHint = QSize(width, 30);
        const bool alignRight
                = c.value(QStringLiteral("align")).toString().toLower() == QLatin1String("right");
        m_basicHeaderDelegates.append(new BasicHeaderDelegate(
                alignRight, c.value(QStringLiteral("header-icon")).toString()));
        m_basicCellDelegates.append(
                new BasicCellDelegate(alignRight, QMargins(margin, margin, margin, margin)));
    }
}

// The delegates handed out by the create methods stay owned here, so their users must not delete
// them or use them after the provider is gone.
DocEntryProvider::~DocEntryProvider()
{
    qDeleteAll(m_basicHeaderDelegates);
    m_basicHeaderDelegates.clear();
    qDeleteAll(m_basicCellDelegates);
    m_basicCellDelegates.clear();
    qDeleteAll(m_widgetCellDelegates);
    m_widgetCellDelegates.clear();
}

// The column must be in range. A column without settings gives an empty map, and lookups in it
// fall back to their defaults.
QVariantMap DocEntryProvider::columnConfig(int column) const
{
    return m_paintConfig.value(m_docColumns.at(column).info.id).toMap();
}

QVector<EntryColumnInfo> DocEntryProvider::getAllAvailableColumns()
{
    QVector<EntryColumnInfo> columns;
    columns.reserve(m_docColumns.size());
    for (const DocColumnInfo &column : qAsConst(m_docColumns))
        columns.append(column.info);
    return columns;
}

EntryHeaderDelegate *DocEntryProvider::createHeaderDelegate(const QString &name, int column)
{
    if (name != QLatin1String(BASIC_HEADER) || column < 0
        || column >= m_basicHeaderDelegates.size())
        return nullptr;
    return m_basicHeaderDelegates.at(column);
}

// A basic delegate is shared: repeated calls for a column return the same object. Button and check
// box delegates serve a live widget, so each call makes a new one, kept in m_widgetCellDelegates
// until the destructor runs.
EntryCellDelegate *DocEntryProvider::createCellDelegate(const QString &name, int column)
{
    if (column < 0 || column >= m_docColumns.size())
        return nullptr;
    if (name == QLatin1String(BASIC_CELL))
        return column < m_basicCellDelegates.size() ? m_basicCellDelegates.at(column) : nullptr;
    const QVariantMap c = columnConfig(column);
    if (name == QLatin1String(BUTTON_CELL)) {
        auto *delegate = new ButtonCellDelegate(c.value(QStringLiteral("cell-icon")).toString());
        connect(delegate, &ButtonCellDelegate::buttonPushed, this,
                &DocEntryProvider::delegateButtonPushed);
        m_widgetCellDelegates.append(delegate);
        return delegate;
    }
    if (name == QLatin1String(CHECKBOX_CELL)) {
        auto *delegate
                = new CheckboxCellDelegate(c.value(QStringLiteral("cell-icon-on")).toString(),
                                           c.value(QStringLiteral("cell-icon-off")).toString());
        m_widgetCellDelegates.append(delegate);
        return delegate;
    }
    return nullptr;
}

EntryQuery *DocEntryProvider::createQueryObject()
{
    // On null, EntryController::setProvider() falls back to the controller's own query.
    return nullptr;
}

void DocEntryProvider::processQuery(EntryQuery *query)
{
    // Taken before anything else, since sortSourceModel() consults it later in this same call.
    m_viewVisible = query->isViewVisible();
    Update flags = query->shouldRefreshAll() ? Update(RefreshEntries) : Update();
    if (query->hasSortInfo()) {
        int column = -1;
        bool ascending = true;
        query->sortInfo(column, ascending);
        // Repeating the current sort costs nothing; a new column or a flipped direction does ask
        // for a sort. The initial column of -1 makes the first real request count as a change.
        if (column != m_sortColumn || ascending != m_sortAscending)
            flags |= Resort;
        m_sortColumn = column;
        m_sortAscending = ascending;
    }
    processChanges(flags);
}

// Adjusts the cache, sorts, then tells the view. If 10 rows become 12, the vectors grow,
// entryCountChanged(12) goes out, the sort runs because 12 > 10, and entriesChanged(0, 12)
// follows. If 10 become 9 without flags, the remaining order still holds, so the sort is skipped
// but the view is told.
void DocEntryProvider::processChanges(Update flags)
{
    const int count = m_searchFilter->rowCount();
    const int old = m_entryCount;
    if (count != old) {
        // Count and vectors are set before the signal, because a receiver may ask for entries
        // straight away.
        m_entryCount = count;
        m_entries.resize(size_t(count));
        m_entryGenerations.resize(size_t(count), 0);
        emit entryCountChanged(count);
    }
    if ((flags & (Resort | RefreshEntries)) || count > old)
        sortSourceModel();
    // Rows that came and went in equal numbers, or moved, leave the count
    // as it was; what the sort above moved is told with the rest here.
    const bool moved = std::exchange(m_rowsMoved, false);
    // If the sort above announced a layout change, its queued refresh arrives later with the flag
    // cleared and the count equal, and ends here instead of telling the view twice.
    if (!(flags & (Resort | RefreshEntries)) && !moved && count == old)
        return;
    // Outdates all cached entries in one step without touching them; getEntry() rebuilds just
    // those asked for.
    ++m_generation;
    emit entriesChanged(0, count);
}

// Runs directly inside the filter's signal, so it only marks and makes room. m_entryCount is left
// alone, as processChanges() needs the old count to notice the difference, and surplus slots after
// a removal also wait for it.
void DocEntryProvider::forgetEntries()
{
    ++m_generation;
    m_rowsMoved = true;
    // Rows the view does not count yet are made as asked for meanwhile.
    const size_t count = size_t(m_searchFilter->rowCount());
    if (count > m_entries.size()) {
        m_entries.resize(count);
        m_entryGenerations.resize(count, 0);
    }
}

// Sorts the filter itself, so whatever else uses that filter sees the new order too. Nothing
// happens while the view is hidden or no valid sort column is set.
void DocEntryProvider::sortSourceModel()
{
    if (!m_viewVisible || m_sortColumn < 0 || m_sortColumn >= m_docColumns.size())
        return;
    const DocumentEnums::Field field = m_docColumns.at(m_sortColumn).field;
    if (field == DocumentEnums::NullField)
        return;
    // The column number here is not the documents model's, so it is translated by way of the
    // field: column 5 becomes YearField, then whatever column the model has for it.
    m_searchFilter->sort(m_documentsModel->columnForField(field),
                         m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void DocEntryProvider::refreshEntryCount()
{
    processChanges(Update());
}

void DocEntryProvider::refreshEntryContents()
{
    processChanges(RefreshEntries);
}

// The row is one of the filter, as shown, not of the documents model. The result can be null, and
// callers test for it.
Document::Pointer DocEntryProvider::documentForRow(int row) const
{
    return DocumentsModel::document(m_searchFilter->index(row, 0));
}

int DocEntryProvider::columnForField(DocumentEnums::Field field) const
{
    for (int column = 0; column < m_docColumns.size(); ++column) {
        if (m_docColumns.at(column).field == field)
            return column;
    }
    return -1;
}

// Returns the cached entry or makes it now. The reference points into m_entries and holds only
// until that vector is next resized; rows out of range share one invalid entry.
Entry &DocEntryProvider::getEntry(int row)
{
    if (row < 0 || row >= int(m_entries.size()))
        return m_invalidEntry;
    Entry &entry = m_entries[size_t(row)];
    // Both tests are needed: new slots carry stamp 0, which equals m_generation at the start, and
    // only isValid() shows that they were never filled.
    if (entry.isValid() && m_entryGenerations[size_t(row)] == m_generation)
        return entry;
    // init() leaves a valid entry as it is, so an outdated one has to be invalidated before it can
    // be refilled. A row without a document then stays invalid.
    entry.invalidate();
    const Document::Pointer document = documentForRow(row);
    if (!document)
        return entry;
    m_entryGenerations[size_t(row)] = m_generation;

    const QDateTime now = QDateTime::currentDateTime();
    QStringList texts;
    QIcon icon;
    // Each case appends exactly one text, so that a text's index equals its column number; the
    // icon column appends an empty one for this reason.
    for (const DocColumnInfo &column : qAsConst(m_docColumns)) {
        switch (column.field) {
        case DocumentEnums::AttachmentIconField:
            texts.append(QString());
            if (!document->files().isEmpty())
                icon = DocumentModelHelper::iconForDocument(document);
            break;
        case DocumentEnums::LastReadField: {
            // The documents model knows the last-read activity and shows it
            // relative to now.
            const QModelIndex source = m_searchFilter->mapToSource(m_searchFilter->index(row, 0));
            // The documents model counts its own rows: the first row shown may be its eighth,
            // hence the mapping before this lookup.
            texts.append(
                    m_documentsModel
                            ->index(source.row(), m_documentsModel->columnForField(column.field))
                            .data(Qt::DisplayRole)
                            .toString());
            break;
        }
        case DocumentEnums::FavouriteField:
        case DocumentEnums::ReadField:
            texts.append(document->fieldValue<bool>(column.field) ? QStringLiteral("yes")
                                                                  : QStringLiteral("no"));
            break;
        case DocumentEnums::AddedField:
            texts.append(DateUtils::formatDateAsString(
                    document->fieldValue<QDateTime>(column.field), DateUtils::CompactDate, now));
            break;
        case DocumentEnums::AuthorsField:
            texts.append(DocumentModelHelper::peopleLine(document));
            break;
        case DocumentEnums::YearField:
            texts.append(document->yearAsYYYYString());
            break;
        default:
            texts.append(document->fieldValue<QString>(column.field));
            break;
        }
    }
    // A document id of 0 becomes -1, the id an unfilled entry has.
    entry.init(texts, icon, document->id() == 0 ? -1 : int(document->id()));
    return entry;
}

bool DocEntryProvider::setEntry(int row, const Entry &entry)
{
    if (row < 0 || row >= int(m_entries.size()))
        return false;
    m_entries[size_t(row)] = entry;
    // Stamped as current, so that getEntry() returns the edited entry instead of rebuilding it.
    m_entryGenerations[size_t(row)] = m_generation;
    if (const Document::Pointer document = documentForRow(row)) {
        for (int column = 0; column < m_docColumns.size(); ++column) {
            const DocumentEnums::Field field = m_docColumns.at(column).field;
            // Only these two fields are written to the document; a change to another text lives in
            // the cached entry until that is rebuilt. The text must be exactly "yes", as
            // CheckboxCellDelegate::clicked() writes it, and anything else stores false.
            if (field == DocumentEnums::FavouriteField || field == DocumentEnums::ReadField)
                document->setFieldValue(field, entry.data(column) == QLatin1String("yes"));
        }
    }
    emit entriesChanged(row, 1);
    // The change reaches the views through the signal.
    return false;
}

bool DocEntryProvider::isReadOnly(int)
{
    // Holds for any row number, including the -1 that Qt passes for a drop that falls between no
    // particular rows.
    return false;
}

QVariant DocEntryProvider::tooltip(int row, int column)
{
    if (column < 0 || column >= m_docColumns.size())
        return QVariant();
    const Document::Pointer document = documentForRow(row);
    if (!document)
        return QVariant();
    return document->tooltip(m_docColumns.at(column).field);
}

void DocEntryProvider::delegateButtonPushed(int row, int column)
{
    // columnForField() gives -1 for a field without a column, and the first test keeps a column of
    // -1 from matching that. In the present order only column 2 passes.
    if (column < 0 || column != columnForField(DocumentEnums::AttachmentIconField))
        return;
    if (const Document::Pointer document = documentForRow(row))
        emit openFile(document);
}

QStringList DocEntryProvider::mimeTypes()
{
    return m_documentsModel->mimeTypes() + MimeDataParser::urlMimeFormats();
}

QMimeData *DocEntryProvider::mimeData(const QList<int> &rows)
{
    // A row given more than once contributes its document once, at its first place: 3, 3, 5 gives
    // the documents of rows 3 and 5.
    QSet<int> seen;
    QList<Document::Pointer> documents;
    for (int row : rows) {
        if (seen.contains(row))
            continue;
        seen.insert(row);
        if (const Document::Pointer document = documentForRow(row))
            documents.append(document);
    }
    if (documents.isEmpty())
        return nullptr;
    return m_documentsModel->mimeData(documents);
}

bool DocEntryProvider::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                       const QModelIndex &)
{
    if (!data || action == Qt::IgnoreAction || isReadOnly(row))
        return false;
    // Judges by the offered formats alone, so it can accept data that dropMimeData() later refuses
    // because no link was found in it.
    return MimeDataParser::mimeDataSupportsMimeType(data, MimeDataParser::urlMimeFormats());
}

bool DocEntryProvider::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                    const QModelIndex &)
{
    MimeDataParser::debugPrintMimeData(data);
    if (!data || action == Qt::IgnoreAction || isReadOnly(row))
        return false;
    // The parsed links, not the data's own URL list: a link dropped as plain
    // text has none.
    const QList<QUrl> urls = MimeDataParser(data).parseUrlList();
    if (urls.isEmpty())
        return false;
    // The work is left to the receivers of the signal; true means that links were passed on, not
    // that anything was added.
    emit urlsDropped(urls, QStringLiteral("FolderDocumentsFilter"));
    return true;
}

#include "moc_DocEntryProvider.cpp"
