#pragma once

#include <QList>
#include <QTabBar>

class TabCloseButton;

// The bar above the main window's pages: hidden while only the library tab
// is open or in full screen; tabs close on a middle click, and under the Mac
// look only the closable tab under the mouse shows its close button.
class MainTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit MainTabBar(QWidget *parent = nullptr);

    void setTabClosable(int index, bool closable);
    bool showCloseButtonOnTab(int index) const;
    void setTabButtonsVisible(int index, bool visible, bool collapse);
    void updateVisibility();
    void setFullScreenMode(bool on);

protected:
    bool event(QEvent *event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private slots:
    void closeButtonClicked();

private:
    bool isClosableTab(int index) const;

    QList<bool> m_closable;
    QList<TabCloseButton *> m_closeButtons;
    int m_hoveredTab = -1;
    bool m_fullScreen = false;
};
