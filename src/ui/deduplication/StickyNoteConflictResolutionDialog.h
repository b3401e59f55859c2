#pragma once

#include <QDialog>
#include <QStringList>

#include "data/CorvantaWebProfile.h"
#include "localData/Annotation.h"

class NoteEditor;
class QLabel;
class QPushButton;
class StickyNoteConflictResolver;
namespace Ui {
class StickyNoteConflictResolutionDialog;
}

// Walks through the sticky notes that a sync found changed both here and on
// the server, showing both versions side by side; each choice is written into
// the local note and reported to the resolver.
class StickyNoteConflictResolutionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StickyNoteConflictResolutionDialog(QWidget *parent = nullptr);
    ~StickyNoteConflictResolutionDialog() override;

    static void displayNote(NoteEditor *editor, const Annotation::Pointer &annotation);

public slots:
    // Runs the dialog modally; returns at once when there is no conflict.
    void resolve(StickyNoteConflictResolver *resolver);
    // Escape asks, as closing the window does, before the local versions
    // are kept.
    void reject() override;

private slots:
    void showNextAnnotation();
    void showPreviousAnnotation();
    void acceptLocalVersion();
    void acceptRemoteVersion();
    void nextOrFinish();
    void keepAllRemote();
    void keepAllLocal();
    void closeEvent(QCloseEvent *event) override;
    void updateProfileImage(const CorvantaWebProfile::Pointer &profile);

private:
    void showCurrentAnnotation();
    // Writes the chosen side into every note not resolved yet, then accepts.
    void keepRemaining(bool fromCloud);
    QString positionText(const Annotation::Pointer &annotation) const;

    Ui::StickyNoteConflictResolutionDialog *m_ui;
    QStringList m_uuids;
    int m_currentIndex = -1;
    StickyNoteConflictResolver *m_resolver = nullptr;
    QLabel *m_localLabel;
    NoteEditor *m_localEditor;
    QLabel *m_remoteLabel;
    NoteEditor *m_remoteEditor;
    QPushButton *m_keepAllLocalButton;
    QPushButton *m_keepAllRemoteButton;
};
