#pragma once

#include <QDialog>
#include <QStringList>

class Organizer;
class Ui_OrganizerTidyDialog;

// Tidies the organiser folder: finds the files no document uses, moves them
// into the archive folder and deletes that folder, each on request. The
// search and the archiving run as organiser jobs.
class OrganizerTidyDialog : public QDialog
{
    Q_OBJECT

public:
    OrganizerTidyDialog(Organizer *organizer, QWidget *parent = nullptr);
    ~OrganizerTidyDialog() override;

    void scan();
    void setUnusedFiles(const QStringList &files);
    void checkForEmptyArchive();

public slots:
    void scanComplete(const QStringList &files);
    void archiveUnusedFiles();
    void archiveJobComplete();
    void deleteArchivedFiles();

private:
    void growToFitText();

    Organizer *m_organizer;
    Ui_OrganizerTidyDialog *m_ui;
    QStringList m_unusedFiles;
    int m_pendingArchiveJobs = 0;
};
