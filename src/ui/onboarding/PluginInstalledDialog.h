#pragma once

#include <QDialog>

#include "ui/onboarding/WordPluginWidget.h"

class Ui_PluginInstalledDialog;

// Confirms that a word processor's citation plug-in was installed, with that
// plug-in's card; deletes itself on OK.
class PluginInstalledDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PluginInstalledDialog(QWidget *parent = nullptr);
    ~PluginInstalledDialog() override;

    void setupDialog(WordProcessorPluginInstaller::WordProcessorsSuites suite);
    WordPluginWidget::CitationPluginStates pluginState() const { return m_states; }

private:
    Ui_PluginInstalledDialog *m_ui;
    WordPluginWidget::CitationPluginStates m_states;
};
