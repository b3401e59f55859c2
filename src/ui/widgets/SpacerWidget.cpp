#include "ui/widgets/SpacerWidget.h"

#include <QHBoxLayout>
#include <QSpacerItem>

SpacerWidget::SpacerWidget(QSizePolicy::Policy policy, QWidget *parent)
    : QWidget(parent)
{
    init(policy);
}

SpacerWidget::SpacerWidget(int width, QSizePolicy::Policy policy, QWidget *parent)
    : QWidget(parent)
    , m_width(width)
{
    init(policy);
}

void SpacerWidget::init(QSizePolicy::Policy policy)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(m_width, 0, policy, QSizePolicy::Minimum));
    setMinimumSize(0, 0);
    setSizePolicy(policy, QSizePolicy::Expanding);
}

#include "moc_SpacerWidget.cpp"
