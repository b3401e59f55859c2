#pragma once

#include <QLabel>

// A label that keeps its full text and shows it elided on the right to its
// current width, again after every resize. text() gives the elided text.
class LabelWithElide : public QLabel
{
    Q_OBJECT

public:
    explicit LabelWithElide(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // Shows the text unelided until the first setText() or resize.
    explicit LabelWithElide(const QString &text, QWidget *parent = nullptr,
                            Qt::WindowFlags flags = Qt::WindowFlags());

    // Hides QLabel::setText, which is not virtual.
    void setText(const QString &text);
    QString elidedText(const QString &text) const;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_fullText;
};
