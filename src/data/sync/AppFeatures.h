#pragma once

#include <QHash>
#include <QString>

// Takes the feature flags that the web service reports for the account.
class AppFeatures
{
public:
    virtual ~AppFeatures() = default;

    virtual void enableFeatures(const QHash<QString, bool> &features) = 0;
};
