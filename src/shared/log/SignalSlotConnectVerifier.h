#pragma once

#include <QtGlobal>

// A hook in the chain of Qt message handlers for messages about failed
// signal-slot connections; it lets them pass unchanged.
class SignalSlotConnectVerifier
{
public:
    static void verify(QtMsgType type, const char *message);
};
