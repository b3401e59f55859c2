#pragma once

#include <QWidget>

class QAction;
class SafeTextDocument;
namespace Ui {
class RichNoteEdit;
}

// The general note's editor: a text edit with bold, italic and underline,
// read and written as note markup.
class RichNoteEdit : public QWidget
{
    Q_OBJECT

public:
    explicit RichNoteEdit(QWidget *parent = nullptr);
    ~RichNoteEdit() override;

    // Legacy markup and plain text are converted on the way in.
    void setNoteMarkup(const QString &markup);
    QString noteMarkup() const;
    // The hint painted while the note is empty.
    void setGreyText(const QString &text);
    QString greyText() const { return m_greyText; }
    // Whether the text itself has the focus (not this frame).
    bool hasFocus() const;
    // The tool bar stays enabled.
    void setReadOnly(bool readOnly);
    bool hasUnsavedChanges() const;

signals:
    void textChanged();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private slots:
    void toggleBold();
    void toggleItalics();
    void toggleUnderline();
    void updateFormattingActions();

private:
    // The hint, while the note is empty and the text has no focus.
    void paintGreyText();

    Ui::RichNoteEdit *m_ui;
    SafeTextDocument *m_document;
    QString m_greyText;
    QString m_savedMarkup;
    QAction *m_boldAction;
    QAction *m_italicAction;
    QAction *m_underlineAction;
};
