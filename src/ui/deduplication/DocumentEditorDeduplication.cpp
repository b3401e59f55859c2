/*
 * Keeps a narrow column of check boxes lined up with the field and file rows of a DocumentEditor.
 * The boxes live in two lists that grow and are reused, while two maps, rebuilt at each placing,
 * tell which field or file hash a box stands for at the moment. When the editor is resized or gets
 * another document, refreshCheckboxes() notes the ticked fields, places the boxes again and
 * restores the ticks. User clicks and manual edits leave as signals, after the editor has been
 * saved.
 */
#include "ui/deduplication/DocumentEditorDeduplication.h"

#include <QCheckBox>

#include "ui/details/DocumentEditor.h"

DocumentEditorDeduplication::DocumentEditorDeduplication(QWidget *parent)
    : QWidget(parent)
{
    // Equal minimum and maximum fix the width at 20 pixels, enough for a box placed at x = 1.
    setMinimumWidth(20);
    setMaximumWidth(20);
    // Registered by name so that signals carrying these types can also go through queued
    // connections, which must copy their arguments.
    qRegisterMetaType<Document::Field>("Document::Field");
    qRegisterMetaType<Document::FieldSource>("Document::FieldSource");
}

void DocumentEditorDeduplication::setDocumentEditor(DocumentEditor *editor)
{
    // The old editor is disconnected first; otherwise its resizing would keep moving boxes that
    // now belong to another editor's rows. Passing null just detaches.
    if (m_documentEditor) {
        disconnect(m_documentEditor, &DocumentEditor::resized, this,
                   &DocumentEditorDeduplication::refreshCheckboxes);
        disconnect(m_documentEditor, &DocumentEditor::documentSet, this,
                   &DocumentEditorDeduplication::refreshCheckboxes);
    }
    m_documentEditor = editor;
    if (editor) {
        connect(editor, &DocumentEditor::resized, this,
                &DocumentEditorDeduplication::refreshCheckboxes);
        connect(editor, &DocumentEditor::documentSet, this,
                &DocumentEditorDeduplication::refreshCheckboxes);
    }
}

void DocumentEditorDeduplication::setDocumentEditorDeduplicationVisible(bool deduplicationView)
{
    // Read before it is overwritten. Showing the column twice in a row must not connect a second
    // time, which would report each edit twice, nor save the merge's own additional fields over
    // the ones to be restored.
    const bool wasShown = m_deduplicationView;
    m_deduplicationView = deduplicationView;
    setVisible(deduplicationView);
    if (!m_documentEditor)
        return;
    if (deduplicationView) {
        if (wasShown)
            return;
        // The connection is kept so that leaving merge mode can remove exactly this one and leave
        // the resize and document connections in place.
        m_manualChangeConnection = connect(m_documentEditor, &DocumentEditor::fieldManuallyChanged,
                                           this, &DocumentEditorDeduplication::fieldManuallyChanged);
        m_savedAdditionalFields = m_documentEditor->additionalFields();
    } else {
        disconnect(m_manualChangeConnection);
        m_documentEditor->setAdditionalFields(m_savedAdditionalFields);
    }
}

void DocumentEditorDeduplication::setAdditionalFields(QList<Document::Field> fields)
{
    if (m_documentEditor)
        m_documentEditor->setAdditionalFields(fields);
}

void DocumentEditorDeduplication::setupCheckboxesPositions()
{
    // Setting up comes before placing: it makes sure there are enough boxes and hides them all,
    // and placing then shows those in use. With 8 boxes from an earlier document and 5 fields now,
    // 5 reappear and 3 stay hidden.
    setupCheckboxesPositionsFields();
    setupCheckboxesPositionsFiles();
    updateCheckboxesPositionsFields();
    updateCheckboxesPositionsFiles();
}

void DocumentEditorDeduplication::updateCheckboxesPositions()
{
    updateCheckboxesPositionsFields();
    updateCheckboxesPositionsFiles();
}

void DocumentEditorDeduplication::refreshCheckboxes()
{
    // The states must be saved while the maps still describe the old rows, since setting up
    // unchecks the boxes and placing rebuilds the maps.
    saveCheckboxStates();
    setupCheckboxesPositions();
    restoreCheckboxStates();
}

