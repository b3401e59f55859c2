/*
 * Walks the user through documents whose local and server versions clash and hands the chosen
 * values to a DocumentConflictResolver. setResolver() takes a snapshot of the conflicting ids,
 * setCurrentDocument() builds two temporary documents for the side by side editors, and the Keep
 * buttons save one editor and pass its values on through currentDocumentResolved(). m_current is a
 * position in the snapshot m_documentIds, or -1 when there is nothing to show, while the number
 * still open is asked from the resolver each time. The enabled state of the Next button is part of
 * the control flow, so it has to be refreshed after each move.
 */
#include "ui/deduplication/DocumentConflictResolutionDialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

#include "data/DocumentConflictResolver.h"
#include "data/FieldDescriptor.h"
#include "ui/details/DocumentEditor.h"

#include "ui_DocumentConflictResolutionDialog.h"

DocumentConflictResolutionDialog::DocumentConflictResolutionDialog(EventLog *eventLog,
                                                                   QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui_DocumentConflictResolutionDialogClass)
    , m_eventLog(eventLog)
{
    m_ui->setupUi(this);
    // Titles come from the server: never read as markup.
    m_ui->documentTitleLabel->setTextFormat(Qt::PlainText);
    for (DocumentEditor *editor : {m_ui->clientDocumentDetails, m_ui->serverDocumentDetails}) {
        // The badge may be null, hence the test before hiding it.
        if (QWidget *badge = editor->catalogLinkBadge())
            badge->hide();
        editor->setEventLog(m_eventLog);
    }

    // Empty documents give both editors something to show until the first conflict is loaded;
    // setCurrentDocument() replaces them with new objects each time.
    m_clientDocument = Document::create();
    m_serverDocument = Document::create();
    m_ui->clientDocumentDetails->setDocument(m_clientDocument);
    m_ui->serverDocumentDetails->setDocument(m_serverDocument);

    connect(m_ui->nextDocumentButton, &QPushButton::clicked, this,
            &DocumentConflictResolutionDialog::showNextDocument);
    connect(m_ui->previousDocumentButton, &QPushButton::clicked, this,
            &DocumentConflictResolutionDialog::showPreviousDocument);

    // These two are members because setCurrentDocument() rewrites their captions with the number
    // remaining. The single-document buttons below keep their text, so local pointers do, with the
    // dialog as parent owning them.
    m_keepAllLocalButton = new QPushButton(tr("Keep All in Local"), this);
    m_keepAllCloudButton = new QPushButton(tr("Keep All from Cloud"), this);
    m_ui->allBottomButtonLayout->addStretch();
    m_ui->allBottomButtonLayout->addWidget(m_keepAllLocalButton);
    m_ui->allBottomButtonLayout->addWidget(m_keepAllCloudButton);
    auto *keepLocal = new QPushButton(tr("Keep Local"), this);
    auto *keepCloud = new QPushButton(tr("Keep Cloud"), this);
    m_ui->bottomButtonLayout->addWidget(keepLocal);
    m_ui->bottomButtonLayout->addWidget(keepCloud);
    connect(keepLocal, &QPushButton::clicked, this,
            &DocumentConflictResolutionDialog::useClientVersion);
    connect(keepCloud, &QPushButton::clicked, this,
            &DocumentConflictResolutionDialog::useServerVersion);
    connect(m_keepAllLocalButton, &QPushButton::clicked, this,
            &DocumentConflictResolutionDialog::useClientVersionForAll);
    connect(m_keepAllCloudButton, &QPushButton::clicked, this,
            &DocumentConflictResolutionDialog::useServerVersionForAll);
}

DocumentConflictResolutionDialog::~DocumentConflictResolutionDialog()
{
    // The Ui object only holds pointers to the widgets. The widgets are children of the dialog and
    // are destroyed by the base class afterwards.
    delete m_ui;
}

void DocumentConflictResolutionDialog::resolveConflicts(DocumentConflictResolver *resolver)
{
    // The resolver is borrowed for the length of the modal loop. Setting null afterwards drops the
    // pointer and the id list, so no later call on the dialog reaches a resolver that may be gone.
    setResolver(resolver);
    exec();
    setResolver(nullptr);
}

void DocumentConflictResolutionDialog::setResolver(DocumentConflictResolver *resolver)
{
    // Everything is reset before the new list is read, so a null resolver or one without conflicts
    // leaves m_current at -1 and both navigation buttons disabled.
    m_resolver = resolver;
    m_documentIds.clear();
    m_current = -1;
    if (m_resolver)
        m_documentIds = m_resolver->documentsWithConflicts();
    if (!m_documentIds.isEmpty()) {
        m_current = 0;
        setCurrentDocument(m_documentIds.first());
    }
    updateNextPreviousEnabledState();
}

