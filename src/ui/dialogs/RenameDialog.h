#pragma once

#include <QDialog>
#include <QList>

#include "data/Document.h"

class Organizer;
class OrganizerForm;
class Ui_RenameDialogClass;

// Renames the attached files of the chosen documents by a pattern built in
// the naming scheme editor; OK stores the pattern and starts the renaming.
class RenameDialog : public QDialog
{
    Q_OBJECT

public:
    RenameDialog(Organizer *organizer, const QList<Document::Pointer> &documents,
                 QWidget *parent = nullptr);
    ~RenameDialog() override;

    OrganizerForm *renameForm() const;

private:
    Ui_RenameDialogClass *m_ui;
};
