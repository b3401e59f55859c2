#pragma once

#include <QString>
#include <QWidget>

#include "ui/onboarding/WordPluginWidget.h"

class DocImportWidget;
class EventLog;
class QFrame;
class Ui_WelcomeAndCitationPluginWidget;

// The welcome panel: the import card, the citation plug-in card of the word
// processor found (none when there is none) and the way to the help guides.
class WelcomeAndCitationPluginWidget : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeAndCitationPluginWidget(EventLog *eventLog, QWidget *parent = nullptr);
    ~WelcomeAndCitationPluginWidget() override;

    void setupWidget(WordPluginWidget::CitationPluginStates states);
    // Registers the cards' images; the forms use them when they are set up.
    static void initImages();
    static QString getStateButtonStyle(bool installed);
    static QString blueButtonStyle();
    static QString whiteButtonStyle();
    // Logo buttons show nothing when pressed.
    static QString logoButtonStyle();
    QFrame *getGreyVerticalLine();

    // Records the click of the sender as a user interaction at the location;
    // nothing without a sender or a log.
    static void recordClick(EventLog *log, const char *location, QObject *sender);
    static void recordInteraction(EventLog *log, const char *location, const QString &action);

public slots:
    void onPluginInstalled(WordProcessorPluginInstaller::WordProcessorsSuites suite);
    void openHelpGuides();
    void trackButtonClick();

signals:
    void wordPlugin();
    void libreOfficePlugin();
    void importFiles(QString defaultFilter, QString referrer);

private:
    Ui_WelcomeAndCitationPluginWidget *m_ui;
    DocImportWidget *m_importWidget = nullptr;
    WordPluginWidget *m_pluginWidget = nullptr;
    EventLog *m_eventLog;
};