void DocumentEditorDeduplication::setupCheckboxesPositionsFields()
{
    if (!m_deduplicationView || !m_documentEditor)
        return;
    addCheckBoxesIfNeeded(&m_fieldCheckboxList, m_documentEditor->documentFieldsPositions().size());
    makeCheckboxesInvisibleAndUnchecked(&m_fieldCheckboxList);
}

void DocumentEditorDeduplication::setupCheckboxesPositionsFiles()
{
    if (!m_deduplicationView || !m_documentEditor)
        return;
    addCheckBoxesIfNeeded(&m_fileCheckboxList, m_documentEditor->documentFilesPositions().size());
    makeCheckboxesInvisibleAndUnchecked(&m_fileCheckboxList);
}

void DocumentEditorDeduplication::updateCheckboxesPositionsFields()
{
    // Cleared even when nothing is placed afterwards, so outside merge mode fieldCheckbox() finds
    // no box and setting a field's tick does nothing.
    m_fieldCheckboxes.clear();
    // Outside merge mode the editor shows its rows alone.
    if (!m_documentEditor || !m_deduplicationView)
        return;
    const QList<DocumentFieldPosition> positions = m_documentEditor->documentFieldsPositions();
    // Bounded by both lists, because updateCheckboxesPositions() can run without a setup, when the
    // editor may have more rows than there are boxes.
    for (int i = 0; i < positions.size() && i < m_fieldCheckboxList.size(); ++i) {
        QCheckBox *box = m_fieldCheckboxList.at(i);
        box->show();
        // The box sits 2 pixels below the top of its row: a row at y = 40 puts it at 42.
        box->move(1, positions.at(i).y + 2);
        m_fieldCheckboxes.insert(box, positions.at(i).field);
    }
}

void DocumentEditorDeduplication::updateCheckboxesPositionsFiles()
{
    m_fileCheckboxes.clear();
    if (!m_documentEditor || !m_deduplicationView)
        return;
    const QList<DocumentFilePosition> positions = m_documentEditor->documentFilesPositions();
    for (int i = 0; i < positions.size() && i < m_fileCheckboxList.size(); ++i) {
        QCheckBox *box = m_fileCheckboxList.at(i);
        box->show();
        box->setChecked(false);
        box->move(1, positions.at(i).y + 2);
        m_fileCheckboxes.insert(box, positions.at(i).hash);
    }
}

void DocumentEditorDeduplication::addCheckBoxesIfNeeded(QList<QCheckBox *> *list, int count)
{
    // The list grows and never shrinks; with 5 boxes and a count of 8, three are added. The column
    // is the parent and owns them.
    while (list->size() < count) {
        auto *box = new QCheckBox(this);
        // clicked and not toggled: setChecked() does not emit clicked, so ticks set by code are
        // not mistaken for decisions of the user.
        connect(box, &QCheckBox::clicked, this, &DocumentEditorDeduplication::checkBoxClicked);
        list->append(box);
    }
}

void DocumentEditorDeduplication::makeCheckboxesInvisibleAndUnchecked(QList<QCheckBox *> *list)
{
    for (QCheckBox *box : qAsConst(*list)) {
        box->hide();
        box->setChecked(false);
    }
}

QCheckBox *DocumentEditorDeduplication::fieldCheckbox(DocumentEnums::Field field) const
{
    // The map leads from box to field, so finding a box means going through the values. A field
    // without a row at present gives null.
    for (auto it = m_fieldCheckboxes.cbegin(); it != m_fieldCheckboxes.cend(); ++it) {
        if (it.value() == field)
            return it.key();
    }
    return nullptr;
}

QCheckBox *DocumentEditorDeduplication::fileCheckbox(const QString &hash) const
{
    return m_fileCheckboxes.key(hash, nullptr);
}

void DocumentEditorDeduplication::setCheckboxField(DocumentEnums::Field field, bool checked)
{
    if (QCheckBox *box = fieldCheckbox(field))
        box->setChecked(checked);
}

void DocumentEditorDeduplication::setCheckboxesFields(
        const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &fields)
{
    // A settled field is ticked, any other listed field is unticked, and fields without a placed
    // box are skipped. Boxes whose field is not in the hash keep their state.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        setCheckboxField(it.key(), it->settled);
}

