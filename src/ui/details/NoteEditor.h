#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVector>
#include <QWidget>

class ColorMenuSelector;
class QPushButton;
namespace Ui {
class NoteEditor;
}

// Shows and edits one sticky note: a coloured bar with a colour mark and a
// trash button, an author line and the note's plain text. It holds no
// annotation; its owner fills it and listens to edited() and deleteThisNote().
class NoteEditor : public QWidget
{
    Q_OBJECT

public:
    enum Option { FullHeight = 0x01, GrowWithText = 0x04, ReadOnly = 0x08, Embedded = 0x10 };
    Q_DECLARE_FLAGS(Options, Option)

    // Set once at start-up.
    static QColor DEFAULT_NOTE_COL;
    static QColor BORDER_MOVING_COL;
    static QColor BORDER_EMBEDDED_COL;

    explicit NoteEditor(Options options = Options(), QWidget *parent = nullptr);
    ~NoteEditor() override;

    // Fills the editor with the note's text; counts as the saved text.
    void setNote(const QString &text);
    QString note() const;

    // Fills the editor with the note's stored colour, painted as displayColor
    // when that is valid. Filling saves nothing: only a colour the user picks
    // counts as an edit. edited() always carries the stored colour.
    void setNoteColor(const QColor &color, const QColor &displayColor = QColor());
    QColor noteColor() const { return m_color; }
    QColor displayColor() const;

    void setAuthor(const QString &author);
    QString author() const;
    void setModifiedTime(const QDateTime &time);
    QDateTime modifiedTime() const { return m_modifiedTime; }
    void setUuid(const QString &uuid) { m_uuid = uuid; }
    QString uuid() const { return m_uuid; }
    void setProfilePhoto(const QPixmap &photo);
    QPixmap profilePhoto() const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_options.testFlag(ReadOnly); }
    void setOption(Option option, bool on) { m_options.setFlag(option, on); }
    bool optionIsOn(Option option) const { return m_options.testFlag(option); }

    QDateTime contentChangeTimeUTC() const { return m_contentChangeTimeUTC; }
    int heightForCurrentContent() const { return m_contentHeight; }
    bool isColorMenuVisible() const { return m_colorMenuVisible; }

    void moveAdjustToFit(const QSize &area);
    void setDeleteConfirmationVisible(bool visible);
    void resizeToContent(int textHeight);
    int noteTextHeight() const;

    QSize sizeHint() const override;

public slots:
    void save();

signals:
    void edited(const QString &note, const QString &uuid, const QColor &color);
    void textChanged(const QString &text, int cursor);
    void textChanged(const QString &text, const QString &uuid);
    void colorBarClicked();
    void deleteThisNote();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void colorChanged(const QColor &color);
    void contentChanged();
    void bringCursorIntoView();
    void showDeleteConfirmation();
    void deleteCanceled();
    void deleteConfirmed();

private:
    struct ManualDrawButton
    {
        QPushButton *m_button = nullptr;
        QImage m_image;
    };

    bool coloredAnnotationsEnabled() const;
    void moveInside(const QSize &area);
    void resizeToCurrentText();

    Ui::NoteEditor *m_ui;
    QDateTime m_modifiedTime;
    QDateTime m_contentChangeTimeUTC;
    QString m_uuid;
    QString m_savedNote;
    QString m_placeholder;
    QColor m_color;
    QColor m_displayColor;
    QColor m_savedColor;
    Options m_options;
    bool m_dragging = false;
    QPoint m_pressPos;
    int m_contentHeight = 0;
    bool m_pendingResize = false;
    QVector<QWidget *> m_barWidgets;
    QList<ManualDrawButton> m_manualDrawButtons;
    ColorMenuSelector *m_colorMenu = nullptr;
    bool m_colorMenuVisible = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NoteEditor::Options)
