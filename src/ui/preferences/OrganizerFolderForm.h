#pragma once

#include <QString>
#include <QWidget>

class Organizer;
class Ui_OrganizerFolderFormClass;

// The folder row of the organiser page: the organiser folder, a chooser for
// it, the tidy button and a link that opens the folder. Loaded and saved by
// the page that holds it.
class OrganizerFolderForm : public QWidget
{
    Q_OBJECT

public:
    explicit OrganizerFolderForm(QWidget *parent = nullptr);
    ~OrganizerFolderForm() override;

    // The folder as typed, with "/" separators and cleaned.
    QString currentPath() const;
    void updateOpenFolderLink();
    bool isChanged() const;
    void setChanged(bool changed);

public slots:
    void loadSettings(Organizer *organizer);
    void saveSettings(Organizer *organizer);
    void normalisePath();
    void selectFolder();
    void markAsChanged();
    void openFolder();

signals:
    void folderUpdated(const QString &location);
    void formChanged();
    void tidyButtonClicked();

protected:
    bool event(QEvent *event) override;

private:
    Ui_OrganizerFolderFormClass *m_ui;
    bool m_organizerEnabled = false;
    bool m_changed = false;
};