void DocumentEditorDeduplication::setCheckboxesFiles(const QStringList &hashes)
{
    // Goes through the placed boxes and not the hashes, so a file missing from the list is
    // unticked.
    for (auto it = m_fileCheckboxes.cbegin(); it != m_fileCheckboxes.cend(); ++it)
        it.key()->setChecked(hashes.contains(it.value(), Qt::CaseSensitive));
}

void DocumentEditorDeduplication::setCheckboxes(
        const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &fields,
        const QStringList &hashes)
{
    setCheckboxesFields(fields);
    setCheckboxesFiles(hashes);
}

void DocumentEditorDeduplication::setTooltips(const QString &text)
{
    for (QCheckBox *box : qAsConst(m_fieldCheckboxList))
        box->setToolTip(text);
    // Placing uses the file boxes from the front of the list, so the first m_fileCheckboxes.size()
    // entries are the ones in use.
    for (int i = 0; i < m_fileCheckboxes.size() && i < m_fileCheckboxList.size(); ++i)
        m_fileCheckboxList.at(i)->setToolTip(text);
}

bool DocumentEditorDeduplication::allCheckboxesChecked() const
{
    // Stays true when no box is placed, so an empty column counts as fully checked.
    bool all = true;
    for (auto it = m_fieldCheckboxes.cbegin(); it != m_fieldCheckboxes.cend(); ++it)
        all = all && it.key()->isChecked();
    for (auto it = m_fileCheckboxes.cbegin(); it != m_fileCheckboxes.cend(); ++it)
        all = all && it.key()->isChecked();
    return all;
}

void DocumentEditorDeduplication::saveCheckboxStates()
{
    // Adds to the list without clearing it; restoreCheckboxStates() empties it, so the two have to
    // be called as a pair.
    for (auto it = m_fieldCheckboxes.cbegin(); it != m_fieldCheckboxes.cend(); ++it) {
        if (it.key()->isChecked())
            m_checkedBeforeRefresh.append(it.value());
    }
}

void DocumentEditorDeduplication::restoreCheckboxStates()
{
    // By field: boxes are handed out by row, and a row shown or hidden above
    // a field gives it another box.
    for (const DocumentEnums::Field field : qAsConst(m_checkedBeforeRefresh))
        setCheckboxField(field, true);
    // Cleared after use, so a field that has no row this time is forgotten and not ticked at a
    // later refresh.
    m_checkedBeforeRefresh.clear();
}

void DocumentEditorDeduplication::fieldManuallyChanged(Document::Field field)
{
    // An edit in a field without a box is not part of the review, so nothing is saved or reported
    // for it.
    QCheckBox *box = fieldCheckbox(field);
    if (!box)
        return;
    box->setChecked(true);
    m_lastManualField = field;
    // Saved before the signal, so that a receiver reading the document finds the new value.
    if (m_documentEditor)
        m_documentEditor->save();
    emit fieldValueChanged(field, true, DocumentEnums::ManualSource);
}

void DocumentEditorDeduplication::checkBoxClicked(bool checked)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    const bool placedField = box && m_fieldCheckboxes.contains(box);
    // For a file box the field is just a filler for the comparison below; it has meaning only when
    // placedField is true.
    const DocumentEnums::Field field
            = placedField ? m_fieldCheckboxes.value(box) : DocumentEnums::AddedFieldShort;
    if (field == m_lastManualField) {
        // The first click after a manual edit cannot take the edit back.
        m_lastManualField = DocumentEnums::NullField;
        // Qt has already toggled the box when clicked arrives, so the tick is put back and no
        // signal goes out. After an edit, a first click changes nothing; a second click unticks
        // the box and reports the field with false.
        if (box)
            box->setChecked(true);
        return;
    }
    if (placedField) {
        if (m_documentEditor)
            m_documentEditor->save();
        emit fieldValueChanged(field, checked, DocumentEnums::MergeSelectedSource);
    } else if (box && m_fileCheckboxList.contains(box)) {
        emit fileCheckboxClicked(m_fileCheckboxes.value(box), checked);
    }
    // A click on another box ends the protection too, so it covers only the click directly after
    // the edit.
    m_lastManualField = DocumentEnums::NullField;
}

#include "moc_DocumentEditorDeduplication.cpp"
