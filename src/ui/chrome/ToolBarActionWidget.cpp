/*
 * Places one action or a group of actions in a tool bar as buttons with captions. Both
 * constructors build a button for each action and connect the action's change signal to one slot,
 * which finds the sender and updates the widgets at the same index. The action and button lists
 * therefore have to keep the same order. addToToolBar has to follow construction before the slot
 * as a whole can be shown or hidden with its actions.
 */
#include "ui/chrome/ToolBarActionWidget.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

static QVBoxLayout *toolBarActionColumn()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

ToolBarActionWidget::ToolBarActionWidget(QToolBar *toolBar, QAction *action)
    : QWidget(toolBar)
    , m_toolBar(toolBar)
{
    m_actions.append(action);
    connect(action, &QAction::changed, this, &ToolBarActionWidget::actionChanged);
    QWidget *button = makeWidgetForAction(action, QString());
    m_widgets.append(button);
    QLabel *caption = makeTextLabelForAction(action->iconText());
    m_labels.append(caption);

    QVBoxLayout *layout = toolBarActionColumn();
    setLayout(layout);
    layout->addWidget(button, 0, Qt::AlignCenter);
    layout->addWidget(caption);
}

ToolBarActionWidget::ToolBarActionWidget(QToolBar *toolBar, const QVector<QAction *> &actions,
                                         const QString &title)
    : QWidget(toolBar)
    , m_toolBar(toolBar)
{
    m_actions = actions;

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *titled = nullptr;
    // With a title, the row of buttons sits above one caption; without one, the row is the whole
    // layout and holds a column per action.
    if (!title.isEmpty()) {
        titled = toolBarActionColumn();
        setLayout(titled);
        titled->addLayout(row);
    } else {
        setLayout(row);
    }

    for (int i = 0; i < actions.size(); ++i) {
        QAction *action = actions.at(i);
        connect(action, &QAction::changed, this, &ToolBarActionWidget::actionChanged);
        // Three actions are named left, middle and right; a group of one gets the left name, since
        // the first test wins.
        const QString name = i == 0       ? QStringLiteral("leftMostButton")
                : i == actions.size() - 1 ? QStringLiteral("rightMostButton")
                                          : QStringLiteral("middleButton");
        QWidget *button = makeWidgetForAction(action, name);
        m_widgets.append(button);
        if (titled) {
            row->addWidget(button, 0, Qt::AlignCenter);
        } else {
            QLabel *caption = makeTextLabelForAction(action->iconText());
            m_labels.append(caption);
            QVBoxLayout *column = toolBarActionColumn();
            column->addWidget(button, 0, Qt::AlignCenter);
            column->addWidget(caption);
            row->addLayout(column);
        }
    }
    if (titled) {
        QLabel *caption = makeTextLabelForAction(title);
        m_labels.append(caption);
        titled->addWidget(caption);
    }
    setTextVisible(true);
}

QAction *ToolBarActionWidget::addToToolBar()
{
    // A tool bar shows and hides an added widget through the action returned here, so it is kept
    // for actionChanged.
    m_toolBarAction = m_toolBar->addWidget(this);
    return m_toolBarAction;
}

void ToolBarActionWidget::setTextVisible(bool visible)
{
    m_textVisible = visible;
    for (QLabel *label : qAsConst(m_labels))
        label->setVisible(visible);
}

bool ToolBarActionWidget::containsAction(QAction *action) const
{
    return m_actions.contains(action);
}

void ToolBarActionWidget::actionChanged()
{
    // A direct call has no sender, so no button changes and just the slot's own visibility is
    // worked out again.
    auto *changed = qobject_cast<QAction *>(sender());
    bool allVisible = true;
    for (int i = 0; i < m_actions.size(); ++i) {
        QAction *action = m_actions.at(i);
        // Tested before the skip below, because the slot's visibility depends on all the actions
        // and not just the changed one.
        allVisible = allVisible && action->isVisible();
        if (action != changed)
            continue;
        QWidget *widget = m_widgets.value(i);
        if (widget) {
            widget->setEnabled(action->isEnabled());
            widget->setVisible(action->isVisible());
        }
        // A titled group has a single label for all its actions, so it must not follow one of
        // them; three untitled actions have three labels, matched by index.
        if (m_labels.size() >= 2 && i < m_labels.size()) {
            m_labels.at(i)->setEnabled(action->isEnabled());
            m_labels.at(i)->setVisible(m_textVisible && action->isVisible());
        }
    }
    // Still null until addToToolBar has run.
    if (m_toolBarAction)
        m_toolBarAction->setVisible(allVisible);
    update();
}

QGraphicsEffect *ToolBarActionWidget::makeTextEffect()
{
    auto *effect = new QGraphicsDropShadowEffect(this);
    effect->setOffset(0, 1);
    // An alpha of 127 out of 255 makes the white shadow about half opaque.
    effect->setColor(QColor(255, 255, 255, 127));
    return effect;
}

QWidget *ToolBarActionWidget::makeWidgetForAction(QAction *action, const QString &objectName)
{
    // A widget action brings its own widget, which has to be set beforehand and is moved under
    // this slot; other actions get a new tool button.
    if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
        QWidget *widget = widgetAction->defaultWidget();
        widget->setParent(this);
        return widget;
    }
    auto *button = new QToolButton(this);
    button->setProperty("toolbarControl", true);
    button->setIcon(action->icon());
    // The default action makes a click trigger the action and keeps the button's icon and text in
    // step with it.
    button->setDefaultAction(action);
    if (!objectName.isEmpty())
        button->setObjectName(objectName);
    return button;
}

QLabel *ToolBarActionWidget::makeTextLabelForAction(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setAlignment(Qt::AlignHCenter);
    // A widget keeps an effect to itself: each caption has its own shadow.
    label->setGraphicsEffect(makeTextEffect());
    return label;
}

#include "moc_ToolBarActionWidget.cpp"
