/*
 * Presents the documents of a store's groups as a table, with a row for each document and a column
 * for each field, and keeps it in step with them. The constructor copies the groups' documents
 * into m_documents and follows each row; from then on group signals add and remove rows, and
 * observer call-backs turn field changes into dataChanged. m_rowsByUuid finds a document's row and
 * has to be brought up to date whenever rows move or a uuid changes. Views read through data(),
 * which hands over to displayValue() and sortValue(), and edit through setData(). Dragged
 * documents travel as addresses that are looked up again among the live models.
 */
#include "data/DocumentsModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QMimeData>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <typeinfo>

#include "data/BibtexCitationKeys.h"
#include "data/DataStore.h"
#include "data/DocumentModelHelper.h"
#include "data/FieldDescriptor.h"
#include "data/Group.h"
#include "data/LazyDocumentMimeData.h"
#include "data/QueuedObserverHandOver.h"
#include "data/search/CitationKeyIndex.h"
#include "data/sync/RecentlyReadService.h"
#include "shared/jobs/SharedPoolWork.h"
#include "shared/text/DateUtils.h"
#include "shared/utils/ModelUtils.h"

namespace {

// Calls read(from, to) over [0, count) in chunks, on this thread and on the
// global pool, and returns once every chunk is read.
template<typename Read>
void readInChunks(int count, int chunk, const Read &read)
{
    // Rounds up, so that a part chunk counts: 20000 items in chunks of 8192 give 28191 / 8192 = 3
    // chunks, the last from 16384 to 20000.
    const int chunks = (count + chunk - 1) / chunk;
    // The calling thread takes a share of the chunks, so one helper fewer than chunks is enough,
    // and a single chunk needs none.
    const int helpers = qMin(chunks - 1, QThreadPool::globalInstance()->maxThreadCount());
    // read is captured by reference, which holds only because join() keeps this function from
    // returning before the work is done.
    SharedPoolWork::start(chunks, helpers, [&read, count, chunk](int index) {
        const int from = index * chunk;
        read(from, qMin(from + chunk, count));
    })->join();
}

// The live models of the process, whose rows are the only documents a
// temporary document list may name.
QList<const DocumentsModel *> &liveDocumentsModels()
{
    // Built at the first call, so it exists before the first model adds itself. It has no lock:
    // models have to be created, destroyed and searched on one thread.
    static QList<const DocumentsModel *> models;
    return models;
}

QString joinedForDisplay(const QStringList &values)
{
    return values.join(QLatin1String("; "));
}

} // namespace

// Used for cells and headers alike, so that a heading lines up with the values under it.
const QSet<DocumentEnums::Field> DocumentsModel::m_rightAlignedFields
        = {DocumentEnums::YearField, DocumentEnums::ChapterField, DocumentEnums::VolumeField};

