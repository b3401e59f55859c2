#pragma once

#include <QObject>
#include <QString>

// The messages the sign-in window shows when the library database cannot be
// used or a backup was restored.
class OnBoardingMessage
{
    Q_GADGET

public:
    enum Message {
        NoMessage = 0,
        DatabaseLocked = 1,
        ConnectionNeededToUpdateLocalDatabase = 2,
        ConnectionNeeded = 3,
        DatabaseUnreadable = 4,
        DatabaseUnwritable = 5,
        BackupRestoreSuccess = 6,
        BackupRestoreFail = 7,
    };
    Q_ENUM(Message)

    OnBoardingMessage() = delete;

    static QString textForMessage(Message message);
    // Whether the message reports something that went well, to be shown
    // apart from the errors.
    static bool isSuccess(Message message);
    static QString messageName(Message message);
};
