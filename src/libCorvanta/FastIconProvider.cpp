/*
 * Turns off custom folder icons and keeps one provider for all callers.
 */
#include "libCorvanta/FastIconProvider.h"

FastIconProvider::FastIconProvider()
{
    setOptions(QFileIconProvider::DontUseCustomDirectoryIcons);
}

FastIconProvider *FastIconProvider::instance()
{
    static FastIconProvider provider;
    return &provider;
}