// Without a store the model has its columns but starts with no rows, and connects to nothing.
DocumentsModel::DocumentsModel(DataStore *store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataStore(store)
    , m_citationHeader(tr("Library"))
    , m_favouriteHeaderIcon(QStringLiteral(":/icons/misc/headers/table-header-star.png"))
    , m_readHeaderIcon(QStringLiteral(":/icons/misc/headers/table-header-unread.png"))
    , m_attachmentHeaderIcon(QStringLiteral(":/icons/16x16/actions/table-view-header-document.png"))
    , m_addedShortHeaderIcon(QStringLiteral(":/icons/16x16/actions/table-view-header-added.png"))
    , m_favouriteIcon(QStringLiteral(":/icons/16x16/actions/star.png"))
    , m_notFavouriteIcon(QStringLiteral(":/icons/16x16/actions/star-empty.png"))
    , m_readIcon(QStringLiteral(":/icons/16x16/actions/read.png"))
    , m_unreadIcon(QStringLiteral(":/icons/16x16/actions/unread.png"))
    , m_inLibraryIcon(QStringLiteral(":/icons/16x16/actions/in-library.png"))
    , m_notInLibraryIcon(QStringLiteral(":/icons/16x16/actions/not-in-library.png"))
    , m_handOver(new QueuedObserverHandOver(this, this))
{
    // Set before the first document is followed, so that no observer call-back can arrive while
    // the hand-over is still missing.
    setThreadHandOver(m_handOver.data());
    liveDocumentsModels().append(this);
    // The order of the enum decides the order of the columns, and LastField itself gets none. A
    // column number is a position in m_columns, not an enum value; fieldOfColumn() and
    // columnForField() convert between them.
    for (int field = DocumentEnums::AddedFieldShort; field < DocumentEnums::LastField; ++field)
        m_columns.append(static_cast<DocumentEnums::Field>(field));
    if (!m_dataStore)
        return;
    // No begin or end of an insertion is announced, since no view can be attached during
    // construction. Groups that load or gain documents later report them through the signals
    // connected here.
    for (Group *group : m_dataStore->groups()) {
        const auto documents = group->documents();
        for (const Document::Pointer &document : documents)
            m_documents.append(document);
        connectGroup(group);
    }
    // follow() needs the row to be filled already. A document that is in two groups has two rows,
    // and the map then holds the later one.
    for (int row = 0; row < m_documents.size(); ++row)
        follow(row);
    connect(m_dataStore, &DataStore::groupsAdded, this, &DocumentsModel::groupsAdded);
    connect(m_dataStore, &DataStore::groupsRemoved, this, &DocumentsModel::groupsRemoved);
}

DocumentsModel::~DocumentsModel()
{
    // From here on a dropped document list can no longer find documents through this model.
    liveDocumentsModels().removeAll(this);
    // Leaves every document at once (one by one is quadratic in a large
    // library), and call-backs handed over from other threads must not
    // reach a model whose members are going.
    unobserveAll();
}

// Without an index, generateCitationKey() accepts the first key it is given, as there is nothing
// to check it against.
void DocumentsModel::setCitationKeyIndex(const CitationKeyIndex *index)
{
    m_citationKeyIndex = index;
}

// Without a service each document counts as unread in the last-read column. No signal is emitted
// here, so cells already shown are not refreshed by this call.
void DocumentsModel::setRecentlyReadService(const QSharedPointer<RecentlyReadService> &service)
{
    m_recentlyReadService = service;
}

QModelIndex DocumentsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_documents.size() || column < 0
        || column >= columnCount())
        return QModelIndex();
    // The index carries the document's raw address, which does not keep the document alive; the
    // methods here go by the row instead.
    return createIndex(row, column, m_documents.at(row).data());
}

// The table is flat: a cell has no child rows, and a valid parent therefore gives 0.
int DocumentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_documents.size();
}

int DocumentsModel::columnCount(const QModelIndex &) const
{
    return m_columns.size();
}

// A column out of range falls back to AddedFieldShort, so the result alone does not show a bad
// column. Callers that must tell the difference check the column first, as headerData() does.
DocumentEnums::Field DocumentsModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column)
                                                    : DocumentEnums::AddedFieldShort;
}

QVariant DocumentsModel::data(const QModelIndex &index, int role) const
{
    // An index kept past a removal can name a row that is gone, so the row is checked even when
    // the index is valid.
    if (!index.isValid() || index.row() >= m_documents.size())
        return QVariant();
    const Document::Pointer &document = m_documents.at(index.row());
    const DocumentEnums::Field field = fieldOfColumn(index.column());
    switch (role) {
    // The two roles share one path; displayValue() tells them apart only for authors and year,
    // where an editor needs the plain value.
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayValue(document, field, role);
    case Qt::ToolTipRole:
        return document->tooltip(field);
    case Qt::FontRole:
        return QApplication::font();
    case Qt::TextAlignmentRole:
        // An invalid variant leaves the alignment to the view's default.
        return m_rightAlignedFields.contains(field) ? QVariant(int(Qt::AlignRight)) : QVariant();
    case DocumentRole:
        return QVariant::fromValue(document);
    case SortRole:
        return sortValue(index, document, field);
    case FieldRole:
        return QVariant::fromValue(field);
    case DisplayHintsRole:
        return field == DocumentEnums::AuthorsField ? 1 : 0;
    default:
        return QVariant();
    }
}

