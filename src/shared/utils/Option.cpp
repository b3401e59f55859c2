/*
 * Raises the fatal error behind Option::value() when no value is held.
 */
#include "shared/utils/Option.h"

#include "libCorvanta/FatalError.h"

void OptionDetail::failUnsetAccess()
{
    FatalError::fail(QStringLiteral("Tried to access value of unset option"));
}
