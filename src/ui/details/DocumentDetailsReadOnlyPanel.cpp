/*
 * Builds the panel from its form, with the icon resource registered beforehand, and puts the given
 * reason into its label.
 */
#include "ui/details/DocumentDetailsReadOnlyPanel.h"

#include "ui_DocumentDetailsReadOnlyPanel.h"

void initDetailsPanelIconResources();

// Outside any namespace: the resource's registration function is global.
// Shared with the review panel.
void initDetailsPanelIconResources()
{
    // The initialiser of a static local runs once, so panels created later skip the registration.
    static const bool registered = [] {
        Q_INIT_RESOURCE(detailsPanelIcons);
        return true;
    }();
    Q_UNUSED(registered)
}

DocumentDetailsReadOnlyPanel::DocumentDetailsReadOnlyPanel(QWidget *parent)
    : NotificationPanel(parent)
    , m_ui(new Ui::DocumentDetailsReadOnlyPanel)
{
    initDetailsPanelIconResources();
    m_ui->setupUi(this);
}

void DocumentDetailsReadOnlyPanel::setReason(const QString &reason)
{
    m_ui->readOnlyReason->setText(reason);
}

DocumentDetailsReadOnlyPanel::~DocumentDetailsReadOnlyPanel()
{
    delete m_ui;
}

#include "moc_DocumentDetailsReadOnlyPanel.cpp"
