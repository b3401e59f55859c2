#include "data/FieldsModel.h"

#include <QApplication>
#include <QFont>
#include <QTimerEvent>
#include <QUndoCommand>
#include <QUndoStack>

#include <memory>
#include <utility>

#include "data/DocumentUndoObserver.h"
#include "data/DocumentsModel.h"
#include "data/FieldDescriptor.h"
#include "shared/text/NameParser.h"

namespace {

const int fieldsUpdateDelay = 200;
// Documents read per turn of the event loop when the values follow the
// source: a library of tens of thousands read at once held the window.
const int fieldsUpdateSliceRows = 1000;

// Replaces each of the merged entries by the target at its first position,
// then keeps only the first occurrence of every entry.
template<typename T>
QList<T> mergedList(QList<T> list, const QList<T> &merged, const T &target)
{
    bool found = false;
    for (const T &entry : merged) {
        const int position = list.indexOf(entry);
        if (position < 0)
            continue;
        found = true;
        list.removeAll(entry);
        list.insert(qMin(position, list.size()), target);
    }
    if (!found)
        return list;
    QList<T> unique;
    for (const T &entry : qAsConst(list)) {
        if (!unique.contains(entry))
            unique.append(entry);
    }
    return unique;
}

template<typename T>
QList<T> valuesAs(const QList<QVariant> &values)
{
    QList<T> converted;
    for (const QVariant &value : values)
        converted.append(value.value<T>());
    return converted;
}

} // namespace

FieldsModel::MimeData::MimeData(DocumentEnums::Field field, const QList<QVariant> &values)
    : m_field(field)
    , m_values(values)
{ }

QString FieldsModel::MimeData::mimeType()
{
    return QStringLiteral("application/x-corvanta-field-value");
}

QStringList FieldsModel::MimeData::formats() const
{
    return QMimeData::formats() << mimeType();
}

bool FieldsModel::MimeData::hasFormat(const QString &format) const
{
    return format == mimeType() || QMimeData::hasFormat(format);
}

FieldsModel::FieldsModel(DocumentEnums::Field field, QUndoStack *undoStack, CatchAllMode mode,
                         QObject *parent)
    : FieldsModel(QList<DocumentEnums::Field> {field}, undoStack, mode, parent)
{ }

FieldsModel::FieldsModel(const QList<DocumentEnums::Field> &fields, QUndoStack *undoStack,
                         CatchAllMode mode, QObject *parent)
    : QAbstractListModel(parent)
    , m_fields(fields)
    , m_undoStack(undoStack)
{
    if (mode == CatchAllRow)
        m_catchAll.insert(tr("All"), QVariant());
    for (auto it = m_catchAll.cbegin(); it != m_catchAll.cend(); ++it)
        m_displayedStrings.append(it.key().toString());
}

void FieldsModel::setSourceModel(QAbstractItemModel *model)
{
    if (m_sourceModel)
        m_sourceModel->disconnect(this);
    m_sourceModel = model;
    m_followedDocuments.clear();
    if (model) {
        // Taken as they come: a model index does not outlive the change it
        // names (a proxy's rows are remapped, removed rows are gone), so
        // one read later pointed at freed rows. The recollection itself
        // still waits for the timer, after a burst of changes.
        connect(model, &QAbstractItemModel::rowsInserted, this, &FieldsModel::documentRowsInserted);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &FieldsModel::documentRowsAboutToBeRemoved);
        connect(model, &QAbstractItemModel::dataChanged, this, &FieldsModel::sourceDataChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &FieldsModel::documentsModelReset);
    }
    scheduleUpdate();
}

void FieldsModel::setDynamicUpdate(bool on)
{
    m_dynamicUpdate = on;
    if (on)
        scheduleUpdate();
    else
        m_timer.stop();
}

void FieldsModel::scheduleUpdate()
{
    m_needsUpdate = true;
    // A pass under way read rows that may have changed: it starts over.
    m_nextRow = -1;
    m_collected.clear();
    if (m_dynamicUpdate)
        m_timer.start(fieldsUpdateDelay, this);
}

