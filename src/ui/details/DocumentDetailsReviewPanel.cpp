/*
 * Shows the review notice and passes its button clicks on as signals; the search itself is run by
 * whoever receives them. That receiver reports back through searchStarted and then searchSucceeded
 * or searchFailed, which drive the lookup indicator and the button.
 */
#include "ui/details/DocumentDetailsReviewPanel.h"

#include "ui/details/LookupWidget.h"

#include "ui_DocumentDetailsReviewPanel.h"

// Registers the panel icons; defined beside the read-only panel.
void initDetailsPanelIconResources();

DocumentDetailsReviewPanel::DocumentDetailsReviewPanel(QWidget *parent)
    : NotificationPanel(parent)
    , m_ui(new Ui::DocumentDetailsReviewPanel)
{
    // Comes before setupUi, so that the icons are registered when the form is built.
    initDetailsPanelIconResources();
    m_ui->setupUi(this);
    m_ui->detailsLabel->setWordWrap(true);
    m_ui->searchLookupWidget->setShowTextLabel(false);
    connect(m_ui->confirmButton, &QPushButton::clicked, this,
            &DocumentDetailsReviewPanel::confirmDocumentClicked);
    connect(m_ui->searchButton, &QPushButton::clicked, this,
            &DocumentDetailsReviewPanel::searchByTitleClicked);
}

DocumentDetailsReviewPanel::~DocumentDetailsReviewPanel()
{
    delete m_ui;
}

// When off, the button stays in view but greyed, and the text no longer offers a search.
void DocumentDetailsReviewPanel::setSearchByMetadataEnabled(bool enabled)
{
    if (enabled) {
        // The catalog's name is not translated.
        m_ui->detailsLabel->setText(
                tr("These details need reviewing. You can mark them as correct, or search %1.")
                        .arg(QStringLiteral("the Corvanta catalog")));
    } else {
        m_ui->detailsLabel->setText(tr("These details need reviewing."));
    }
    m_ui->searchButton->setText(tr("Search"));
    m_ui->searchButton->setEnabled(enabled);
}

// Only the controls go; the notice text stays, so a reader still learns that the details need
// reviewing.
void DocumentDetailsReviewPanel::setReadOnly(bool readOnly)
{
    m_ui->searchLookupWidget->setHidden(readOnly);
    m_ui->searchButton->setHidden(readOnly);
    m_ui->confirmButton->setHidden(readOnly);
}

void DocumentDetailsReviewPanel::searchStarted()
{
    m_ui->searchLookupWidget->setState(LookupWidget::Retrieving);
    // No second search can be started from this button until the running one has reported its end.
    m_ui->searchButton->setEnabled(false);
}

void DocumentDetailsReviewPanel::searchSucceeded()
{
    m_ui->searchLookupWidget->setState(LookupWidget::Succeeded);
    m_ui->searchButton->setEnabled(true);
}

void DocumentDetailsReviewPanel::searchFailed()
{
    m_ui->searchLookupWidget->setState(LookupWidget::Failed);
    m_ui->searchButton->setEnabled(true);
}

#include "moc_DocumentDetailsReviewPanel.cpp"
