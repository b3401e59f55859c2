#pragma once

#include <QSharedData>

// Base of every web-backed service: services are reference counted and
// handled through QExplicitlySharedDataPointer of their own type.
class Service : public QSharedData
{
public:
    Service() = default;
    virtual ~Service();
};
