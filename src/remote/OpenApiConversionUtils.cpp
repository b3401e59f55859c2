#include "remote/OpenApiConversionUtils.h"

namespace {

QStringList namePartsFrom(const QString &firstName, const QString &lastName)
{
    QStringList parts;
    // Split at every blank with empty parts kept: two blanks in a row give
    // an empty part between them.
    if (!firstName.isEmpty())
        parts = firstName.split(QLatin1Char(' '));
    parts.append(lastName.isNull() ? QStringLiteral("") : lastName);
    return parts;
}

} // namespace

QStringList OpenApiConversionUtils::personApiToLocal(const OApiPerson &person)
{
    return namePartsFrom(person.firstName(), person.lastName());
}

QStringList OpenApiConversionUtils::personApi1ToLocal(const OApi1Person &person)
{
    return namePartsFrom(person.forename(), person.surname());
}

OApiPerson OpenApiConversionUtils::personLocalToApi(const QStringList &nameParts)
{
    OApiPerson person;
    person.setFirstName(nameParts.mid(0, qMax(0, nameParts.size() - 1)).join(QLatin1Char(' ')));
    person.setLastName(nameParts.isEmpty() ? QStringLiteral("") : nameParts.last());
    return person;
}

OApiGroupInvitations
OpenApiConversionUtils::convertStringListToOApiGroupInvitations(const QStringList &addresses)
{
    OApiGroupInvitationList recipients;
    recipients.reserve(addresses.size());
    for (const QString &address : addresses) {
        OApiGroupInvitation invitation;
        invitation.setEmail(address);
        recipients.append(invitation);
    }
    OApiGroupInvitations invitations;
    invitations.setRecipients(recipients);
    return invitations;
}
