#pragma once

#include <QObject>
#include <QString>

#include "data/CorvantaWebProfile.h"

// The profile of the library's owner as the My Publications page reads it.
class JSProfileInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString profileUrl READ profileUrl CONSTANT)

public:
    explicit JSProfileInfo(QObject *parent = nullptr);

    void setWebProfile(CorvantaWebProfile::Pointer profile);
    // Empty for a profile without a link.
    QString profileUrl() const;

private:
    CorvantaWebProfile::Pointer m_profile;
};
