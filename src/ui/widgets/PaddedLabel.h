#pragma once

#include <QLabel>

// A label whose size hint grows by a padding on each side; the text is still
// laid out over the whole widget.
class PaddedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PaddedLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit PaddedLabel(const QString &text, QWidget *parent = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    void setPadding(int left, int right, int top, int bottom);
    void setHorizontalPadding(int padding);
    void setVerticalPadding(int padding);

    QSize sizeHint() const override;

private:
    int m_leftPadding = 0;
    int m_rightPadding = 0;
    int m_topPadding = 0;
    int m_bottomPadding = 0;
};
