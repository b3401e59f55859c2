#pragma once

#include <QPointer>

#include "libCorvanta/MacFullScreenHelper.h"
#include "ui/mainWindow/MainWindow.h"

class PushStatusbarButton;

// The main window of the macOS look, made by the macOS widget factory: flat
// library panes, a status bar button for the details pane, and full screen
// through the full-screen helper.
class MainWindow_mac : public MainWindow
{
    Q_OBJECT

public:
    explicit MainWindow_mac(const WidgetFactory *factory, QWidget *parent = nullptr);
    ~MainWindow_mac() override;

    QRect defaultGeometry() const override;
    void setFullScreen(bool fullScreen) override;
    void setWindowFullScreenState(bool fullScreen) override;
    void setViewMode(MainWindow::ViewMode mode) override;
    PushStatusbarButton *showHidePaneButton() const { return m_showHidePaneButton; }
    MacFullScreenHelper *fullScreenHelper() const { return m_fullScreenHelper; }

protected:
    void showEvent(QShowEvent *event) override;

protected slots:
    void updateShowHidePane() override;

private:
    PushStatusbarButton *m_showHidePaneButton = nullptr;
    QPointer<MacFullScreenHelper> m_fullScreenHelper;
};
