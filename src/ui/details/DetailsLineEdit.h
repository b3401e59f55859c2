#pragma once

#include <QColor>
#include <QLineEdit>

// The frameless one-line field of the details pane: it reads like a label
// until the mouse is over it (a light rounded background) or it has focus
// (a thin rounded outline), and shows a grey hint while empty.
class DetailsLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DetailsLineEdit(QWidget *parent = nullptr);
    ~DetailsLineEdit() override;

    // Drawn at the next repaint.
    void setGreyText(const QString &text);
    QString greyText() const { return m_greyText; }
    // Hides QLineEdit::setText to remember the text as saved.
    void setText(const QString &text);
    bool hasUnsavedChanges() const;
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // 0: an outline while focused; 1: the hover background while focused.
    virtual int focusMode() const;
    virtual bool showGreyTextWhenFocused() const;
    virtual QColor hoverColor() const;

private:
    bool m_hovered = false;
    QString m_greyText;
    QString m_savedText;
};
