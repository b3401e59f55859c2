#include "ui/onboarding/PluginInstalledDialog.h"

#include <QPushButton>

#include "ui/onboarding/WelcomeAndCitationPluginWidget.h"
#include "ui_PluginInstalledDialog.h"

PluginInstalledDialog::PluginInstalledDialog(QWidget *parent)
    : QDialog(parent)
    , m_ui(new Ui_PluginInstalledDialog)
{
    m_ui->setupUi(this);
    m_ui->bottomWidget->setStyleSheet(
            QStringLiteral("background-color:%1;")
                    .arg(m_ui->bottomWidget->palette().color(QPalette::Window).name()));
    connect(m_ui->pushButton, &QPushButton::clicked, this, &QObject::deleteLater,
            Qt::QueuedConnection);
}

PluginInstalledDialog::~PluginInstalledDialog()
{
    delete m_ui;
}

void PluginInstalledDialog::setupDialog(WordProcessorPluginInstaller::WordProcessorsSuites suite)
{
    auto *card = new WordPluginWidget(WelcomeAndCitationPluginWidget::getStateButtonStyle(true),
                                      WelcomeAndCitationPluginWidget::getStateButtonStyle(false),
                                      nullptr, this);
    if (suite == WordProcessorPluginInstaller::MSOffice)
        m_states = WordPluginWidget::WordFound | WordPluginWidget::WordPluginInstalled;
    else
        m_states
                = WordPluginWidget::LibreOfficeFound | WordPluginWidget::LibreOfficePluginInstalled;
    card->setupWidget(m_states);
    m_ui->topWidgetLayout->insertWidget(0, card);
}

#include "moc_PluginInstalledDialog.cpp"