// Gives what a cell shows. Fields whose stored value needs formatting, an icon or a lookup have a
// case of their own; the others reach the default and are handed out as stored.
QVariant DocumentsModel::displayValue(const Document::Pointer &document, DocumentEnums::Field field,
                                      int role) const
{
    switch (field) {
    case DocumentEnums::AddedFieldShort:
        return DateUtils::formatDateAsString(
                document->fieldValue<QDateTime>(DocumentEnums::AddedField), DateUtils::RelativeDate,
                QDateTime::currentDateTime());
    // The cell has no value of its own under this role, yet the column can be sorted: sortValue()
    // uses the people line for it.
    case DocumentEnums::CitationField:
        return QVariant();
    case DocumentEnums::AttachmentIconField:
        return m_iconProvider.documentIcon(document);
    case DocumentEnums::PresentInLibraryField:
        return document->fieldValue<bool>(field) ? m_inLibraryIcon : m_notInLibraryIcon;
    case DocumentEnums::LastReadField: {
        const QDateTime read = lastReadTime(document);
        // A document never read gives an invalid variant, so its cell stays blank.
        return read.isValid() ? QVariant(DateUtils::formatDateAsString(
                       read, DateUtils::RelativeDate, QDateTime::currentDateTime()))
                              : QVariant();
    }
    case DocumentEnums::NullField:
        return QString();
    case DocumentEnums::FavouriteField:
        return document->fieldValue<bool>(field) ? m_favouriteIcon : m_notFavouriteIcon;
    case DocumentEnums::ReadField:
        return document->fieldValue<bool>(field) ? m_readIcon : m_unreadIcon;
    case DocumentEnums::TypeField:
        return DocumentEnums::typeStringFromType(document->type());
    case DocumentEnums::AddedField:
        return DateUtils::formatDateAsString(document->fieldValue<QDateTime>(field),
                                             DateUtils::CompactDate, QDateTime::currentDateTime());
    case DocumentEnums::AuthorsField:
        // An editor gets the names in parts, the same form that setData() takes back; the display
        // gets them on one line.
        if (role == Qt::EditRole)
            return QVariant::fromValue(document->fieldValue<QList<QStringList>>(field));
        return DocumentModelHelper::peopleSingleLine(document);
    case DocumentEnums::FilesField: {
        QStringList names;
        for (const DocumentFile &file : document->files()) {
            // Only the file name is kept: in "/tmp/a/x.pdf" the last slash is at 6 and the name
            // starts at 7. Without a slash lastIndexOf() gives -1, and the whole path is kept from
            // 0.
            const QString path = file.localFilePath();
            names.append(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        }
        return joinedForDisplay(names);
    }
    case DocumentEnums::KeywordsField:
        return joinedForDisplay(document->keywords());
    case DocumentEnums::TagsField:
        return joinedForDisplay(document->tags());
    case DocumentEnums::TitleField:
    case DocumentEnums::PublicationField:
        return document->fieldValue<QString>(field);
    case DocumentEnums::UrlsField: {
        QStringList urls;
        for (const QUrl &url : document->urls())
            urls.append(url.toString());
        return joinedForDisplay(urls);
    }
    case DocumentEnums::YearField: {
        const int year = document->fieldValue<int>(field);
        if (role == Qt::EditRole)
            return year;
        // 0 stands for no year and shows as an empty cell, while the edit role above still gets
        // the number.
        return year == 0 ? QVariant(QString()) : QVariant(year);
    }
    default:
        return document->fieldValue<QVariant>(field);
    }
}

// Gives the key a row is ordered by, which often differs from the text shown: icons and relative
// dates would not sort in a useful order.
QVariant DocumentsModel::sortValue(const QModelIndex &index, const Document::Pointer &document,
                                   DocumentEnums::Field field) const
{
    switch (field) {
    // Both columns sort by the full time stamp, so documents whose texts read the same are still
    // ordered by when they were added.
    case DocumentEnums::AddedFieldShort:
    case DocumentEnums::AddedField:
        return document->fieldValue<QDateTime>(DocumentEnums::AddedField);
    case DocumentEnums::CitationField:
    case DocumentEnums::AuthorsField:
        return DocumentModelHelper::peopleLine(document).toLower();
    case DocumentEnums::SearchResultField:
        return document->fieldValue<int>(DocumentEnums::ExternalSortOrderField);
    case DocumentEnums::AttachmentIconField:
        return DocumentModelHelper::dataSortRoleAttachment(document);
    case DocumentEnums::LastReadField: {
        const QDateTime read = lastReadTime(document);
        // An unread document sorts as if read at this moment, which puts it after those read
        // earlier when ascending.
        return read.isValid() ? read : sortNow();
    }
    case DocumentEnums::FavouriteField:
    case DocumentEnums::ReadField:
        return document->fieldValue<bool>(field) ? 1 : 0;
    default: {
        // The display value, lower-cased. Through the virtual data(), so
        // that a subclass's values count; this model's own values are read
        // once rather than through a second call of data().
        QVariant value = ownsDisplayValue(field) ? displayValue(document, field, Qt::DisplayRole)
                                                 : data(index, Qt::DisplayRole);
        // Only text is lower-cased. A year stays a number, so that 999 comes before 2024; as text
        // it would come after.
        if (value.userType() == QMetaType::QString)
            return value.toString().toLower();
        return value;
    }
    }
}

// True where displayValue() may stand in for data(). The typeid test asks for exactly this class:
// a subclass may override data(), and its values must then be fetched through it, even at the cost
// of a second call.
bool DocumentsModel::ownsDisplayValue(DocumentEnums::Field field) const
{
    return (field == DocumentEnums::YearField || field == DocumentEnums::TitleField
            || field == DocumentEnums::PublicationField)
            && typeid(*this) == typeid(DocumentsModel);
}

// Lists the fields that sortValues() may read on several threads. A field belongs here only if
// sortValue() takes it from the record alone: the last-read time, for one, also needs the service
// and the shared m_sortNow.
bool DocumentsModel::sortValueFromDocumentAlone(DocumentEnums::Field field) const
{
    switch (field) {
    case DocumentEnums::AddedFieldShort:
    case DocumentEnums::AddedField:
    case DocumentEnums::SearchResultField:
    case DocumentEnums::FavouriteField:
    case DocumentEnums::ReadField:
        return true;
    default:
        return ownsDisplayValue(field);
    }
}

// The result keeps the order of rows: entry i is the key of rows[i]. A row out of range leaves an
// invalid variant at its place, so the sizes always match.
QVector<QVariant> DocumentsModel::sortValues(const QVector<int> &rows, int column) const
{
    QVector<QVariant> values(rows.size());
    // Taken once, before any thread starts, because data() on a non-const vector may detach it.
    // Each chunk then writes only its own slots, so the writes need no lock.
    QVariant *out = values.data();
    const DocumentEnums::Field field = fieldOfColumn(column);
    const auto read = [this, &rows, out, column, field](int from, int to) {
        for (int i = from; i < to; ++i) {
            const int row = rows.at(i);
            if (row >= 0 && row < m_documents.size())
                out[i] = sortValue(index(row, column), m_documents.at(row), field);
        }
    };
    // Reading a value waits mostly on the record's memory: many records
    // are read side by side. Only keys made from the record alone, under
    // its lock, are read off this thread; the rows do not change meanwhile,
    // this thread waits.
    const int chunk = 8192;
    // 16384 rows are the fewest that fill two chunks. Shorter lists, and fields that need more
    // than the record, are read on this thread in one go.
    if (rows.size() < 2 * chunk || !sortValueFromDocumentAlone(field)) {
        read(0, rows.size());
        return values;
    }
    readInChunks(rows.size(), chunk, read);
    return values;
}

QDateTime DocumentsModel::sortNow() const
{
    // One time for every unread document of a sort: they tie, and keep
    // their order both ways. A sort runs within one turn of the event loop.
    if (!m_sortNow.isValid()) {
        m_sortNow = QDateTime::currentDateTimeUtc();
        // Runs once control is back in the event loop, so a later sort gets a new time. With this
        // as context, the call is dropped if the model is destroyed first.
        QTimer::singleShot(0, this, [this] { m_sortNow = QDateTime(); });
    }
    return m_sortNow;
}

// Takes the time from the first file that has a recorded state; files after it are not looked at,
// so the order of the files matters. An invalid time means that none has one, or that there is no
// service.
QDateTime DocumentsModel::lastReadTime(const Document::Pointer &document) const
{
    if (!m_recentlyReadService)
        return QDateTime();
    for (const DocumentFile &file : document->files()) {
        // The key joins the document's id with the file's hash, so neither is enough for the
        // lookup by itself.
        const Option<PdfViewState> state = m_recentlyReadService->findByFileId(
                DocumentFile::Id(document->id(), file.hash()));
        if (state)
            return state.value().timestamp();
    }
    return QDateTime();
}

// Accepts the same four fields that flags() marks as editable; a field made editable has to be
// added in both places. Returns false, with the document unchanged, for others.
bool DocumentsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_documents.size())
        return false;
    // A copy, not a reference as in data(): setting a field can call observers, and a reference
    // into m_documents would dangle if the rows changed meanwhile.
    const Document::Pointer document = m_documents.at(index.row());
    const DocumentEnums::Field field = fieldOfColumn(index.column());
    switch (field) {
    case DocumentEnums::TitleField:
        // A document keeps its title rather than take an empty one.
        if (value.toString().trimmed().isEmpty())
            return false;
        document->setFieldValue(field, value.toString());
        break;
    case DocumentEnums::PublicationField:
        document->setFieldValue(field, value.toString());
        break;
    case DocumentEnums::YearField:
        // Text that is not a number becomes 0, which displayValue() shows as an empty year: typing
        // "abc" clears the cell.
        document->setFieldValue(field, value.toInt());
        break;
    case DocumentEnums::AuthorsField:
        document->setFieldValue(field, value.value<QList<QStringList>>());
        break;
    default:
        return false;
    }
    // Reached only when a field was set, so a refused edit leaves the modification time as it was.
    document->updateModifiedTime();
    emit dataChanged(index, index);
    return true;
}

