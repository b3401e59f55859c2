#include "ui/widgets/ComboHeaderView.h"

#include <QComboBox>
#include <QHBoxLayout>

ComboHeaderView::ComboHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(1, 1, 1, 1);
    setStretchLastSection(true);
}

void ComboHeaderView::setComboBox(QComboBox *comboBox)
{
    if (m_comboBox)
        m_layout->removeWidget(m_comboBox);
    m_comboBox = comboBox;
    if (comboBox) {
        comboBox->setParent(this);
        m_layout->addWidget(comboBox);
        comboBox->show();
    }
    updateGeometry();
}

QSize ComboHeaderView::sizeHint() const
{
    if (!m_comboBox)
        return QHeaderView::sizeHint();
    const QMargins margins = m_layout->contentsMargins();
    return m_comboBox->sizeHint()
            + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void ComboHeaderView::paintEvent(QPaintEvent *event)
{
    // Only the combo box shows.
    Q_UNUSED(event)
}

#include "moc_ComboHeaderView.cpp"
