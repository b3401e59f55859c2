/*
 * Presents a web group to the item views and decides what its user may do with it. Ownership,
 * privacy and the read-only and frozen states select the icon, the tool tip and the rights; the
 * setters emit signals so that views can follow. The three icons are static and shared by the
 * groups.
 */
#include "data/SharedGroup.h"

QIcon SharedGroup::m_privateIcon;
QIcon SharedGroup::m_followedGroupIcon;
QIcon SharedGroup::m_openGroupIcon;

namespace {

// Loads an icon only while it is still null, so later groups reuse it. Loading waits for the first
// group because a QIcon shouldn't be loaded before the GUI application exists.
void loadSharedGroupIcon(QIcon *icon, const QString &path)
{
    if (icon->isNull())
        *icon = QIcon(path);
}

} // namespace

SharedGroup::SharedGroup(const QString &name, LibraryGroup *libraryGroup, QObject *parent,
                         DataStore *store)
    : Group(QStringLiteral("SharedGroup:") + name, parent, store, false)
    , m_libraryGroup(libraryGroup)
    , m_ownerWebProfile(CorvantaWebProfile::create())
{
    setName(name);
    loadSharedGroupIcon(&m_privateIcon, QStringLiteral(":/icons/16x16/actions/private-group.png"));
    loadSharedGroupIcon(&m_followedGroupIcon,
                        QStringLiteral(":/icons/16x16/actions/follow-group.png"));
    loadSharedGroupIcon(&m_openGroupIcon, QStringLiteral(":/icons/16x16/actions/join-group.png"));
    setSyncPolicy(SyncAllFiles);
    // Lets the pointer type travel in queued signals and variants; registering it again for each
    // group does no harm.
    qRegisterMetaType<SharedGroup *>("SharedGroup*");
}

SharedGroup::~SharedGroup() = default;

void SharedGroup::setIsOwner(bool isOwner)
{
    if (isOwner == m_isOwner)
        return;
    m_isOwner = isOwner;
    emit isOwnerChanged(isOwner);
}

void SharedGroup::setOwnerWebProfile(const CorvantaWebProfile::Pointer &ownerWebProfile)
{
    if (ownerWebProfile != m_ownerWebProfile)
        m_ownerWebProfile = ownerWebProfile;
}

void SharedGroup::setName(const QString &name)
{
    // The parameter hides the method, hence this->. An unchanged name emits nothing.
    if (name == this->name())
        return;
    // Comes before the signals, so a slot that calls name() finds the new one.
    Group::setName(name);
    emit dataChanged();
    emit renamed(name);
}

bool SharedGroup::rename(const QString &name)
{
    setName(name);
    return true;
}

bool SharedGroup::canRename() const
{
    return m_isOwner;
}

bool SharedGroup::canRemove() const
{
    return true;
}

bool SharedGroup::separateUploadDownloadPolicy() const
{
    return true;
}

bool SharedGroup::canSyncFiles() const
{
    // Files of public groups never sync.
    return isPrivate() && canSyncDocuments();
}

QVariant SharedGroup::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return name();
    case Qt::DecorationRole:
        // Privacy is tested first, so a private group that is also read-only still shows the
        // private icon.
        if (isPrivate())
            return m_privateIcon;
        return isReadOnly() ? m_followedGroupIcon : m_openGroupIcon;
    case Qt::ToolTipRole:
        // The frozen notice takes precedence over the ownership text, for owners and members
        // alike.
        if (isFrozen())
            return tr("This Group is full or has too many members");
        return m_isOwner ? tr("Group that you own") : tr("Group that you are a member of");
    default:
        return QVariant();
    }
}

#include "moc_SharedGroup.cpp"