void FieldsModel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QAbstractListModel::timerEvent(event);
        return;
    }
    m_timer.stop();
    updateSlice();
}

void FieldsModel::documentsModelReset()
{
    scheduleUpdate();
}

void FieldsModel::documentRowsInserted(const QModelIndex &parent, int start, int end)
{
    if (!m_sourceModel)
        return;
    for (int row = start; row <= end; ++row) {
        const Document::Pointer document
                = DocumentsModel::document(m_sourceModel->index(row, 0, parent));
        if (document)
            m_followedDocuments.insert(document);
    }
    scheduleUpdate();
}

void FieldsModel::documentRowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    if (!m_sourceModel)
        return;
    for (int row = start; row <= end; ++row)
        m_followedDocuments.remove(DocumentsModel::document(m_sourceModel->index(row, 0, parent)));
    scheduleUpdate();
}

void FieldsModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!m_sourceModel || !topLeft.isValid())
        return;
    for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
        const QVariant field = m_sourceModel->index(topLeft.row(), column, topLeft.parent())
                                       .data(DocumentsModel::FieldRole);
        if (field.isValid()
            && m_fields.contains(static_cast<DocumentEnums::Field>(field.toInt()))) {
            scheduleUpdate();
            return;
        }
    }
}

void FieldsModel::addValue(ValueMap &values, const QString &text, const QVariant &value)
{
    if (text.isEmpty())
        return;
    const Corvanta::CaseInsensitiveString key(text);
    if (!values.contains(key))
        values.insert(key, value);
}

void FieldsModel::collect(const Document::Pointer &document, ValueMap &values) const
{
    for (DocumentEnums::Field field : qAsConst(m_fields)) {
        switch (field) {
        case DocumentEnums::AuthorsField:
        case DocumentEnums::EditorsField:
        case DocumentEnums::TranslatorsField: {
            const auto people = document->fieldValue<QList<QStringList>>(field);
            for (const QStringList &person : people)
                addValue(values, NameParser::formatName(person, NameParser::LastFirstOutput),
                         QVariant::fromValue(person));
            break;
        }
        case DocumentEnums::KeywordsField:
        case DocumentEnums::TagsField: {
            const auto strings = document->fieldValue<QStringList>(field);
            for (const QString &text : strings)
                addValue(values, text, text);
            break;
        }
        case DocumentEnums::CityField:
        case DocumentEnums::PublicationField:
        case DocumentEnums::PublisherField: {
            const QVariant value = document->fieldValue<QVariant>(field);
            addValue(values, value.toString(), value);
            break;
        }
        default:
            break;
        }
    }
}

void FieldsModel::update()
{
    if (!m_needsUpdate)
        return;
    m_needsUpdate = false;
    m_nextRow = -1;
    m_collected.clear();
    m_values.clear();
    collectRows(0, m_sourceModel ? m_sourceModel->rowCount() : 0, m_values);
    updateValues();
}

void FieldsModel::collectRows(int first, int end, ValueMap &values) const
{
    for (int row = first; row < end; ++row) {
        const Document::Pointer document = DocumentsModel::document(m_sourceModel->index(row, 0));
        if (document)
            collect(document, values);
    }
}

void FieldsModel::updateSlice()
{
    if (!m_needsUpdate)
        return;
    if (m_nextRow < 0) {
        m_nextRow = 0;
        m_collected.clear();
    }
    const int rows = m_sourceModel ? m_sourceModel->rowCount() : 0;
    const int end = qMin(rows, m_nextRow + fieldsUpdateSliceRows);
    collectRows(m_nextRow, end, m_collected);
    m_nextRow = end;
    if (m_nextRow < rows) {
        // The values shown stay until the pass is through.
        m_timer.start(0, this);
        return;
    }
    m_needsUpdate = false;
    m_nextRow = -1;
    m_values = std::exchange(m_collected, {});
    updateValues();
}

