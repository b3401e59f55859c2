/*
 * Writes, checks and removes one desktop entry in the user's applications folder. desktopEntry
 * builds the whole text from the launcher path, and installing and checking both use it, so the
 * check is a plain comparison of the file with what would be written now.
 */
#include "data/CorvantaLinkHandlerInstaller.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/ProcessUtils.h"
#include "shared/application/BuildConfiguration.h"
#include "shared/application/CorvantaApplication.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/FileTypeDetector.h"

namespace {

const char linkHandlerDesktopFileName[] = "corvanta-dorazer.desktop";

// One argument of an Exec key, quoted as freedesktop.org's desktop entry rules
// ask, then escaped as a string value (so a backslash ends up doubled twice).
QString desktopExecArgument(const QString &argument)
{
    // The first pass quotes for the command line: the path /opt/a$b becomes "/opt/a\$b", quotes
    // included, and the second pass makes that "/opt/a\\$b".
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // A single percent sign would start a field code such as %u, so a literal one is doubled.
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));

    // This pass must follow the quoting, or the backslashes added there would be lost when the
    // string value is read. One backslash in the path ends up as four.
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            value += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            value += QLatin1String("\\t");
        else
            value += c;
    }
    return value;
}

} // namespace

bool CorvantaLinkHandlerInstaller::isHandlerInstalled()
{
    // Any difference counts as not installed, for example after the launcher has moved.
    return FileSystemUtils::readTextFile(desktopFilePath())
            == desktopEntry(CorvantaApplication::launcherFilePath());
}

bool CorvantaLinkHandlerInstaller::installHandler()
{
    const QString folder = linuxPathToApplications();
    QSaveFile file(desktopFilePath());
    // The folder must exist before the file is opened. QSaveFile replaces an old entry only at
    // commit, so a step that fails earlier leaves the old one whole.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly)
        || file.write(desktopEntry(CorvantaApplication::launcherFilePath()).toUtf8()) < 0
        || !file.commit()) {
        LOG << "Failed to install the corvanta:// link handler" << file.fileName()
            << file.errorString();
        return false;
    }
    // Desktops that read the MIME cache learn of the entry from it.
    const QString updater
            = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    // A missing or failing tool does not change the result, as the entry is already written.
    if (!updater.isEmpty())
        ProcessUtils::execute(updater, {folder}, 10000);
    return true;
}

bool CorvantaLinkHandlerInstaller::removeHandler()
{
    return QFile::remove(desktopFilePath());
}

QStringList CorvantaLinkHandlerInstaller::supportedExtensions()
{
    return {QStringLiteral(".pdf")};
}

QString CorvantaLinkHandlerInstaller::linuxPathToApplications()
{
    // ~/.local/share unless XDG_DATA_HOME says otherwise.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/applications/");
}

QString CorvantaLinkHandlerInstaller::desktopFilePath()
{
    return linuxPathToApplications() + QLatin1String(linkHandlerDesktopFileName);
}

QString CorvantaLinkHandlerInstaller::desktopEntry(const QString &launcherPath)
{
    QStringList mimeTypes {QStringLiteral("x-scheme-handler/corvanta")};
    // The program's own extension table: no MIME database load at start-up.
    for (const QString &extension : supportedExtensions())
        mimeTypes.append(FileTypeDetector::mimeTypeFromFileExtension(extension));
    // The three-argument arg() fills its markers in one pass, so a %1 within the launcher path is
    // not replaced in turn. %u has no digit and stays, for the desktop to put the link in.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2 %u\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=%3;\n")
            .arg(BuildConfiguration::applicationName(), desktopExecArgument(launcherPath),
                 mimeTypes.join(QLatin1Char(';')));
}
