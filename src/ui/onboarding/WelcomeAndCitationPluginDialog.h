#pragma once

#include <QDialog>
#include <QString>

#include "ui/onboarding/WordPluginWidget.h"

class EventLog;
class QCloseEvent;
class Ui_WelcomeAndCitationPluginDialog;
class WelcomeAndCitationPluginWidget;

// The welcome after a sign-in: offers to import documents and to install the
// citation plug-in of the word processor found, until the user asks not to
// see it again.
class WelcomeAndCitationPluginDialog : public QDialog
{
    Q_OBJECT

public:
    // Both the feature and the user's wish to see it again are on.
    static bool showingDialogNeeded();

    WelcomeAndCitationPluginDialog(bool wordFound, bool libreOfficeFound, bool wordPluginInstalled,
                                   bool libreOfficePluginInstalled, EventLog *eventLog,
                                   QWidget *parent = nullptr);
    ~WelcomeAndCitationPluginDialog() override;

    WordPluginWidget::CitationPluginStates getPluginStates() const { return m_states; }

public slots:
    void onPluginInstalled(WordProcessorPluginInstaller::WordProcessorsSuites suite);
    void showAgainValueChanged(bool dontShow);
    void trackButtonClick();

signals:
    void wordPlugin();
    void libreOfficePlugin();
    void importFiles(QString defaultFilter, QString referrer);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui_WelcomeAndCitationPluginDialog *m_ui;
    WordPluginWidget::CitationPluginStates m_states;
    WelcomeAndCitationPluginWidget *m_panel = nullptr;
    EventLog *m_eventLog;
    // Set while the Close button closes the dialog: its click is recorded
    // by itself.
    bool m_closingByButton = false;
};
