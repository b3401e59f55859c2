#include "ui/onboarding/WelcomeAndCitationPluginWidget.h"

#include <QFrame>

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "ui/links/LinkHandler.h"
#include "ui/dialogs/HelpAccessWidget.h"
#include "ui/onboarding/DocImportWidget.h"
#include "ui_WelcomeAndCitationPluginWidget.h"

WelcomeAndCitationPluginWidget::WelcomeAndCitationPluginWidget(EventLog *eventLog, QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui_WelcomeAndCitationPluginWidget)
    , m_eventLog(eventLog)
{
    initImages();
    m_ui->setupUi(this);
}

WelcomeAndCitationPluginWidget::~WelcomeAndCitationPluginWidget()
{
    delete m_ui;
}

void WelcomeAndCitationPluginWidget::initImages()
{
    Q_INIT_RESOURCE(welcomeImages);
}

QString WelcomeAndCitationPluginWidget::getStateButtonStyle(bool installed)
{
    return QStringLiteral("QPushButton {")
            + QStringLiteral("background: %1;")
                      .arg(installed ? QStringLiteral("rgb(38, 153, 21)") : QStringLiteral("grey"))
            + QStringLiteral("border: 0px;border-radius: 7px;color: white;font: 9px;}");
}

QString WelcomeAndCitationPluginWidget::blueButtonStyle()
{
    return QStringLiteral("QPushButton {background: rgb(12, 96, 133);border: 1px;border-radius: "
                          "5px;font: 12px;color: white}QPushButton:pressed {background: grey;}");
}

QString WelcomeAndCitationPluginWidget::whiteButtonStyle()
{
    return QStringLiteral("QPushButton {background: white;border: 1px solid rgb(12, 96, "
                          "133);border-radius: 5px;color: rgb(12, 96, 133);}QPushButton:pressed "
                          "{background: grey;}");
}

QString WelcomeAndCitationPluginWidget::logoButtonStyle()
{
    return QStringLiteral("QPushButton:pressed { border: 1px solid white; background: white; "
                          "color: white; opacity: 255; }");
}

QFrame *WelcomeAndCitationPluginWidget::getGreyVerticalLine()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("QFrame { color: rgb(236, 236, 236)}"));
    return line;
}

void WelcomeAndCitationPluginWidget::setupWidget(WordPluginWidget::CitationPluginStates states)
{
    m_importWidget = new DocImportWidget(getStateButtonStyle(true), blueButtonStyle(), this);
    connect(m_importWidget, &DocImportWidget::importFiles, this,
            &WelcomeAndCitationPluginWidget::importFiles);
    m_ui->topHorizontalLayout->insertWidget(0, m_importWidget);
    if (states) {
        m_ui->topHorizontalLayout->insertWidget(1, getGreyVerticalLine());
        m_pluginWidget = new WordPluginWidget(getStateButtonStyle(true), getStateButtonStyle(false),
                                              m_eventLog, this);
        m_ui->topHorizontalLayout->insertWidget(2, m_pluginWidget);
        m_pluginWidget->setupWidget(states);
        connect(m_pluginWidget, &WordPluginWidget::wordPlugin, this,
                &WelcomeAndCitationPluginWidget::wordPlugin);
        connect(m_pluginWidget, &WordPluginWidget::libreOfficePlugin, this,
                &WelcomeAndCitationPluginWidget::libreOfficePlugin);
    } else {
        m_importWidget->adjustMinimumWidth(400);
    }
    m_ui->guidesButton->setStyleSheet(whiteButtonStyle());
    m_ui->guidesButton->setText(tr("Read online help guides"));
    m_ui->guidesLabel->setStyleSheet(QStringLiteral("font: 13px;"));
    m_ui->goodToKnowLabel->setStyleSheet(QStringLiteral("color: grey; font: 13px;"));
    connect(m_ui->guidesButton, &QPushButton::clicked, this,
            &WelcomeAndCitationPluginWidget::openHelpGuides, Qt::QueuedConnection);
    connect(m_ui->guidesButton, &QPushButton::clicked, this,
            &WelcomeAndCitationPluginWidget::trackButtonClick, Qt::QueuedConnection);
}

void WelcomeAndCitationPluginWidget::onPluginInstalled(
        WordProcessorPluginInstaller::WordProcessorsSuites suite)
{
    if (m_pluginWidget)
        m_pluginWidget->onPluginInstalled(suite);
}

void WelcomeAndCitationPluginWidget::openHelpGuides()
{
    LinkHandler::openUrl(HelpAccessWidget::guideUrl(QStringLiteral("/guides")),
                         LinkHandler::HelpMenuAction);
}

void WelcomeAndCitationPluginWidget::trackButtonClick()
{
    recordClick(m_eventLog, metaObject()->className(), sender());
}

void WelcomeAndCitationPluginWidget::recordClick(EventLog *log, const char *location,
                                                 QObject *sender)
{
    if (sender)
        recordInteraction(log, location, sender->objectName());
}

void WelcomeAndCitationPluginWidget::recordInteraction(EventLog *log, const char *location,
                                                       const QString &action)
{
    if (!log)
        return;
    Event event(Event::UserInteraction);
    event.set(Event::Location, QLatin1String(location));
    event.set(Event::Action, action);
    event.set(Event::Method, QStringLiteral("Unverified"));
    log->recordEvent(event);
}

#include "moc_WelcomeAndCitationPluginWidget.cpp"
