#pragma once

#include <QIcon>

#include "data/CorvantaWebProfile.h"
#include "data/Group.h"

class LibraryGroup;

// A group on the web service that the user owns, belongs to or follows,
// attached to the personal library. Only private groups sync attached files.
class SharedGroup : public Group
{
    Q_OBJECT

public:
    SharedGroup(const QString &name, LibraryGroup *libraryGroup, QObject *parent, DataStore *store);
    ~SharedGroup() override;

    bool isOwner() const { return m_isOwner; }
    void setIsOwner(bool isOwner);
    LibraryGroup *libraryGroup() const { return m_libraryGroup; }
    void setLibraryGroup(LibraryGroup *libraryGroup) { m_libraryGroup = libraryGroup; }
    CorvantaWebProfile::Pointer ownerWebProfile() const { return m_ownerWebProfile; }
    void setOwnerWebProfile(const CorvantaWebProfile::Pointer &ownerWebProfile);

    // Announces a change of name with dataChanged() and renamed().
    void setName(const QString &name) override;
    bool rename(const QString &name) override;
    bool canRename() const override;
    bool canRemove() const override;
    bool separateUploadDownloadPolicy() const override;
    bool canSyncFiles() const override;
    QVariant data(int role) const override;

    static QIcon m_privateIcon;
    static QIcon m_followedGroupIcon;
    static QIcon m_openGroupIcon;

signals:
    void renamed(QString name);
    void isOwnerChanged(bool isOwner);

private:
    LibraryGroup *m_libraryGroup;
    bool m_isOwner = true;
    CorvantaWebProfile::Pointer m_ownerWebProfile;
};