void FieldsModel::updateValues()
{
    emit layoutAboutToBeChanged();
    const QModelIndexList oldIndexes = persistentIndexList();
    QStringList rows;
    for (auto it = m_catchAll.cbegin(); it != m_catchAll.cend(); ++it)
        rows.append(it.key().toString());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        rows.append(it.key().toString());
    const QStringList oldRows = m_displayedStrings;
    m_displayedStrings = rows;

    QModelIndexList newIndexes;
    for (const QModelIndex &old : oldIndexes) {
        const Corvanta::CaseInsensitiveString text(oldRows.value(old.row()));
        int newRow = -1;
        if (m_catchAll.contains(text) || m_values.contains(text)) {
            for (int row = 0; row < rows.size(); ++row) {
                if (Corvanta::CaseInsensitiveString(rows.at(row)) == text) {
                    newRow = row;
                    break;
                }
            }
        }
        newIndexes.append(newRow < 0 ? QModelIndex() : index(newRow, 0));
    }
    changePersistentIndexList(oldIndexes, newIndexes);
    emit layoutChanged();
}

QVariant FieldsModel::storedValue(int row) const
{
    if (row < 0 || row >= m_displayedStrings.size())
        return {};
    const Corvanta::CaseInsensitiveString key(m_displayedStrings.at(row));
    if (row < m_catchAll.size())
        return m_catchAll.value(key);
    return m_values.value(key);
}

int FieldsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_displayedStrings.size();
}

QVariant FieldsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_displayedStrings.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_displayedStrings.at(index.row());
    case Qt::EditRole:
        return storedValue(index.row());
    case Qt::FontRole:
        return QApplication::font();
    default:
        return {};
    }
}

Qt::ItemFlags FieldsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractListModel::flags(index);
    if (index.isValid() && !storedValue(index.row()).isNull())
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return flags;
}

Qt::DropActions FieldsModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList FieldsModel::mimeTypes() const
{
    return {MimeData::mimeType()};
}

QMimeData *FieldsModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QVariant> values;
    for (const QModelIndex &dragged : indexes)
        values.append(dragged.data(Qt::EditRole));
    return new MimeData(m_fields.value(0), values);
}

bool FieldsModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int, int column,
                               const QModelIndex &parent)
{
    const QVariant target = parent.data(Qt::EditRole);
    if (target.isNull())
        return false;
    if (action == Qt::IgnoreAction)
        return true;
    const auto *fieldData = dynamic_cast<const MimeData *>(data);
    if (fieldData && column <= 0)
        return doMerge(fieldData->field(), fieldData->values(), target);
    return false;
}

bool FieldsModel::doMerge(DocumentEnums::Field field, const QList<QVariant> &values,
                          const QVariant &target)
{
    auto command = std::make_unique<QUndoCommand>();
    const auto record = [&](const Document::Pointer &document, const QVariant &value) {
        DocumentUndoObserver observer(document);
        document->setFieldValue(field, value);
        observer.createDocumentChangeCommand(command.get());
    };

    switch (FieldDescriptor::fieldDataType(field)) {
    case FieldDescriptor::PeopleType: {
        const auto merged = valuesAs<QStringList>(values);
        const auto person = target.value<QStringList>();
        for (const Document::Pointer &document : qAsConst(m_followedDocuments)) {
            const auto people = document->fieldValue<QList<QStringList>>(field);
            const auto changed = mergedList(people, merged, person);
            if (changed != people)
                record(document, QVariant::fromValue(changed));
        }
        break;
    }
    case FieldDescriptor::StringSetType: {
        const auto merged = valuesAs<QString>(values);
        const QString text = target.toString();
        for (const Document::Pointer &document : qAsConst(m_followedDocuments)) {
            const auto strings = document->fieldValue<QStringList>(field);
            const QStringList changed = mergedList<QString>(strings, merged, text);
            if (changed != strings)
                record(document, QVariant(changed));
        }
        break;
    }
    case FieldDescriptor::StringType:
        for (const Document::Pointer &document : qAsConst(m_followedDocuments)) {
            const QVariant value = document->fieldValue<QVariant>(field);
            if (values.contains(value) && value != target)
                record(document, target);
        }
        break;
    default:
        break;
    }

    if (!m_undoStack || command->childCount() == 0)
        return false;
    command->setText(command->child(0)->text());
    m_undoStack->push(command.release());
    return true;
}

#include "moc_FieldsModel.cpp"
