#pragma once

#include <QFileIconProvider>

// The icon provider of the folder trees, shared by all of them: generic
// file and folder icons, without asking each folder for an icon of its own.
class FastIconProvider : public QFileIconProvider
{
public:
    FastIconProvider();

    // Made on first use; needs the application object.
    static FastIconProvider *instance();
};
