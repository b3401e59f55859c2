/*
 * Maps a message value to translated text, to a success flag and to its enumerator name. The two
 * messages about a database that cannot be read or written share a closing text, built by a
 * helper. The functions are static and keep no state, so they can be called in any order.
 */
#include "OnBoardingMessage.h"

#include <QMetaEnum>

namespace {

const char downloadPageUrl[] = "https://www.corvanta.com/download-dorazer";

// The address goes in after tr(), because the untranslated literal is the lookup key; a
// translation has to keep %1. The placeholder in double braces is not touched by arg() and is
// still in the returned text.
QString updateOrResetText()
{
    return QObject::tr("Please ensure you are using the <a href='%1'>latest Corvanta Dorazer version</a>. "
                       "If you want to delete your local database and restore the last version you synced "
                       "to the cloud then <a href='{{reset-corvanta-desktop-link}}'>reset</a> Corvanta Dorazer.")
        .arg(QLatin1String(downloadPageUrl));
}

} // namespace

QString OnBoardingMessage::textForMessage(Message message)
{
    switch (message) {
    // Shares the empty string at the end with numbers that are no enumerator.
    case NoMessage:
        break;
    case DatabaseLocked:
        return QObject::tr("Another application has your Corvanta database open. Closing the other program "
                           "or logging out of your computer may fix the problem");
    case ConnectionNeededToUpdateLocalDatabase:
        return QObject::tr("Corvanta Dorazer had a problem using Corvanta's online services to update your "
                           "local database.\n\nCorvanta Dorazer cannot currently continue without connecting "
                           "to Corvanta's Services, please try to log in again.");
    case ConnectionNeeded:
        return QObject::tr("There is no Internet access. Reconnect to the network and please try to log again.");
    case DatabaseUnreadable:
        // The blank at the end of the first literal separates the two translated parts.
        return QObject::tr("Corvanta Dorazer is unable to open your local database. ") + updateOrResetText();
    case DatabaseUnwritable:
        return QObject::tr("Corvanta Dorazer is unable to write to your local database. ") + updateOrResetText();
    case BackupRestoreSuccess:
        return QObject::tr("Backup restored successfully.");
    case BackupRestoreFail:
        return QObject::tr("Failed to restore backup!");
    }
    return QString();
}

bool OnBoardingMessage::isSuccess(Message message)
{
    return message == BackupRestoreSuccess;
}

QString OnBoardingMessage::messageName(Message message)
{
    // The enum is found by its name as a string, so renaming it means changing this string too.
    // valueToKey() gives null for an unknown number: 4 becomes "DatabaseUnreadable", 42 an empty
    // string.
    const QMetaEnum enumerator = staticMetaObject.enumerator(staticMetaObject.indexOfEnumerator("Message"));
    const char *key = enumerator.valueToKey(message);
    return key ? QString::fromLatin1(key) : QString();
}

#include "moc_OnBoardingMessage.cpp"
