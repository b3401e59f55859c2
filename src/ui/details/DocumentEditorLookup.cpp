// DocumentEditor's catalog lookup: completing the shown document from an
// identifier or a catalog search, and merging the record found into the form.
#include "ui/details/DocumentEditor.h"

#include <QLineEdit>
#include <QRegExp>

#include "remote/MetadataLookupService.h"
#include "shared/log/ApplicationLog.h"
#include "ui/details/LookupWidget.h"
#include "ui/details/StringListEdit.h"

// ---- identifier lookup and merge

void DocumentEditor::lookupFieldTextChanged(const QString &newText)
{
    // sender() names the edited widget, so this only works when invoked through a signal. The map
    // is keyed by field, so finding the field means scanning the values; a sender that is not a
    // registered editor is ignored.
    for (auto it = m_fieldEditors.constBegin(); it != m_fieldEditors.constEnd(); ++it) {
        if (it.value() == sender()) {
            updateLookupButtonEnabledState(it.key(), newText);
            return;
        }
    }
}

// Fields without a lookup button yield a null pointer here and are skipped. Text made only of
// whitespace counts as empty and disables the button.
void DocumentEditor::updateLookupButtonEnabledState(Document::Field field, const QString &text)
{
    if (QWidget *lookup = m_lookupWidgets.value(field))
        lookup->setEnabled(!text.simplified().isEmpty());
}

// Strips one leading "prefix:" in any letter case. With prefix "doi", " DOI:10.1/x " is trimmed,
// matches 4 characters at index 0 and becomes "10.1/x". The prefix goes into the pattern
// unescaped, so pass plain letters.
QString DocumentEditor::prepareTextLookup(const QString &prefix, const QString &text)
{
    QString cleaned = text.trimmed();
    QRegExp expression(QStringLiteral("^") + prefix + QStringLiteral(":"), Qt::CaseInsensitive);
    const int index = expression.indexIn(cleaned);
    if (index >= 0)
        cleaned.remove(index, expression.matchedLength());
    return cleaned;
}

// Started by a lookup button; the answer arrives later in lookupCompleted or lookupFailed, and
// both finish in endLookup. The in-progress flag keeps a second click from replacing
// m_lookupWidget while the first request still needs it.
void DocumentEditor::lookupIdentifier()
{
    if (m_lookupInProgress)
        return;
    auto *lookup = qobject_cast<LookupWidget *>(sender());
    if (!lookup || !m_lookupWidgetFields.contains(lookup))
        return;
    // From here on, each early return must clear the flag itself, because endLookup runs only once
    // a request has been sent. A missed reset would block identifier lookups for good.
    m_lookupInProgress = true;
    m_lookupWidget = lookup;
    const Document::Field field = m_lookupWidgetFields.value(lookup);
    auto *edit = qobject_cast<QLineEdit *>(m_fieldEditors.value(field));
    QString prefix;
    MetadataLookupService::Field serviceField;
    switch (field) {
    case Document::ArxivIdField:
        prefix = QStringLiteral("arxiv");
        serviceField = MetadataLookupService::ArxivId;
        break;
    case Document::DoiField:
        prefix = QStringLiteral("doi");
        serviceField = MetadataLookupService::Doi;
        break;
    case Document::PmidField:
        prefix = QStringLiteral("pmid");
        serviceField = MetadataLookupService::Pmid;
        break;
    default:
        m_lookupInProgress = false;
        return;
    }
    if (!edit) {
        m_lookupInProgress = false;
        return;
    }
    // The cleaned identifier is written back first, so the form shows exactly what is sent to the
    // service.
    edit->setText(prepareTextLookup(prefix, edit->text()));
    // Set before the request, so that an immediate answer could not be overwritten by Retrieving.
    m_lookupWidget->setState(LookupWidget::Retrieving);
    m_lookupService->lookupIdentifier(serviceField, edit->text());
}

void DocumentEditor::search()
{
    // A null widget tells endLookup to report through the search signals instead of a button's
    // state.
    m_lookupWidget = nullptr;
    m_lookupService->searchCatalog(MetadataLookupService::queryFromDocument(m_document));
}

void DocumentEditor::endLookup(bool succeeded)
{
    m_lookupInProgress = false;
    if (m_lookupWidget) {
        m_lookupWidget->setState(succeeded ? LookupWidget::Succeeded : LookupWidget::Failed);
    } else if (succeeded) {
        emit searchSucceeded();
    } else {
        emit searchFailed();
    }
}

