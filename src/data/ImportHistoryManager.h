#pragma once

#include <QString>

// Per folder or file path: how often files were imported from it and whether
// the user declined import suggestions for it.
class ImportHistoryManager
{
public:
    virtual ~ImportHistoryManager() = default;

    virtual int importsFromFolder(const QString &folder) = 0;
    virtual void setImportsFromFolder(const QString &folder, int count) = 0;
    virtual void incrementImportsFromFolder(const QString &folder)
    {
        setImportsFromFolder(folder, importsFromFolder(folder) + 1);
    }
    virtual void setIgnoreFolder(const QString &folder, bool ignore) = 0;
    virtual bool isFolderIgnored(const QString &folder) = 0;
    virtual bool isFileIgnored(const QString &file) = 0;
    virtual void setIgnoreFile(const QString &file, bool ignore) = 0;
    virtual void clearHistory() = 0;
};
