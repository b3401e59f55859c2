#pragma once

#include <QHash>
#include <QPair>
#include <QWidget>

class QPushButton;

// The panel that shows one selectable widget (the filter pane) at a time, each
// with its toggle button; the choice persists across runs.
class WidgetSelectorBar : public QWidget
{
    Q_OBJECT

public:
    enum VisibleWidget { NoWidget = 1, FilterWidget = 2 };
    Q_ENUM(VisibleWidget)

    explicit WidgetSelectorBar(QWidget *parent = nullptr);
    ~WidgetSelectorBar() override;

    void setWidget(VisibleWidget key, QWidget *widget);
    void setButton(VisibleWidget key, QPushButton *button);
    void setVisibleWidget(VisibleWidget key);
    VisibleWidget visibleWidget() const { return m_visibleWidget; }
    void updateVisibility();
    void loadSettings();
    void saveSettings() const;

public slots:
    void buttonActivated(QPushButton *button);

signals:
    void visibilityChange(bool isVisible);

private:
    using WidgetButton = QPair<QWidget *, QPushButton *>;

    VisibleWidget m_visibleWidget = NoWidget;
    QHash<int, WidgetButton> m_widgets;
};
