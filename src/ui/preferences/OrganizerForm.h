#pragma once

#include <QList>
#include <QString>

#include "data/Document.h"
#include "organizer/OrganizerJob.h"
#include "ui/preferences/AbstractPreferencesWidget.h"

class Organizer;
class OrganizerDragWidget;
class Ui_OrganizerFormClass;

// The naming scheme editor: builds a file-name or folder pattern of the
// organiser from field bubbles dragged into a frame, with an example of the
// name it gives.
class OrganizerForm : public AbstractPreferencesWidget
{
    Q_OBJECT

public:
    enum FormType {
        NoForm = -1,
        RenameFilesForm = 0,
        OrganiseFilesForm = 1,
        OrganiseFoldersForm = 2
    };
    Q_ENUM(FormType)

    explicit OrganizerForm(QWidget *parent = nullptr,
                           const QList<Document::Pointer> &documents = {});
    ~OrganizerForm() override;

    void setFormType(FormType type);
    FormType formType() const { return m_formType; }
    void setOrganizer(Organizer *organizer);
    void setDocuments(const QList<Document::Pointer> &documents);

    QString scheme() const;
    // The example as rich text, field values in bold.
    QString schemeExample() const;

    bool isChanged() const override;
    QString label() const override;

    OrganizerJob::Pointer saveAndRunOrganizer(OrganizerJob::OrganizeOperationType operation);

public slots:
    void loadSettings() override;
    bool saveSettings() override;
    OrganizerJob::Pointer renameFiles();
    OrganizerJob::Pointer copyFilesToOrganizer();
    void updateExampleOrganizerLocation(const QString &location);
    void updateExample();
    void emitSeparatorChanged(int newIndex);

signals:
    void separatorChanged(const QString &newSeparator);
    void schemeIsValid(bool schemeValid);

private:
    QString currentSeparator() const;
    OrganizerDragWidget *bubbleFor(const QString &key) const;

    Ui_OrganizerFormClass *m_ui;
    QList<Document::Pointer> m_documents;
    QString m_organizerLocation;
    FormType m_formType = NoForm;
    bool m_changed = false;
    Organizer *m_organizer = nullptr;
};
