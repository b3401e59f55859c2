#include "IProfileService.h"

#include <QCoreApplication>
#include <QThread>

#include "services/profile/ProfileService.h"

const QString IProfileService::PROFILE_UUID_DEFAULT_SELF = QStringLiteral("Self UUID Temp");
const QString IProfileService::PROFILE_NAME_DEFAULT_SELF = QStringLiteral("Me");

// The resources live in the static core library: registered before first
// use, outside any namespace as the macro requires.
static void initProfileImageResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(profileImages);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

IProfileService::Pointer &profileServiceOverride()
{
    static IProfileService::Pointer substitute;
    return substitute;
}

} // namespace

IProfileService::Pointer IProfileService::instance()
{
    static const Pointer defaultInstance = [] {
        qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
        const Pointer service(new ProfileService);
        // Its users live on every thread; the service lives on the GUI
        // thread, whose event loop delivers its answers.
        if (QCoreApplication *application = QCoreApplication::instance()) {
            if (service->thread() != application->thread())
                service->moveToThread(application->thread());
        }
        return service;
    }();
    if (profileServiceOverride())
        return profileServiceOverride();
    return defaultInstance;
}

void IProfileService::setOverwritten(Pointer substitute)
{
    // The previous substitute is released when the argument goes.
    substitute.swap(profileServiceOverride());
}

QPixmap IProfileService::defaultWebProfilePhoto()
{
    static const QPixmap photo = [] {
        initProfileImageResources();
        return QPixmap(QStringLiteral(":/images/default-profile-photo.png"));
    }();
    return photo;
}

#include "moc_IProfileService.cpp"
