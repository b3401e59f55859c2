/*
 * Presents documents in a table where the user picks which to import, with a throbber or a message
 * laid over it when needed. The documents and choices live in the model, to which most of the
 * short methods forward; clicks in the table reach it through queued connections. m_content
 * records which overlay is showing, and switching hides the old one before the new one appears.
 * The overlays belong to the form and are moved into the table only while shown.
 */
#include "ui/lists/SuggestedDocumentsImportWidget.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "data/ImportDocumentsModel.h"
#include "shared/system/DesktopServices.h"
#include "ui/UiUtilities.h"
#include "ui/widgets/WidgetResizeEventFilter.h"
#include "ui/delegates/SuggestedDocumentDelegate.h"
#include "ui/widgets/Throbber.h"
#include "ui_SuggestedDocumentsImportWidget.h"

SuggestedDocumentsImportWidget::SuggestedDocumentsImportWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::SuggestedDocumentsImportWidget)
    , m_model(new ImportDocumentsModel(this))
    , m_delegate(new SuggestedDocumentDelegate(this))
    , m_resizeFilter(new WidgetResizeEventFilter(this))
{
    // The form is set up on an inner widget that fills this one without margins; the style sheet
    // below is set on that inner widget.
    auto *inner = new QWidget(this);
    m_ui->setupUi(inner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);

    SuggestedDocumentsTableView *table = m_ui->documentsTableView;
    table->setModel(m_model);
    table->setItemDelegate(m_delegate);
    // Installed on the table once. Later calls to setChild() only change which overlay it looks
    // after.
    table->installEventFilter(m_resizeFilter);
    QPalette palette = table->palette();
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::BrightText, QColor(83, 124, 190));
    palette.setColor(QPalette::Highlight, QColor(215, 240, 188));
    palette.setColor(QPalette::HighlightedText, QColor(103, 148, 27));
    palette.setColor(QPalette::AlternateBase, QColor(243, 246, 250));
    // Must follow the general Highlight colour: setColor() without a group writes all groups and
    // would overwrite this one.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(51, 153, 255));
    table->setPalette(palette);
    inner->setStyleSheet(QStringLiteral(
            "#documentsTableView { font-family: \"Lucida Grande\", \"Segoe UI\", \"Ubuntu\"; "
            "font-size: 12px; background: white; alternate-background-color: rgb(243, 246, 250); }"
            "#messageLabel { font-size: 11px; color: rgb(200,7,25); background: white; }"
            "#topLabel { font-size: 12px; background: transparent; }"));

    // Both overlays start hidden and appear through changeCentralWidget().
    m_ui->messageLabel->hide();
    m_ui->throbberWidget->hide();

    // Queued: the click's own handling ends before the row changes.
    connect(table, &SuggestedDocumentsTableView::documentSelected, m_model,
            &ImportDocumentsModel::toggleImport, Qt::QueuedConnection);
    connect(table, &SuggestedDocumentsTableView::selectAllDocuments, m_model,
            &ImportDocumentsModel::importAll, Qt::QueuedConnection);
    connect(table, &SuggestedDocumentsTableView::selectNoDocuments, m_model,
            &ImportDocumentsModel::importNone, Qt::QueuedConnection);
    connect(m_ui->topLabel, &QLabel::linkActivated, this,
            [](const QString &link) { DesktopServices::openUrl(QUrl(link)); });
    connect(m_ui->searchLine, &SearchLineEdit::searchTextChanged, this,
            &SuggestedDocumentsImportWidget::searchUpdated);
    // Return reports the line's text directly, so a search can be repeated although the text has
    // not changed.
    connect(m_ui->searchLine, &QLineEdit::returnPressed, this,
            [this] { emit searchUpdated(m_ui->searchLine->text()); });
}

SuggestedDocumentsImportWidget::~SuggestedDocumentsImportWidget()
{
    // The form object is not a QObject and has no parent to free it; the widgets it points to are
    // deleted with their parents.
    delete m_ui;
}

void SuggestedDocumentsImportWidget::setDocuments(const QList<Document::Pointer> &documents)
{
    m_model->setDocuments(documents);
}

void SuggestedDocumentsImportWidget::setTopNDocumentsToImport(int n)
{
    m_model->setTopNDocumentsToImport(n);
}

