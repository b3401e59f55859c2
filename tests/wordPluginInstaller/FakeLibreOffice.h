#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "common/SourceTree.h"
#include "wordPluginInstaller/OpenOfficeLocator.h"
#include "wordPluginInstaller/OpenOfficePluginInstaller.h"

// LibreOffice installations made of the files the locator reads, each with
// a fake "unopkg" that writes down its arguments and replays the listing
// captured from Debian's LibreOffice 7.4 (its version swapped for the one
// installed), and a folder of shipped packages. The locator and installer
// look only here while the object lives; the program's version is set.
class FakeLibreOffice
{
public:
    explicit FakeLibreOffice(const QString &programVersion = QStringLiteral("1.2.3"))
        : m_savedVersion(QCoreApplication::applicationVersion())
        , m_savedPatterns(OpenOfficeLocator::installationPatterns())
    {
        QCoreApplication::setApplicationVersion(programVersion);
        QDir(root()).mkpath(QStringLiteral("packages"));
        OpenOfficeLocator::setInstallationPatterns({root() + QStringLiteral("/libreoffice*")});
        OpenOfficePluginInstaller::setPackageFolder(packages());
    }

    ~FakeLibreOffice()
    {
        QCoreApplication::setApplicationVersion(m_savedVersion);
        OpenOfficeLocator::setInstallationPatterns(m_savedPatterns);
        OpenOfficePluginInstaller::setPackageFolder(QString());
    }

    QString root() const { return m_root.path(); }
    QString packages() const { return root() + QStringLiteral("/packages"); }
    QString folder(const QString &name) const { return root() + QLatin1Char('/') + name; }
    QString unopkg(const QString &name) const { return folder(name) + "/program/unopkg"; }

    // An installation naming itself by the product key, with or without
    // its unopkg.
    void addInstallation(const QString &name, const QString &productKey, bool withUnopkg = true)
    {
        QDir(root()).mkpath(name + "/program");
        writeFile(folder(name) + "/program/bootstraprc",
                  "[Bootstrap]\nInstallMode=<installmode>\nProductKey=" + productKey.toUtf8()
                          + "\nUserInstallation=$SYSUSERCONFIG/libreoffice/4\n");
        if (!withUnopkg)
            return;
        writeFile(folder(name) + "/program/listing.txt", capturedListing());
        // "mode" makes "add" fail: "python" as without the Python bridge,
        // "broken" otherwise; "stuck" keeps a removed package listed.
        writeFile(unopkg(name), QByteArray(R"SH(#!/bin/sh
here="$(dirname "$0")"
printf '%s\n' "$*" >> "$here/calls.log"
mode="$(cat "$here/mode" 2>/dev/null)"
case "$1" in
list)
    echo "All deployed user extensions:"
    echo
    if [ -f "$here/installed" ]; then
        sed "s/1\.19\.8/$(cat "$here/installed")/g" "$here/listing.txt" | tail -n +3
    else
        echo "<none>"
    fi ;;
add)
    case "$mode" in
    python) echo "ERROR: Could not load Python component: corvanta_citations.py" >&2; exit 1 ;;
    broken) echo "ERROR: The package <b>is</b> damaged" >&2; exit 1 ;;
    esac
    name="$(basename "$3" .oxt)"
    echo "${name#Corvanta-}" > "$here/installed" ;;
remove)
    [ "$mode" = stuck ] || rm -f "$here/installed" ;;
esac
exit 0
)SH"));
        QFile::setPermissions(unopkg(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void setInstalled(const QString &name, const QString &version)
    {
        writeFile(folder(name) + "/program/installed", version.toUtf8());
    }
    QString installed(const QString &name) const
    {
        QFile file(folder(name) + "/program/installed");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }
    void setMode(const QString &name, const QByteArray &mode)
    {
        writeFile(folder(name) + "/program/mode", mode);
    }
    // The argument lines of every run, in order.
    QStringList calls(const QString &name) const
    {
        QFile file(folder(name) + "/program/calls.log");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void clearCalls(const QString &name) { QFile::remove(folder(name) + "/program/calls.log"); }

    void ship(const QString &fileName) { writeFile(packages() + '/' + fileName, "PK"); }
    QString shipped(const QString &fileName) const { return packages() + '/' + fileName; }

    static QByteArray capturedListing()
    {
        QFile file(sourceTreePath(
                QStringLiteral("tests/fixtures/unopkg-list-libreoffice-7.4.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

private:
    QTemporaryDir m_root;
    QString m_savedVersion;
    QStringList m_savedPatterns;
};
