#pragma once

#include <QLabel>

// A rich-text label whose links show no underline until the mouse is over
// one; then the link is underlined and the cursor becomes a hand.
class LabelLinkNoUnderlined : public QLabel
{
    Q_OBJECT

public:
    explicit LabelLinkNoUnderlined(QWidget *parent = nullptr);

    // Hides QLabel::setText, which is not virtual.
    void setText(const QString &text);
    QString text() const { return m_text; }

protected:
    void leaveEvent(QEvent *event) override;

private slots:
    void underlineLinks();

private:
    QString m_text;
    bool m_underlined = false;
};
