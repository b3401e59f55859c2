#pragma once

#include <QString>

// The parts of a person's name; a part not found stays empty.
struct PersonName
{
    QString m_firstName;
    QString m_lastName;
    QString m_middleName;
};
