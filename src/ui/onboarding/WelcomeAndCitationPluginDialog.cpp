#include "ui/onboarding/WelcomeAndCitationPluginDialog.h"

#include <QCloseEvent>
#include <QPushButton>

#include "shared/settings/Settings.h"
#include "ui/onboarding/WelcomeAndCitationPluginWidget.h"
#include "ui_WelcomeAndCitationPluginDialog.h"

bool WelcomeAndCitationPluginDialog::showingDialogNeeded()
{
    Settings *settings = Settings::global();
    return settings->value(Settings::Feature_WelcomeAndCitationPluginDialog).toBool()
            && settings->value(Settings::General_WelcomeAndCitationPluginDialogShowAgain).toBool();
}

WelcomeAndCitationPluginDialog::WelcomeAndCitationPluginDialog(bool wordFound,
                                                               bool libreOfficeFound,
                                                               bool wordPluginInstalled,
                                                               bool libreOfficePluginInstalled,
                                                               EventLog *eventLog, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowCloseButtonHint)
    , m_ui(new Ui_WelcomeAndCitationPluginDialog)
    , m_eventLog(eventLog)
{
    m_ui->setupUi(this);
    setStyleSheet(QStringLiteral("background-color:white;"));
    m_ui->dontShowAgainCheckBox->setChecked(!showingDialogNeeded());

    if (wordFound) {
        m_states |= WordPluginWidget::WordFound;
        if (wordPluginInstalled)
            m_states |= WordPluginWidget::WordPluginInstalled;
    }
    if (libreOfficeFound) {
        m_states |= WordPluginWidget::LibreOfficeFound;
        if (libreOfficePluginInstalled)
            m_states |= WordPluginWidget::LibreOfficePluginInstalled;
    }

    m_panel = new WelcomeAndCitationPluginWidget(m_eventLog, this);
    m_ui->verticalLayout->insertWidget(0, m_panel);
    m_panel->setupWidget(m_states);
    connect(m_panel, &WelcomeAndCitationPluginWidget::wordPlugin, this,
            &WelcomeAndCitationPluginDialog::wordPlugin);
    connect(m_panel, &WelcomeAndCitationPluginWidget::libreOfficePlugin, this,
            &WelcomeAndCitationPluginDialog::libreOfficePlugin);
    connect(m_panel, &WelcomeAndCitationPluginWidget::importFiles, this,
            &WelcomeAndCitationPluginDialog::importFiles);

    if (!m_states) {
        // Only the import card: the column no longer holds the dialog at the
        // panel's full width.
        m_ui->horizontalLayout_2->setSizeConstraint(QLayout::SetDefaultConstraint);
        m_ui->verticalLayout->setSizeConstraint(QLayout::SetDefaultConstraint);
        m_panel->setMinimumWidth(0);
        setMinimumWidth(0);
    }
    m_ui->bottomWidget->setStyleSheet(
            QStringLiteral("background-color:%1;")
                    .arg(m_ui->bottomWidget->palette().color(QPalette::Window).name()));

    connect(m_ui->dontShowAgainCheckBox, &QCheckBox::toggled, this,
            &WelcomeAndCitationPluginDialog::showAgainValueChanged);
    connect(m_ui->closePushButton, &QPushButton::clicked, this, [this] {
        m_closingByButton = true;
        close();
        m_closingByButton = false;
    });
    connect(m_ui->closePushButton, &QPushButton::clicked, this,
            &WelcomeAndCitationPluginDialog::trackButtonClick);
}

WelcomeAndCitationPluginDialog::~WelcomeAndCitationPluginDialog()
{
    delete m_ui;
}

void WelcomeAndCitationPluginDialog::onPluginInstalled(
        WordProcessorPluginInstaller::WordProcessorsSuites suite)
{
    m_panel->onPluginInstalled(suite);
}

void WelcomeAndCitationPluginDialog::showAgainValueChanged(bool dontShow)
{
    Settings::global()->setValue(Settings::General_WelcomeAndCitationPluginDialogShowAgain,
                                 !dontShow);
}

void WelcomeAndCitationPluginDialog::trackButtonClick()
{
    WelcomeAndCitationPluginWidget::recordClick(m_eventLog, metaObject()->className(), sender());
}

void WelcomeAndCitationPluginDialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (!m_closingByButton)
        WelcomeAndCitationPluginWidget::recordInteraction(m_eventLog, metaObject()->className(),
                                                          QStringLiteral("titleBarCloseIcon"));
}

#include "moc_WelcomeAndCitationPluginDialog.cpp"
