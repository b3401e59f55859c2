/*
 * Joins a button, a check box and a label into one control in which the button and the box each
 * hold a checked state. A click on the box toggles the box first, then clicks the button, whose
 * toggled signal sets the box to the same value. Presses and releases on the label are handed to
 * the box and take the same path. Checking the button from code reaches the box through toggled
 * alone.
 */
#include "ui/widgets/CustomLabelCheckBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>

CustomLabelCheckBox::CustomLabelCheckBox(QWidget *parent)
    : QAbstractButton(parent)
    , m_checkBox(new QCheckBox(this))
    , m_label(new QLabel(this))
{
    m_label->setWordWrap(true);
    m_label->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(m_checkBox);
    layout->addWidget(m_label);
    QAbstractButton::setCheckable(true);
    m_checkBox->setCheckable(true);

    // From unchecked, a click turns the box on, click() turns the button on, and toggled(true)
    // finds the box already on, so the round ends there without a second stateChanged.
    connect(m_checkBox, &QCheckBox::clicked, this, &QAbstractButton::click);
    connect(m_checkBox, &QCheckBox::stateChanged, this, &CustomLabelCheckBox::stateChanged);
    connect(this, &QAbstractButton::toggled, m_checkBox, &QCheckBox::setChecked);
    connect(this, &QObject::objectNameChanged, this, &CustomLabelCheckBox::onObjectNameChanged);
    m_label->installEventFilter(this);
}

void CustomLabelCheckBox::setCheckable(bool checkable)
{
    QAbstractButton::setCheckable(checkable);
    m_checkBox->setCheckable(checkable);
}

void CustomLabelCheckBox::setText(const QString &text)
{
    m_label->setText(text);
}

Qt::CheckState CustomLabelCheckBox::checkState() const
{
    return m_checkBox->checkState();
}

bool CustomLabelCheckBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label
        && (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease)) {
        // Sent, not posted: the box sees it as the program's own event.
        QCoreApplication::sendEvent(m_checkBox, event);
    }
    return QAbstractButton::eventFilter(watched, event);
}

void CustomLabelCheckBox::paintEvent(QPaintEvent *event)
{
    // The box and the label draw themselves.
    Q_UNUSED(event)
}

void CustomLabelCheckBox::onObjectNameChanged(const QString &name)
{
    m_checkBox->setObjectName(name + QStringLiteral("_checkbox"));
    m_label->setObjectName(name + QStringLiteral("_label"));
}

#include "moc_CustomLabelCheckBox.cpp"