void DocumentConflictResolutionDialog::setCurrentDocument(int documentId)
{
    if (!m_resolver)
        return;
    // This number shrinks as conflicts are settled, while the label below counts within the
    // snapshot. With 5 ids and the first two settled, the third shows as 3 of 5 and the buttons
    // offer the remaining 3.
    const int remaining = m_resolver->countDocumentsWithConflicts();
    m_keepAllLocalButton->setText(tr("Keep remaining %1 in Local").arg(remaining));
    m_keepAllCloudButton->setText(tr("Keep remaining %1 from Cloud").arg(remaining));
    m_ui->documentSelectorLabel->setText(tr("Currently viewing document %1 of %2 with conflicts")
                                                 .arg(m_documentIds.indexOf(documentId) + 1)
                                                 .arg(m_documentIds.size()));

    const DocumentConflictResolver::ConflictData data = m_resolver->fetchConflictData(documentId);
    m_clientDocument = Document::create();
    m_clientDocument->setFields(data.currentFields);
    // The server copy starts from the local fields and then takes the clashing values, so the two
    // sides differ in just those fields. With local title A and year 2010 and a clash of year
    // 2011, the server side shows A and 2011.
    m_serverDocument = Document::create();
    m_serverDocument->setFields(data.currentFields);
    QList<DocumentEnums::Field> changed;
    for (const auto &value : data.clashingValues) {
        m_serverDocument->setFieldValue(value.first, value.second);
        changed.append(value.first);
    }
    // Local fields plus clashing ones that the local copy lacks. keptValues() compares against
    // this list later to notice a field that was emptied in the meantime.
    m_shownFields = data.currentFields.keys();
    for (DocumentEnums::Field field : qAsConst(changed)) {
        if (!m_shownFields.contains(field))
            m_shownFields.append(field);
    }

    m_ui->clientDocumentDetails->setAdditionalFields(changed);
    m_ui->serverDocumentDetails->setAdditionalFields(changed);
    m_ui->clientDocumentDetails->setDocument(m_clientDocument);
    m_ui->serverDocumentDetails->setDocument(m_serverDocument);

    // The limit is measured in pixels, as 50 widths of the letter X in the label's font: at 8
    // pixels per X, a title is cut with an ellipsis beyond 400 pixels.
    const QFontMetrics metrics(m_ui->documentTitleLabel->font());
    const QString title
            = metrics.elidedText(m_clientDocument->fieldValue<QString>(DocumentEnums::TitleField),
                                 Qt::ElideRight, 50 * metrics.horizontalAdvance(QLatin1Char('X')));
    const auto authors
            = m_clientDocument->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
    QString authorsText = tr("Unknown");
    if (!authors.isEmpty()) {
        // Takes the last part of the first author. value() also accepts the index -1 that an empty
        // part list gives, and returns an empty string. The authors {A, B} and {C, D} come out as
        // "B et al.".
        authorsText = authors.first().value(authors.first().size() - 1);
        if (authors.size() > 1)
            authorsText = tr("%1 et al.").arg(authorsText);
    }
    // The three strings go into one arg() call, which fills the places in a single pass. Chained
    // calls would treat a "%2" inside a title as a place to fill.
    m_ui->documentTitleLabel->setText(
            tr("Conflict in %1 fields of article '%2' by '%3'")
                    .arg(fieldListToString(changed, m_clientDocument->type()), title, authorsText));
}

QString
DocumentConflictResolutionDialog::fieldListToString(const QList<DocumentEnums::Field> &fields,
                                                    DocumentEnums::Type type)
{
    QString text;
    // The separator is added before a caption once there is text, and the last one is the word
    // form: one field gives "a", two give "a and b", and an empty list gives an empty string.
    for (int i = 0; i < fields.size(); ++i) {
        if (!text.isEmpty())
            text += i == fields.size() - 1 ? tr(" and ") : QStringLiteral(", ");
        text += FieldDescriptor::fieldCaption(fields.at(i), type);
    }
    return text;
}

void DocumentConflictResolutionDialog::showCurrentPosition()
{
    // Loading is skipped when the position is outside the list, but the buttons are updated in
    // either case, since showNextDocument() reads their state on its next call.
    if (m_current >= 0 && m_current < m_documentIds.size())
        setCurrentDocument(m_documentIds.at(m_current));
    updateNextPreviousEnabledState();
}

void DocumentConflictResolutionDialog::showPreviousDocument()
{
    // At the first document the position stays put and the document is loaded again. Moving back
    // or forth passes nothing to the resolver; only the Keep actions do.
    if (m_current > 0)
        --m_current;
    showCurrentPosition();
}

void DocumentConflictResolutionDialog::showNextDocument()
{
    // A disabled button cannot be clicked, so this branch is reached when
    // currentDocumentResolved() moves on from the last position. With ids 4, 7, 9 and 4 skipped,
    // settling 9 reloads the list as just 4 and starts at 0.
    if (!m_ui->nextDocumentButton->isEnabled()) {
        // Past the last one: what is still unresolved, from the start.
        m_documentIds = m_resolver ? m_resolver->documentsWithConflicts() : QList<int>();
        m_current = m_documentIds.isEmpty() ? -1 : 0;
    } else {
        ++m_current;
    }
    showCurrentPosition();
}