QVariant DocumentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The roles answered below end at TextAlignmentRole; higher ones, custom roles included, are
    // turned away before the field is looked up.
    if (orientation == Qt::Vertical || !ModelUtils::isColumnValid(this, section)
        || role > Qt::TextAlignmentRole)
        return QVariant();
    const DocumentEnums::Field field = fieldOfColumn(section);
    switch (role) {
    case Qt::DisplayRole:
        return headerDescription(field, m_citationHeader);
    case Qt::DecorationRole:
        // These columns have an empty caption from headerDescription(), so the icon is what marks
        // them.
        switch (field) {
        case DocumentEnums::AddedFieldShort:
            return m_addedShortHeaderIcon;
        case DocumentEnums::AttachmentIconField:
            return m_attachmentHeaderIcon;
        case DocumentEnums::FavouriteField:
            return m_favouriteHeaderIcon;
        case DocumentEnums::ReadField:
            return m_readHeaderIcon;
        default:
            return QVariant();
        }
    case Qt::ToolTipRole:
        switch (field) {
        case DocumentEnums::AttachmentIconField:
            return tr("File Attached");
        case DocumentEnums::PresentInLibraryField:
            return tr("Added to Library");
        case DocumentEnums::FavouriteField:
            return tr("Favorite");
        case DocumentEnums::ReadField:
            return tr("Read/Unread");
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        return m_rightAlignedFields.contains(field) ? QVariant(int(Qt::AlignRight)) : QVariant();
    default:
        return QVariant();
    }
}

