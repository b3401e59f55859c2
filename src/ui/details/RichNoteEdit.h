#pragma once

#include <QFutureWatcher>
#include <QSharedPointer>
#include <QWidget>

class QAction;
class QLabel;
class SafeTextDocument;
namespace Ui {
class RichNoteEdit;
}

// The general note's editor: a text edit with bold, italic and underline,
// read and written as note markup. It holds what the note field stores: a
// paste, drop or keystroke past that is refused whole, with a line saying
// why above the text; rich text comes in as the note keeps it, with a line
// saying what changed.
class RichNoteEdit : public QWidget
{
    Q_OBJECT

public:
    explicit RichNoteEdit(QWidget *parent = nullptr);
    ~RichNoteEdit() override;

    // Legacy markup and plain text are converted on the way in. A long note
    // only Qt's HTML parser reads (tens of milliseconds per 10,000 elements)
    // is converted on a worker thread and shown when it is done; until then
    // the text is empty and read-only, noteMarkup() gives the converted
    // note, and the showing is no change of the user's (no textChanged).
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
    // The line above the text telling the user what was not taken, until
    // the next note is set; empty while none shows.
    void showNotice(const QString &text);
    QString notice() const;
    // Says that the note is longer than the note field holds, and what of
    // it is kept.
    void showOverLengthNotice();

signals:
    void textChanged();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private slots:
    void toggleBold();
    void toggleItalics();
    void toggleUnderline();
    void updateFormattingActions();
    void explainRefusal(int insertion, int length);
    // Says what of a paste or drop was changed to what the note keeps.
    void explainFlattening(int insertion, int flattened);

private:
    class Conversion;

    // Markup shorter than this is converted in place even where it takes
    // the parser: a few milliseconds at most.
    static const int ConversionInPlaceLength = 8 * 1024;

    // The hint, while the note is empty and the text has no focus.
    void paintGreyText();
    // Shows the stored markup as the note last set.
    void showNote(const QString &stored);
    void showConvertedNote();
    // Drops a conversion under way: its result is never shown.
    void dropConversion();
    void updateReadOnly();

    Ui::RichNoteEdit *m_ui;
    SafeTextDocument *m_document;
    QString m_greyText;
    QString m_savedMarkup;
    bool m_readOnly = false;
    // The note set last, while a worker converts it.
    QSharedPointer<Conversion> m_conversion;
    QFutureWatcher<QString> *m_conversionWatcher;
    QAction *m_boldAction;
    QAction *m_italicAction;
    QAction *m_underlineAction;
    QLabel *m_notice;
};