// Only the first record is used, however many arrive. An empty list or a null first entry ends the
// lookup as failed.
void DocumentEditor::lookupCompleted(const QList<Document::Pointer> &documents)
{
    if (documents.isEmpty()) {
        endLookup(false);
        return;
    }
    const Document::Pointer first = documents.first();
    if (!first) {
        LOG << "ASSERT: (lookupResult)";
        endLookup(false);
        return;
    }
    // mergeDocument dereferences m_document, so it must not run while no document is shown.
    if (m_document)
        mergeDocument(first, LookupReason);
    endLookup(true);
}

void DocumentEditor::lookupFailed(const ApiError &error)
{
    // The kind of error makes no difference: each one ends in the same failed state.
    Q_UNUSED(error)
    endLookup(false);
}

// Copies the record's usable values into the form editors, tagging each change with the given
// reason. Fields the record leaves empty keep what the form already has.
void DocumentEditor::mergeDocument(const Document::Pointer &from, SetReason reason)
{
    if (!from) {
        LOG << "ASSERT: (mergeFrom)";
        return;
    }
    // The type comes first because the set of visible fields is then recomputed from it.
    selectTypeInComboBox(from->type(), m_typeCombo);
    updateVisibleFieldsForDocumentContentAndType();
    // The loop relies on the enum's numeric order: a field declared outside UserField to YearField
    // would never be merged.
    for (int value = Document::UserField; value <= Document::YearField; ++value) {
        const auto field = static_cast<Document::Field>(value);
        // The user's own fields: a catalog record has no say over the
        // tags, the attached files or the note.
        if (field == Document::TagsField || field == Document::FilesField
            || field == Document::NoteField)
            continue;
        QVariant fieldValue = from->fieldValue<QVariant>(field);
        if (!fieldValue.isValid())
            continue;
        const QString text = variantToString(fieldValue);
        // "0" is how an unset number reads as text, so a record with year 0 does not overwrite a
        // year already entered.
        if (text.isEmpty() || text == QLatin1String("0"))
            continue;
        // People and URLs are combined with existing values, and keywords get semicolons as
        // separators; other fields are simply replaced.
        if (FieldDescriptor::fieldDataType(field) == FieldDescriptor::PeopleType)
            fieldValue = mergeNameField(editorFieldValue(field), fieldValue);
        else if (field == Document::UrlsField)
            fieldValue = mergeUrlsField(m_document->urls(), fieldValue);
        else if (field == Document::KeywordsField)
            fieldValue = StringListEdit::replaceCommasWithSemicolons(text);
        emit automaticFieldChange(field, fieldValue);
        setEditorFieldValue(field, fieldValue, reason);
    }
}

// The looked-up list decides who is listed and in what order; current names only supply fuller
// spellings. Someone found only in the current list is dropped.
QVariant DocumentEditor::mergeNameField(const QVariant &current, const QVariant &lookedUp) const
{
    QHash<QString, QStringList> byFamily;
    const QList<QStringList> currentNames = current.value<QList<QStringList>>();
    for (const QStringList &name : currentNames) {
        if (!name.isEmpty())
            byFamily.insert(name.last(), name);
    }
    QList<QStringList> merged = lookedUp.value<QList<QStringList>>();
    const QRegExp nonWord(QStringLiteral("\\W"));
    for (QStringList &name : merged) {
        if (name.isEmpty())
            continue;
        // Names pair up by an exact match of their last part, the family name. With a different
        // number of parts they cannot be compared position by position, so the looked-up name
        // stays.
        const QStringList existing = byFamily.value(name.last());
        if (existing.isEmpty() || existing.size() != name.size())
            continue;
        for (int i = 0; i < name.size(); ++i) {
            QString existingPart = existing.at(i);
            QString lookedUpPart = name.at(i);
            existingPart.remove(nonWord);
            lookedUpPart.remove(nonWord);
            // The existing part wins when it extends the looked-up one: "John" starts with "J"
            // (from "J."), so "John" is kept. The other way round, "J" does not start with "John",
            // so the looked-up "John" is used. An empty looked-up part also gives way to the
            // existing one.
            if (existingPart.startsWith(lookedUpPart, Qt::CaseInsensitive))
                name[i] = existing.at(i);
        }
    }
    return QVariant::fromValue(merged);
}

// Current URLs come first and repeats are dropped: [a, b] plus [b, c] gives [a, b, c].
QVariant DocumentEditor::mergeUrlsField(const QList<QUrl> &current, const QVariant &lookedUp) const
{
    QList<QUrl> merged;
    const QList<QUrl> all = current + lookedUp.value<QList<QUrl>>();
    for (const QUrl &url : all) {
        if (!merged.contains(url))
            merged.append(url);
    }
    return QVariant::fromValue(merged);
}