// Counts the rows listed, whether or not they are chosen for import.
bool SuggestedDocumentsImportWidget::hasDocuments() const
{
    return m_model->rowCount() > 0;
}

QList<int> SuggestedDocumentsImportWidget::documentsToImportIndexes() const
{
    return m_model->documentsToImportIndexes();
}

void SuggestedDocumentsImportWidget::markAsImported()
{
    m_model->markAsImported();
}

QList<int> SuggestedDocumentsImportWidget::selectionHistory() const
{
    return m_model->selectionHistory();
}

// Acts on the model at once, unlike the table's own signals for all and none, which are queued.
void SuggestedDocumentsImportWidget::setAllSelected(bool selected)
{
    if (selected)
        m_model->importAll();
    else
        m_model->importNone();
}

void SuggestedDocumentsImportWidget::setTextFromResource(const QString &text,
                                                         const QString &resource)
{
    m_ui->topLabel->setText(UiUtilities::getLabelHtmlFromResource(text, resource, true));
}

// Fills the placeholder in the text the label holds now, so call it after setTextFromResource().
// Once replaced the placeholder is gone, and a second call with another address changes nothing.
void SuggestedDocumentsImportWidget::setProfileUrl(const QString &url)
{
    m_ui->topLabel->setText(
            m_ui->topLabel->text().replace(QStringLiteral("$link-my-profile$"), url));
}

// Sets the text only; the label becomes visible through changeCentralWidget(MessageContent).
void SuggestedDocumentsImportWidget::setMessage(const QString &text)
{
    UiUtilities::setQLabelRichTextWithStyledLinks(m_ui->messageLabel, text, true, false);
}

QLabel *SuggestedDocumentsImportWidget::messageLabel() const
{
    return m_ui->messageLabel;
}

QWidget *SuggestedDocumentsImportWidget::overlay(CentralWidgetContent content) const
{
    switch (content) {
    case ThrobberContent:
        return m_ui->throbberWidget;
    case MessageContent:
        return m_ui->messageLabel;
    default:
        // Null stands for no overlay, and both callers test for it.
        return nullptr;
    }
}

void SuggestedDocumentsImportWidget::changeCentralWidget(CentralWidgetContent content)
{
    // Asking again for the current content does nothing, so a running throbber is not started a
    // second time.
    if (content == m_content)
        return;
    // Has to run before m_content is assigned: it finds the old overlay through that member and
    // then resets it. Going from throbber to message stops and hides the throbber here first.
    hideCentralWidget();
    QWidget *widget = overlay(content);
    m_content = content;
    if (!widget)
        return;
    widget->setParent(m_ui->documentsTableView);
    // setParent() hides a widget, so it must be shown after the move, not before.
    widget->show();
    m_resizeFilter->setChild(widget);
    if (content == ThrobberContent)
        m_ui->throbberWidget->throbber()->start();
}

void SuggestedDocumentsImportWidget::hideCentralWidget()
{
    if (QWidget *widget = overlay(m_content)) {
        widget->hide();
        // Kept alive by the form's own widget while no overlay is shown.
        widget->setParent(m_ui->documentsTableView->parentWidget());
        widget->hide();
        if (m_content == ThrobberContent)
            m_ui->throbberWidget->throbber()->stop();
    }
    // Done even when no overlay was showing, so the filter never keeps a child that has left the
    // table.
    m_resizeFilter->setChild(nullptr);
    m_content = NoCentralWidget;
}

void SuggestedDocumentsImportWidget::enableSearchLine(const QString &hint)
{
    m_ui->searchLine->setUpdateTimerDelay(200);
    m_ui->searchLine->setHint(hint);
    m_ui->searchLine->show();
}

bool SuggestedDocumentsImportWidget::isSearchLineEnabled() const
{
    // isHidden() tells whether the line itself was hidden. isVisible() would also be false while
    // the surrounding window is not yet shown.
    return !m_ui->searchLine->isHidden();
}

void SuggestedDocumentsImportWidget::setSearchLineQuery(const QString &text)
{
    m_ui->searchLine->setText(text);
}

void SuggestedDocumentsImportWidget::focusSearchLine()
{
    m_ui->searchLine->setFocus();
}

#include "moc_SuggestedDocumentsImportWidget.cpp"
