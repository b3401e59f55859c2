#include "SignalSlotConnectVerifier.h"

void SignalSlotConnectVerifier::verify(QtMsgType type, const char *message)
{
    Q_UNUSED(type)
    Q_UNUSED(message)
}