// The caption for the citation column is passed in because setCitationHeader() can change it; the
// others are fixed. Columns without a caption give an empty string.
QVariant DocumentsModel::headerDescription(DocumentEnums::Field field,
                                           const QString &citationHeader)
{
    switch (field) {
    case DocumentEnums::AddedFieldShort:
    case DocumentEnums::AttachmentIconField:
    case DocumentEnums::PresentInLibraryField:
    case DocumentEnums::NullField:
    case DocumentEnums::FavouriteField:
    case DocumentEnums::ReadField:
        return QString();
    case DocumentEnums::CitationField:
        return citationHeader;
    case DocumentEnums::SearchResultField:
        return tr("Search Results");
    case DocumentEnums::LastReadField:
        return tr("Read");
    case DocumentEnums::AddedField:
        return tr("Added");
    case DocumentEnums::AuthorsField:
        return tr("Authors");
    case DocumentEnums::TitleField:
        return tr("Title");
    case DocumentEnums::PublicationField:
        return tr("Published In");
    case DocumentEnums::YearField:
        return tr("Year");
    default:
        // A column holds documents of different types, so the caption is the one for the generic
        // type rather than for any one document.
        return FieldDescriptor::fieldCaption(field, DocumentEnums::Generic);
    }
}

Qt::ItemFlags DocumentsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    switch (fieldOfColumn(index.column())) {
    case DocumentEnums::TitleField:
    case DocumentEnums::PublicationField:
    case DocumentEnums::YearField:
    case DocumentEnums::AuthorsField:
        return flags | Qt::ItemIsEditable;
    default:
        return flags;
    }
}

QStringList DocumentsModel::mimeTypes() const
{
    return {mimeFormatTemporaryDocumentList()};
}

// A selected row comes as one index per column, so each row is taken once, in the order first met:
// two rows across five columns are ten indexes but two documents.
QMimeData *DocumentsModel::mimeData(const QModelIndexList &indexes) const
{
    QList<Document::Pointer> documents;
    QSet<int> rows;
    for (const QModelIndex &index : indexes) {
        if (rows.contains(index.row()))
            continue;
        rows.insert(index.row());
        documents.append(index.data(DocumentRole).value<Document::Pointer>());
    }
    return mimeData(documents);
}

// Drops onto the table are refused whatever they carry; rows come from the store's groups.
bool DocumentsModel::canDropMimeData(const QMimeData *, Qt::DropAction, int, int,
                                     const QModelIndex &) const
{
    return false;
}

// Passes on the documents and the formats without building any text here; createMimeData() has the
// code that turns them into bytes.
QMimeData *DocumentsModel::mimeData(const QList<Document::Pointer> &documents) const
{
    return new LazyDocumentMimeData(this, documents, mimeTypes());
}

QVariant DocumentsModel::createMimeData(const QString &format,
                                        const QList<Document::Pointer> &documents) const
{
    if (format != mimeFormatTemporaryDocumentList())
        return QVariant();
    // The process id goes first, then each document's address in hexadecimal, as in
    // "4321,1f00a0,1f00c0". The addresses mean something only within this process, which is why
    // documentListFromMimeData() compares the id before it reads them.
    QStringList items {QString::number(QCoreApplication::applicationPid())};
    for (const Document::Pointer &document : documents)
        items.append(QString::number(reinterpret_cast<quintptr>(document.data()), 16));
    return items.join(QLatin1Char(',')).toUtf8();
}

