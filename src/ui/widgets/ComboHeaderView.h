#pragma once

#include <QHeaderView>
#include <QPointer>

class QComboBox;
class QHBoxLayout;

// A horizontal header that shows a combo box in place of its section titles.
class ComboHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit ComboHeaderView(QWidget *parent = nullptr);

    // The previous box leaves the layout but is neither deleted nor re-parented.
    void setComboBox(QComboBox *comboBox);
    QComboBox *comboBox() const { return m_comboBox; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QPointer<QComboBox> m_comboBox;
};
