#pragma once

#include <QLineEdit>

// A line edit that shows a grey hint while it is empty, enabled and not
// focused.
class LineEditWithHint : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEditWithHint(QWidget *parent = nullptr);

    // Shown at the next repaint.
    void setHint(const QString &hint);
    QString hint() const { return m_hint; }
    // Where the hint starts, for line edits that draw something at their left.
    void setLeftTextEdge(int leftTextEdge);
    int leftTextEdge() const { return m_leftTextEdge; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
    int m_leftTextEdge = 0;
};