QString DocumentsModel::mimeFormatTemporaryDocumentList()
{
    return QStringLiteral("text/x-corvanta-temporary-document-list");
}

// Reads back the text of createMimeData(). Data without the format, or from another process, gives
// an empty list, and so does a null pointer.
QList<Document::Pointer> DocumentsModel::documentListFromMimeData(const QMimeData *data)
{
    QList<Document::Pointer> documents;
    if (!data || !data->hasFormat(mimeFormatTemporaryDocumentList()))
        return documents;
    QByteArray bytes = data->data(mimeFormatTemporaryDocumentList());
    // Anything from the first zero byte on is cut off, so text that arrives with a terminator
    // reads the same as text without one.
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    const QStringList items = QString::fromUtf8(bytes).split(QLatin1Char(','));
    bool isNumber = false;
    // split() gives at least one item even for empty text, so first() is valid. isNumber is tested
    // after the conversion has set it: a failed conversion returns 0, which alone would not prove
    // a bad item.
    if (items.first().toLongLong(&isNumber) != QCoreApplication::applicationPid() || !isNumber)
        return documents;
    if (items.size() < 2)
        return documents;

    // An address is only compared with the documents the models hold, never
    // followed: the text may come from anywhere.
    QHash<quintptr, Document::Pointer> live;
    // Built once, so that each item costs one lookup instead of a search through the models. A
    // document shown by several models just replaces its own entry.
    for (const DocumentsModel *model : liveDocumentsModels()) {
        for (const Document::Pointer &document : model->m_documents)
            live.insert(reinterpret_cast<quintptr>(document.data()), document);
    }
    for (int i = 1; i < items.size(); ++i) {
        bool ok = false;
        // An item that is no hexadecimal number, or names a document that is in no model any more,
        // is skipped, and the rest still count.
        const quintptr address = items.at(i).toULongLong(&ok, 16);
        const Document::Pointer document = ok ? live.value(address) : Document::Pointer();
        if (document)
            documents.append(document);
    }
    return documents;
}

// Works for indexes of other models too. Those of this class, subclasses included, are answered
// straight from m_documents; those of a proxy fail the cast and are asked through DocumentRole. An
// invalid index also ends there and gives a null pointer.
Document::Pointer DocumentsModel::document(const QModelIndex &index)
{
    const auto *model = qobject_cast<const DocumentsModel *>(index.model());
    if (model) {
        return index.row() >= 0 && index.row() < model->m_documents.size()
                ? model->m_documents.at(index.row())
                : Document::Pointer();
    }
    return index.data(DocumentRole).value<Document::Pointer>();
}

Document::Pointer DocumentsModel::documentFromUuid(const QString &uuid) const
{
    // An unknown uuid maps to -1, for which value() returns a null pointer instead of failing.
    return m_documents.value(m_rowsByUuid.value(uuid, -1));
}

QList<Document::Pointer> DocumentsModel::documentsFromContentHash(const QString &hash) const
{
    QList<Document::Pointer> documents;
    if (!m_dataStore)
        return documents;
    for (const QString &uuid : m_dataStore->documentsFromContentHash(hash)) {
        // The store may know documents that have no row here; they come back null and are left
        // out.
        const Document::Pointer document = documentFromUuid(uuid);
        if (document)
            documents.append(document);
    }
    return documents;
}

// Returns -1 for a field without a column, which onDocumentModified() relies on.
int DocumentsModel::columnForField(DocumentEnums::Field field) const
{
    return m_columns.indexOf(field);
}

