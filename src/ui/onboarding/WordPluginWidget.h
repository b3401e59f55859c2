/*
 * Declares a card that is driven by a set of flags: the owner passes in what was found and
 * installed, and the card answers with a signal when the user asks for an installation. The flags
 * choose the texts and images as well as the signal, so both follow from one stored value.
 */
#pragma once

#include <QFlags>
#include <QString>
#include <QWidget>

#include "wordPluginInstaller/WordProcessorPluginInstaller.h"

class EventLog;
class Ui_WordPluginWidget;

// The card of one word processor's citation plug-in on the welcome and
// plug-in installed dialogs: installed, or not installed with a button that
// asks for the installation.
class WordPluginWidget : public QWidget
{
    Q_OBJECT

public:
    // Each value is a bit of its own so that they combine: 5 means both word processors found and
    // neither plug-in installed.
    enum CitationPluginStateEnum {
        WordFound = 1,
        WordPluginInstalled = 2,
        LibreOfficeFound = 4,
        LibreOfficePluginInstalled = 8,
    };
    Q_DECLARE_FLAGS(CitationPluginStates, CitationPluginStateEnum)

    // The texts and images of one card.
    struct PluginParams
    {
        // Untranslated literals and resource paths; the struct owns nothing.
        const char *title;
        const char *state;
        const char *logo;
        const char *description;
        const char *image;
    };
    static const PluginParams wordParams;
    static const PluginParams wordNotInstallParams;
    static const PluginParams writerOfficeParams;
    static const PluginParams writerOfficeNotInstallParams;
    static const PluginParams &pluginParamsForPluginState(CitationPluginStates states);

    WordPluginWidget(const QString &installedStyle, const QString &notInstalledStyle,
                     EventLog *eventLog, QWidget *parent = nullptr);
    ~WordPluginWidget() override;

    void setupWidget(CitationPluginStates states);
    void setupInstallButton();
    CitationPluginStates pluginStates() const { return m_states; }

public slots:
    void onPluginInstalled(WordProcessorPluginInstaller::WordProcessorsSuites suite);
    void trackButtonClick();

signals:
    void wordPlugin();
    void libreOfficePlugin();

private:
    Ui_WordPluginWidget *m_ui;
    QString m_installedStyle;
    QString m_notInstalledStyle;
    CitationPluginStates m_states;
    EventLog *m_eventLog;
};

// Without these operators, joining two enum values with | would give a plain int, which does not
// convert to CitationPluginStates.
Q_DECLARE_OPERATORS_FOR_FLAGS(WordPluginWidget::CitationPluginStates)
