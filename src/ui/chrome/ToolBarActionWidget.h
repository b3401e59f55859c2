#pragma once

#include <QVector>
#include <QWidget>

class QAction;
class QGraphicsEffect;
class QLabel;
class QToolBar;

// One slot of the main tool bar: an action, or a group of actions drawn as
// one segmented control, with a caption under each button or one title under
// the group. Buttons and captions follow their actions' enabled and visible
// flags; a slot disappears while any of its actions is hidden.
class ToolBarActionWidget : public QWidget
{
    Q_OBJECT

public:
    ToolBarActionWidget(QToolBar *toolBar, QAction *action);
    ToolBarActionWidget(QToolBar *toolBar, const QVector<QAction *> &actions, const QString &title);

    QAction *addToToolBar();
    void setTextVisible(bool visible);
    bool isTextVisible() const { return m_textVisible; }
    bool containsAction(QAction *action) const;
    QVector<QWidget *> buttonWidgets() const { return m_widgets; }
    QVector<QLabel *> captions() const { return m_labels; }

public slots:
    void actionChanged();

private:
    // The light line under a caption on the shaded bar.
    QGraphicsEffect *makeTextEffect();
    QWidget *makeWidgetForAction(QAction *action, const QString &objectName);
    QLabel *makeTextLabelForAction(const QString &text);

    QVector<QAction *> m_actions;
    QVector<QWidget *> m_widgets;
    QVector<QLabel *> m_labels;
    bool m_textVisible = true;
    QAction *m_toolBarAction = nullptr;
    QToolBar *m_toolBar;
};