void DocumentsModel::setCitationHeader(const QString &header)
{
    m_citationHeader = header;
    const int column = columnForField(DocumentEnums::CitationField);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// Until the matching endBulkChange(), changed cells are gathered into one range instead of being
// signalled one by one. Calls may be nested but have to be paired.
void DocumentsModel::startBulkChange()
{
    ++m_bulkChangeDepth;
}

void DocumentsModel::endBulkChange()
{
    // depth is the value before the decrement, so only the outermost call sees 1: after two starts
    // the first end sees 2 and returns, and the second emits.
    const int depth = m_bulkChangeDepth--;
    if (depth != 1 || !m_bulkTopLeft.isValid())
        return;
    // The range is copied and cleared before the signal, so that a slot which starts another bulk
    // change begins with an empty one.
    const QModelIndex topLeft = m_bulkTopLeft;
    const QModelIndex bottomRight = m_bulkBottomRight;
    m_bulkTopLeft = QModelIndex();
    m_bulkBottomRight = QModelIndex();
    emit dataChanged(topLeft, bottomRight);
}

// Not a mere read: a document without a citation key is given one, which changes the document. Two
// documents with keys a and b give \cite{a,b}; an empty list gives an empty string.
QString DocumentsModel::createLatexCitation(const QList<Document::Pointer> &documents)
{
    if (documents.isEmpty())
        return QString();
    QStringList keys;
    for (const Document::Pointer &document : documents) {
        QString key = document->fieldValue<QString>(DocumentEnums::CitationKeyField);
        if (key.isEmpty()) {
            key = generateCitationKey(document);
            // Stored in the document, so that the next citation of it uses the same key.
            document->setFieldValue(DocumentEnums::CitationKeyField, key);
        }
        if (!key.isEmpty())
            keys.append(key);
    }
    return QStringLiteral("\\cite{") + keys.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString DocumentsModel::generateCitationKey(const Document::Pointer &document) const
{
    // Kept across the rounds so that the generator can pass over keys it has already given; with a
    // new set each time, a key in use could come back for ever.
    QSet<QString> tried;
    for (;;) {
        QString key = BibtexCitationKeys::generateCitationKey(&tried, document);
        // An empty key (no name to build it from) stays empty however often
        // it is asked for.
        if (key.isEmpty() || !m_citationKeyIndex || !m_citationKeyIndex->isCitationKeyInUse(key))
            return key;
    }
}

// First half of a uuid change: drops the old entry, and onDocumentModified() adds the new one. The
// entry goes only if it leads to this document, since another with the same uuid may own it.
void DocumentsModel::documentAboutToBeModified(const Document::Pointer &document,
                                               DocumentEnums::Field field, const QVariant &value)
{
    // value is the uuid before the change.
    if (field == DocumentEnums::UuidField && documentFromUuid(value.toString()) == document)
        m_rowsByUuid.remove(value.toString());
}

void DocumentsModel::onDocumentModified(const Document::Pointer &document,
                                        DocumentEnums::Field field, const QVariant &)
{
    if (field == DocumentEnums::NoteField)
        return;
    const int column = columnForField(field);
    // A uuid change goes on even without a column to repaint, because the row map needs the new
    // uuid.
    if (column < 0 && field != DocumentEnums::UuidField)
        return;
    // After a uuid change the map does not yet lead to this document under its new uuid, so
    // rowOf() finds it by searching the rows. The insertion below has to come after this.
    const int row = rowOf(document);
    if (row < 0)
        return;
    if (field == DocumentEnums::UuidField)
        m_rowsByUuid.insert(uuidOf(document), row);
    if (column < 0)
        return;
    const QModelIndex cell = index(row, column);
    if (m_bulkChangeDepth <= 0) {
        emit dataChanged(cell, cell);
        return;
    }
    // The first change of a bulk starts the range as a single cell.
    if (!m_bulkTopLeft.isValid()) {
        m_bulkTopLeft = cell;
        m_bulkBottomRight = cell;
        return;
    }
    // The range grows to the smallest rectangle around the changed cells, unchanged ones between
    // them included. After row 2, column 5, a change at row 7, column 1 gives rows 2 to 7 and
    // columns 1 to 5.
    if (cell.row() < m_bulkTopLeft.row() || cell.column() < m_bulkTopLeft.column())
        m_bulkTopLeft = index(qMin(cell.row(), m_bulkTopLeft.row()),
                              qMin(cell.column(), m_bulkTopLeft.column()));
    if (m_bulkBottomRight.isValid()
        && (cell.row() > m_bulkBottomRight.row() || cell.column() > m_bulkBottomRight.column()))
        m_bulkBottomRight = index(qMax(cell.row(), m_bulkBottomRight.row()),
                                  qMax(cell.column(), m_bulkBottomRight.column()));
}

void DocumentsModel::groupsAdded(const QList<Group *> &groups)
{
    for (Group *group : groups) {
        // The present documents are added before the group is connected, as in the constructor, so
        // the signals bring only later ones.
        const auto documents = group->documents();
        documentsAdded(QList<Document::Pointer>(documents.cbegin(), documents.cend()));
        connectGroup(group);
    }
}

void DocumentsModel::groupsRemoved(const QList<Group *> &groups)
{
    for (Group *group : groups) {
        // The documents are read from the group itself, so it must still be alive and filled when
        // this runs.
        const auto documents = group->documents();
        documentsRemoved(QList<Document::Pointer>(documents.cbegin(), documents.cend()));
        disconnect(group, nullptr, this, nullptr);
    }
}

void DocumentsModel::documentsAdded(const QList<Document::Pointer> &newDocuments)
{
    if (newDocuments.isEmpty())
        return;
    const int first = m_documents.size();
    // The last row is inclusive: with 10 rows and 3 new documents the range is 10 to 12. New rows
    // go at the end, so the numbers held in m_rowsByUuid stay right.
    beginInsertRows(QModelIndex(), first, first + newDocuments.size() - 1);
    for (const Document::Pointer &document : newDocuments) {
        m_documents.append(document);
        follow(m_documents.size() - 1);
    }
    endInsertRows();
}

// Finds the rows in one pass, removes them range by range, then corrects the map and stops
// observing.
void DocumentsModel::documentsRemoved(const QList<Document::Pointer> &removedDocuments)
{
    if (removedDocuments.isEmpty())
        return;
    QSet<Document *> removed;
    removed.reserve(removedDocuments.size());
    for (const Document::Pointer &document : removedDocuments)
        removed.insert(document.data());
    // Every row of a removed document goes, so no row is left to keep one
    // listed twice found and observed.
    QList<int> rows;
    // Holds each document once, however many rows it had, and keeps it alive after its rows are
    // gone until it is no longer observed.
    QList<Document::Pointer> leaving;
    QSet<Document *> found;
    for (int row = 0; row < m_documents.size(); ++row) {
        Document *document = m_documents.at(row).data();
        if (!removed.contains(document))
            continue;
        // Rows are met in ascending order, which the binary search in the map below depends on.
        rows.append(row);
        if (!found.contains(document)) {
            found.insert(document);
            leaving.append(m_documents.at(row));
        }
    }
    if (rows.isEmpty())
        return;
    int removedBefore = 0;
    for (const ModelUtils::RowRange &range : ModelUtils::contiguousRows(rows)) {
        // Ranges are counted in the rows as they were, so each moves up by what has already gone:
        // for rows 2, 3 and 7 the first removal is at 2 with count 2, the second at 7 - 2 = 5.
        const int first = range.first - removedBefore;
        const int count = range.last - range.first + 1;
        beginRemoveRows(QModelIndex(), first, first + count - 1);
        m_documents.erase(m_documents.begin() + first, m_documents.begin() + first + count);
        endRemoveRows();
        removedBefore += count;
    }
    // The rows that went leave the map, and each row after them moves up by
    // the number of rows that went before it: one pass, whatever the count.
    for (auto it = m_rowsByUuid.begin(); it != m_rowsByUuid.end();) {
        const int row = it.value();
        // Points past the last removed row that is not greater than row, so its distance from the
        // start counts them. With 2, 3 and 7 removed, row 9 becomes 9 - 3 = 6 and row 5 becomes 3,
        // while row 3 finds itself just before and is erased.
        const auto after = std::upper_bound(rows.cbegin(), rows.cend(), row);
        if (after != rows.cbegin() && *(after - 1) == row) {
            it = m_rowsByUuid.erase(it);
            continue;
        }
        it.value() = row - int(after - rows.cbegin());
        ++it;
    }
    // Done in one call for all of them, since leaving documents one at a time is slow for large
    // lists.
    unobserveDocuments(leaving);
}

// Loading and adding lead to the same slot, so both append rows. groupsRemoved() undoes these
// connections.
void DocumentsModel::connectGroup(Group *group)
{
    connect(group, &Group::documentsLoaded, this, &DocumentsModel::documentsAdded);
    connect(group, &Filter::documentsAdded, this, &DocumentsModel::documentsAdded);
    connect(group, &Filter::documentsRemoved, this, &DocumentsModel::documentsRemoved);
}

// The document must already be at this row. If another one has the same uuid, the later call takes
// over the map entry, and rowOf() then searches for the earlier.
void DocumentsModel::follow(int row)
{
    const Document::Pointer &document = m_documents.at(row);
    document->addObserver(this);
    m_rowsByUuid.insert(uuidOf(document), row);
}

int DocumentsModel::rowOf(const Document::Pointer &document) const
{
    // The map is only a shortcut: its answer counts if that row really holds this document.
    // Otherwise the rows are searched, and -1 means that the document has none.
    const int row = m_rowsByUuid.value(uuidOf(document), -1);
    if (row >= 0 && row < m_documents.size() && m_documents.at(row) == document)
        return row;
    // Another document holds the uuid, or a change of it is still on its way.
    return m_documents.indexOf(document);
}

QString DocumentsModel::uuidOf(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

#include "moc_DocumentsModel.cpp"