void DocumentConflictResolutionDialog::updateNextPreviousEnabledState()
{
    m_ui->previousDocumentButton->setEnabled(m_current > 0);
    // With three ids Next is enabled at positions 0 and 1 and disabled at 2; with -1 or an empty
    // list both buttons are off.
    m_ui->nextDocumentButton->setEnabled(m_current >= 0 && m_current < m_documentIds.size() - 1);
}

QHash<DocumentEnums::Field, QVariant>
DocumentConflictResolutionDialog::keptValues(const Document::Pointer &kept) const
{
    // A field the kept copy lost (emptied on the server or in the editor)
    // must be emptied in the library too: leaving it out would keep the
    // other side's value.
    QHash<DocumentEnums::Field, QVariant> values = kept->fields();
    // An invalid QVariant stands for a cleared field. If title and year were shown and the kept
    // copy now has only a title, year is added with an empty value; fields still present keep
    // theirs.
    for (DocumentEnums::Field field : m_shownFields) {
        if (!values.contains(field))
            values.insert(field, QVariant());
    }
    return values;
}

void DocumentConflictResolutionDialog::useClientVersion()
{
    // save() has to come first, because keptValues() reads the document and not the form, and
    // would miss what was just typed.
    m_ui->clientDocumentDetails->save();
    currentDocumentResolved(keptValues(m_clientDocument));
}

void DocumentConflictResolutionDialog::useServerVersion()
{
    m_ui->serverDocumentDetails->save();
    currentDocumentResolved(keptValues(m_serverDocument));
}

void DocumentConflictResolutionDialog::currentDocumentResolved(
        const QHash<DocumentEnums::Field, QVariant> &values)
{
    // Without a resolver or a valid position there is no id to settle, so the call does nothing.
    if (!m_resolver || m_current < 0 || m_current >= m_documentIds.size())
        return;
    DocumentConflictResolver::FieldValues pairs;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        pairs.append({it.key(), it.value()});
    m_resolver->resolveConflict(m_documentIds.at(m_current), pairs);
    // Asked after resolveConflict(), so that settling the last conflict closes the dialog and does
    // not look for another document.
    if (m_resolver->countDocumentsWithConflicts() != 0)
        showNextDocument();
    else
        accept();
}

void DocumentConflictResolutionDialog::useClientVersionForAll()
{
    if (m_resolver) {
        // The ids come from the resolver and not from m_documentIds, so documents the user skipped
        // are included. The values are the stored local ones; text typed into the forms is not
        // read.
        for (int id : m_resolver->documentsWithConflicts()) {
            const DocumentConflictResolver::ConflictData data = m_resolver->fetchConflictData(id);
            DocumentConflictResolver::FieldValues pairs;
            for (auto it = data.currentFields.cbegin(); it != data.currentFields.cend(); ++it)
                pairs.append({it.key(), it.value()});
            m_resolver->resolveConflict(id, pairs);
        }
    }
    accept();
}

void DocumentConflictResolutionDialog::useServerVersionForAll()
{
    if (m_resolver) {
        // The clashing values are enough here, since they are the fields in which
        // setCurrentDocument() lets the server copy differ from the local one.
        for (int id : m_resolver->documentsWithConflicts())
            m_resolver->resolveConflict(id, m_resolver->fetchConflictData(id).clashingValues);
    }
    accept();
}

void DocumentConflictResolutionDialog::reject()
{
    // QDialog turns Escape into reject(). Going through close() leads to closeEvent(), which asks
    // the question. QDialog's own closeEvent() calls reject(), so the override below must not
    // forward to it, or the two would call each other.
    close();
}

void DocumentConflictResolutionDialog::closeEvent(QCloseEvent *event)
{
    // No resolver counts as nothing left, so the dialog then closes without a question.
    const int remaining = m_resolver ? m_resolver->countDocumentsWithConflicts() : 0;
    if (remaining == 0) {
        event->accept();
        return;
    }
    QMessageBox box;
    box.setText(tr("Closing the conflicts dialog will automatically keep<br/>the local versions of "
                   "your %1 remaining unresolved files.")
                        .arg(remaining));
    box.setInformativeText(QStringLiteral("Do you want to continue?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() == QMessageBox::Yes) {
        // This settles the open conflicts and calls accept(), so the dialog is already finished
        // when the event is accepted. Answering No ignores the event, and the dialog stays open on
        // the same document.
        useClientVersionForAll();
        event->accept();
    } else {
        event->ignore();
    }
}

#include "moc_DocumentConflictResolutionDialog.cpp"
