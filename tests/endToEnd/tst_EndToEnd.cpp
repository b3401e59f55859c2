#include "common/LocalWebServiceProcess.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "endToEnd/ImportedArticle.h"

#include "data/Document.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "importExport/PendingImportJournal.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>

#include <signal.h>
#include <unistd.h>

// The program as a newcomer meets it after `make run`: the real binary on a
// virtual X display (Xvfb), against the local web service, driven by keys
// typed with xdotool; the service is asked over HTTP what reached it.
class EndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QProcess m_display;
    QString m_displayName;
    QString m_frameBufferFolder;
    std::unique_ptr<LocalWebServiceProcess> m_service;
    quint16 m_servicePort = 0;
    int m_programServerPort = 0;
    // When the newcomer began adding the PDF, on this machine's clock.
    QDateTime m_addingStarted;

    const QString m_email = QStringLiteral("newcomer@example.org");
    const QString m_password = QStringLiteral("first steps");

    QString path(const QString &name) const { return m_root.filePath(name); }

    // A BibTeX file of that many surveys in the home's own files folder;
    // empty when it cannot be written.
    QString writeSurveys(const QString &home, int entries, int first = 10000,
                         const QString &name = QStringLiteral("surveys.bib")) const
    {
        const QString bib = path(home + QStringLiteral("-files/") + name);
        QDir().mkpath(QFileInfo(bib).path());
        QFile file(bib);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        // Numbers of five digits: a title word of its own for each entry,
        // so that no two entries read alike to the duplicate check (a
        // short number is no word of it, and "Survey 14" would be found
        // again in "Survey 141").
        for (int i = first; i < first + entries; ++i)
            file.write(QStringLiteral("@article{survey%1,\n  title = {Survey %1 of the tidal "
                                      "flats},\n  author = {Leeward, Annabel},\n  year = "
                                      "{2019},\n  journal = {Coastal Botany}\n}\n\n")
                               .arg(i)
                               .toUtf8());
        return bib;
    }

    // The program's home and XDG folders, under the given name.
    QProcessEnvironment programEnvironment(const QString &home) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *folder : {"home", "config", "data", "cache", "runtime"})
            QDir().mkpath(path(home + QLatin1Char('/') + QLatin1String(folder)));
        QFile::setPermissions(path(home + QStringLiteral("/runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("HOME"), path(home + QStringLiteral("/home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(home + QStringLiteral("/config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(home + QStringLiteral("/data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(home + QStringLiteral("/cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(home + QStringLiteral("/runtime")));
        environment.insert(QStringLiteral("DISPLAY"), m_displayName);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

    QString libraryFolder(const QString &home) const
    {
        return path(home + QStringLiteral("/library"));
    }

    // Starts the program as `make run` does, in a home of its own.
    void startProgram(QProcess &program, const QString &home)
    {
        QDir().mkpath(libraryFolder(home));
        const QString server = QStringLiteral("http://127.0.0.1:%1").arg(m_servicePort);
        program.setProcessEnvironment(programEnvironment(home));
        program.setProperty("home", home);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setStandardOutputFile(path(home + QStringLiteral("/output.txt")), QIODevice::Append);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/corvanta-dorazer"),
                      {QStringLiteral("--setting"), QStringLiteral("CorvantaWeb_OpenApiServer:") + server,
                       QStringLiteral("--setting"), QStringLiteral("CorvantaWeb_Server:") + server,
                       // Not the port other programs on this machine use.
                       QStringLiteral("--setting"),
                       QStringLiteral("General_HttpServerPort:%1").arg(m_programServerPort),
                       QStringLiteral("--setting"),
                       QStringLiteral("General_UserDataPath:") + libraryFolder(home)});
    }

    // What the program wrote to standard error and to its log files.
    QString programOutput(const QString &home) const
    {
        QString text;
        QStringList files {path(home + QStringLiteral("/output.txt"))};
        QDirIterator logs(path(home), {QStringLiteral("log-*.txt")}, QDir::Files,
                          QDirIterator::Subdirectories);
        while (logs.hasNext())
            files.append(logs.next());
        for (const QString &name : qAsConst(files)) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    // How many syncs the program has logged as completed in that home.
    int finishedSyncs(const QString &home) const
    {
        return programOutput(home).count(QStringLiteral("SyncQueue::finishSync: sync completed"));
    }

    // One xdotool command on the display; its output, trimmed.
    QString xdotool(const QStringList &arguments, bool *ok = nullptr) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_displayName);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        // Stretched like every wait: a key press given up on is lost.
        const bool finished = tool.waitForFinished(TestTime::scaled(15000));
        if (ok)
            *ok = finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // The visible window whose whole title is the text; 0 when none comes.
    qulonglong waitForWindow(const QString &title, QProcess &program, int timeoutMs = 60000) const
    {
        qulonglong window = 0;
        const bool ended = TestTime::waitFor(
                [&] {
                    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                   QStringLiteral("--name"),
                                                   QLatin1Char('^') + QRegularExpression::escape(title)
                                                           + QLatin1Char('$')});
                    window = found.split(QLatin1Char('\n')).value(0).toULongLong();
                    return window != 0 || program.state() == QProcess::NotRunning;
                },
                timeoutMs);
        return ended ? window : 0;
    }

    // The main window. The library's loading dialog carries the same title
    // and may show just before it: a window no taller than a line of text
    // and its throbber is passed over, or the keys meant for the library
    // would go to a dialog that is about to close.
    qulonglong waitForMainWindow(QProcess &program, int timeoutMs = 60000) const
    {
        qulonglong window = 0;
        const bool ended = TestTime::waitFor(
                [&] {
                    window = 0;
                    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                   QStringLiteral("--name"),
                                                   QStringLiteral("^Corvanta Dorazer$")});
                    for (const QString &id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                        if (windowRect(id.toULongLong()).height() >= 200) {
                            window = id.toULongLong();
                            break;
                        }
                    }
                    return window != 0 || program.state() == QProcess::NotRunning;
                },
                timeoutMs);
        return ended ? window : 0;
    }

    bool windowGone(qulonglong window, int timeoutMs = 30000) const
    {
        return TestTime::waitFor(
                [&] {
                    bool ok = false;
                    xdotool({QStringLiteral("getwindowname"), QString::number(window)}, &ok);
                    if (!ok)
                        return true;
                    const QString visible = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--name"), QStringLiteral(".")});
                    return !visible.split(QLatin1Char('\n')).contains(QString::number(window));
                },
                timeoutMs);
    }

    void focus(qulonglong window) const
    {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    }

    void type(const QString &text) const
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }

    void keys(const QStringList &names) const
    {
        xdotool(QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")}
                + names);
    }

    // What the display shows, from Xvfb's frame buffer file (XWD, 32 bits a
    // pixel in the machine's byte order).
    QImage screen() const
    {
        QFile file(m_frameBufferFolder + QStringLiteral("/Xvfb_screen0"));
        if (!file.open(QIODevice::ReadOnly))
            return QImage();
        const QByteArray data = file.readAll();
        if (data.size() < 100)
            return QImage();
        const auto field = [&](int index) {
            return qFromBigEndian<quint32>(data.constData() + 4 * index);
        };
        const quint32 headerSize = field(0);
        const int width = int(field(4));
        const int height = int(field(5));
        const quint32 bitsPerPixel = field(11);
        const quint32 bytesPerLine = field(12);
        const quint32 colours = field(19);
        const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
        if (bitsPerPixel != 32 || offset + qint64(bytesPerLine) * height > data.size())
            return QImage();
        const QImage view(reinterpret_cast<const uchar *>(data.constData() + offset), width, height,
                          int(bytesPerLine), QImage::Format_RGB32);
        return view.copy();
    }

    // Waits until the screen passes the test; the last picture taken goes
    // to `shot`.
    bool screenShows(const std::function<bool(const QImage &)> &test, QImage *shot = nullptr) const
    {
        QImage last;
        const bool passed = TestTime::waitFor(
                [&] {
                    last = screen();
                    return test(last);
                },
                10000);
        if (shot)
            *shot = last;
        return passed;
    }

    static int colourCount(const QImage &image)
    {
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(line[x] & 0xffffff);
        }
        return colours.size();
    }

    // The share of the area's pixels that differ between two pictures of
    // the screen.
    static double changedShare(const QImage &before, const QImage &after, const QRect &area)
    {
        const QRect inside = area.intersected(before.rect()).intersected(after.rect());
        if (inside.isEmpty())
            return 0;
        int changed = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if ((before.pixel(x, y) & 0xffffff) != (after.pixel(x, y) & 0xffffff))
                    ++changed;
        return double(changed) / (inside.width() * inside.height());
    }

    QRect windowRect(qulonglong window) const
    {
        const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                       QString::number(window)});
        QHash<QString, int> values;
        for (const QString &line : shell.split(QLatin1Char('\n'))) {
            const QStringList pair = line.split(QLatin1Char('='));
            if (pair.size() == 2)
                values.insert(pair.at(0), pair.at(1).toInt());
        }
        return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                     values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    }

    // The documents the service holds for an account.
    QVariantList serviceDocuments(const QString &email, const QString &password) const
    {
        const QString token = localWebServiceAccessToken(m_servicePort, email, password);
        return JsonUtils::parse(localWebServiceRequest(m_servicePort, "GET", "/documents/",
                                                       {localWebServiceBearer(token)})
                                        .body)
                .toList();
    }

    // The titles of the documents the service holds for the account.
    QStringList serviceTitles(const QString &password) const
    {
        QStringList titles;
        for (const QVariant &document : serviceDocuments(m_email, password))
            titles.append(document.toMap().value(QStringLiteral("title")).toString());
        return titles;
    }

    // The account whose library file the program keeps for that address,
    // as the program's store opens it.
    Account libraryAccount(const QString &email) const
    {
        const QString profile = localWebServiceRequest(
                                        m_servicePort, "GET", "/profiles/me/",
                                        {localWebServiceBearer(localWebServiceAccessToken(
                                                m_servicePort, email, m_password))})
                                        .json()
                                        .value(QStringLiteral("id"))
                                        .toString();
        Account account = Account::accountFromUserUuidServer(profile, QStringLiteral("127.0.0.1"));
        account.setEmail(email);
        return account;
    }

    // Quits with Ctrl+Q on the window; the exit code, -1 when it stays.
    // A failure says how the program ended and shows what it wrote.
    int quit(QProcess &program, qulonglong window) const
    {
        focus(window);
        keys({QStringLiteral("ctrl+q")});
        const QString home = program.property("home").toString();
        if (!program.waitForFinished(TestTime::scaled(60000))) {
            program.kill();
            program.waitForFinished(10000);
            qWarning("The program did not end after Ctrl+Q. It wrote:\n%s",
                     qPrintable(programOutput(home)));
            return -1;
        }
        const int code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        if (code != 0)
            qWarning("The program ended %s after Ctrl+Q. It wrote:\n%s",
                     program.exitStatus() == QProcess::NormalExit
                             ? qPrintable(QStringLiteral("with code %1").arg(code))
                             : "by a crash",
                     qPrintable(programOutput(home)));
        return code;
    }

    // Types the account's address and the password into the wizard and
    // presses Return in the password field.
    void signIn(qulonglong wizard, const QString &password, bool staySignedIn) const
    {
        signInAs(m_email, wizard, password, staySignedIn);
    }

    void signInAs(const QString &email, qulonglong wizard, const QString &password,
                  bool staySignedIn) const
    {
        focus(wizard);
        type(email);
        keys({QStringLiteral("Tab")});
        type(password);
        if (staySignedIn)
            keys({QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("shift+Tab")});
        keys({QStringLiteral("Return")});
    }

    void sync(qulonglong window) const
    {
        focus(window);
        keys({QStringLiteral("F5")});
    }

    // The processor time the process has used so far, all its threads, in
    // seconds; -1 when it is gone.
    static double processorSeconds(qint64 pid)
    {
        QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray stat = file.readAll();
        // The name in parentheses may hold spaces: count from its end. The
        // user and system times are fields 14 and 15 of the line.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return -1;
        return double(fields.at(11).toLongLong() + fields.at(12).toLongLong())
                / double(::sysconf(_SC_CLK_TCK));
    }

    // The share of one processor core the program takes while the test
    // waits that long; -1 when it ended meanwhile.
    static double processorShareWhileWaiting(QProcess &program, int ms)
    {
        const double before = processorSeconds(program.processId());
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(ms);
        const double after = processorSeconds(program.processId());
        if (before < 0 || after < 0)
            return -1;
        return (after - before) / (double(timer.elapsed()) / 1000);
    }

    // Whether the program rests for ten seconds while what is named shows:
    // under 5% of one core. The figure goes to the test's output.
    static bool restsWhile(QProcess &program, const char *showing)
    {
        const double share = processorShareWhileWaiting(program, 10000);
        qInfo("%.1f%% of a core with %s", share * 100, showing);
        return share >= 0 && share < 0.05;
    }

    // The middle of the right-most button of the guide's blue in the
    // window (its Next or Close button); null when none shows.
    QPoint guideButton(qulonglong window) const
    {
        const QImage shown = screen();
        const QRect area = windowRect(window).intersected(shown.rect());
        const QRgb blue = qRgb(0, 115, 152);
        int right = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if ((shown.pixel(x, y) & 0xffffff) == (blue & 0xffffff))
                    right = qMax(right, x);
            }
        }
        if (right < 0)
            return QPoint();
        QRect button;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = qMax(area.left(), right - 80); x <= right; ++x) {
                if ((shown.pixel(x, y) & 0xffffff) == (blue & 0xffffff))
                    button |= QRect(x, y, 1, 1);
            }
        }
        return button.center();
    }

    // Ctrl+O, the file's path typed into the Add Files dialog and Return;
    // false when the dialog did not come or did not go.
    bool addFile(QProcess &program, qulonglong window, const QString &file) const
    {
        focus(window);
        keys({QStringLiteral("ctrl+o")});
        const qulonglong dialog = waitForWindow(QStringLiteral("Add Files"), program, 20000);
        if (!dialog)
            return false;
        focus(dialog);
        type(file);
        keys({QStringLiteral("Return")});
        return windowGone(dialog);
    }

    void click(const QPoint &point) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
                 QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    // How much of the window shows the yellow of the notification bars.
    int notificationYellow(qulonglong window) const
    {
        const QImage shown = screen();
        const QRect area = windowRect(window).intersected(shown.rect());
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                count += qRed(pixel) >= 240 && qGreen(pixel) >= 220 && qGreen(pixel) <= 250
                        && qBlue(pixel) >= 130 && qBlue(pixel) <= 200;
            }
        }
        return count;
    }

    // Signs a new account in, in a home of its own, up to the main window
    // and the welcome panel over it.
    void startSignedIn(QProcess &program, const QString &home, qulonglong *window,
                       qulonglong *welcome)
    {
        startProgram(program, home);
        const qulonglong wizard
                = waitForWindow(QStringLiteral("Welcome to Corvanta Dorazer"), program);
        QVERIFY2(wizard, qPrintable(programOutput(home)));
        // An account of its own: a library nobody else filled.
        signInAs(home + QStringLiteral("@example.org"), wizard, m_password, true);
        *window = waitForMainWindow(program);
        QVERIFY2(*window, qPrintable(programOutput(home)));
        *welcome = waitForWindow(QStringLiteral("Welcome to Corvanta"), program);
        QVERIFY2(*welcome, qPrintable(programOutput(home)));
    }

    // The program's settings file in that home.
    QString settingsFile(const QString &home) const
    {
        return path(home + QStringLiteral("/config/CorvantaDorazer.conf"));
    }

    // What the display shows, kept in the build folder under the name for
    // people to look at; the window must show more than a flat fill.
    void saveScreenshot(qulonglong window, const QString &name) const
    {
        const QImage shown = screen();
        QVERIFY(!shown.isNull());
        const QString screenshot = qEnvironmentVariable("CORVANTA_BUILD_DIR", QDir::currentPath())
                + QLatin1Char('/') + name;
        QVERIFY(shown.save(screenshot));
        const QRect area = windowRect(window).intersected(shown.rect());
        QVERIFY(area.width() > 200 && area.height() > 200);
        QVERIFY2(colourCount(shown.copy(area)) > 32, qPrintable(screenshot));
    }

    // The lines of what the program wrote to standard output and error that
    // carry a Qt warning.
    QStringList qtWarnings(const QString &home) const
    {
        QFile file(path(home + QStringLiteral("/output.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("no output file in ") + home};
        QStringList found;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            for (const char *marker :
                 {"QWARN", "QCssParser", "QFSFileEngine", "QtWebEngine::initialize"}) {
                if (line.contains(QLatin1String(marker))) {
                    found.append(line);
                    break;
                }
            }
        }
        return found;
    }

    // A newcomer's first start in a home of its own: the wizard, a new
    // account, the main window and the welcome dialog closed. The main
    // window, 0 when it did not come.
    qulonglong startAsNewcomer(QProcess &program, const QString &home, const QString &email)
    {
        startProgram(program, home);
        const qulonglong wizard
                = waitForWindow(QStringLiteral("Welcome to Corvanta Dorazer"), program);
        if (!wizard)
            return 0;
        signInAs(email, wizard, m_password, true);
        const qulonglong window = waitForMainWindow(program);
        if (!window || !windowGone(wizard))
            return 0;
        const qulonglong welcome = waitForWindow(QStringLiteral("Welcome to Corvanta"), program);
        if (!welcome)
            return 0;
        focus(welcome);
        keys({QStringLiteral("Escape")});
        return windowGone(welcome) ? window : 0;
    }

    // A newcomer's first start that adds the file and waits until the log
    // says "Finished importing"; the window, or 0 when any step fails.
    qulonglong importAsNewcomer(QProcess &program, const QString &home, const QString &email,
                                const QString &file)
    {
        const qulonglong window = startAsNewcomer(program, home, email);
        if (!window || !addFile(program, window, file))
            return 0;
        const bool finished = TestTime::waitFor(
                [&] { return programOutput(home).contains(QStringLiteral("Finished importing")); },
                60000);
        return finished ? window : 0;
    }

    int logCount(const QString &home, const QString &line) const
    {
        return programOutput(home).count(line);
    }

    // Waits until the log has the line at least `count` times.
    bool waitForLog(const QString &home, const QString &line, int count, int timeoutMs) const
    {
        return TestTime::waitFor([&] { return logCount(home, line) >= count; }, timeoutMs);
    }

    struct LibraryState
    {
        int documents = -1;
        int titles = -1;
        QStringList journal;
    };

    // What the library file of the home holds, read while the program is
    // not running.
    LibraryState libraryState(const QString &home, const Account &account) const
    {
        LibraryState state;
        {
            RemoteDataStore store(libraryFolder(home), account);
            if (store.isOpen() && store.groupFromId(0)) {
                QSet<QString> titles;
                const auto documents = store.groupFromId(0)->documents();
                for (const Document::Pointer &document : documents)
                    titles.insert(document->fieldValue<QString>(DocumentEnums::TitleField));
                state.documents = documents.size();
                state.titles = titles.size();
                for (const PendingImportJournal::Entry &entry :
                     PendingImportJournal(&store).entries())
                    state.journal.append(entry.source);
            }
        }
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
        return state;
    }

    // The next start after a cut import: the offer's default answer runs it
    // again, and the program is quit once the import is filed, which is the
    // `filed`-th such line of the home's log. A kill's box warns; a quit's
    // has a plain title.
    void importAgainAtTheNextStart(const QString &home, int filed, int timeoutMs,
                                   const QString &title = QStringLiteral("Import Cut Short"))
    {
        QProcess again;
        startProgram(again, home);
        const qulonglong next = waitForMainWindow(again);
        QVERIFY2(next, qPrintable(programOutput(home)));
        const qulonglong box = waitForWindow(title, again, 30000);
        QVERIFY2(box, qPrintable(programOutput(home)));
        focus(box);
        keys({QStringLiteral("Return")});
        // Until the import is in the library: a quit during its duplicate
        // check would leave it with the journal once more.
        QVERIFY2(waitForLog(home, QStringLiteral("Filed the import of"), filed, timeoutMs),
                 qPrintable(programOutput(home)));
        QCOMPARE(quit(again, next), 0);
    }

    // A newcomer imports 20,000 entries, waits until they are filed, then
    // adds 20,000 others and waits until that import reports; the window.
    qulonglong startWithTwoLargeImports(QProcess &program, const QString &home, int entries,
                                        QString *earlier, QString *later)
    {
        *earlier = writeSurveys(home, entries, 10000, QStringLiteral("earlier.bib"));
        *later = writeSurveys(home, entries, 30000, QStringLiteral("later.bib"));
        const qulonglong window = importAsNewcomer(
                program, home, home + QStringLiteral("@example.org"), *earlier);
        if (!window || !waitForLog(home, QStringLiteral("Filed the import of"), 1, 600000)
            || !addFile(program, window, *later)
            || !waitForLog(home, QStringLiteral("Finished importing"), 2, 120000))
            return 0;
        return window;
    }

    // After the next start's import again, the library holds each of its
    // entries once and the journal nothing.
    void importAgainLeavesEachEntryOnce(const QString &home, const Account &account, int filed,
                                        int entries,
                                        const QString &title = QStringLiteral("Import Cut Short"))
    {
        importAgainAtTheNextStart(home, filed, 900000, title);
        if (QTest::currentTestFailed())
            return;
        const LibraryState state = libraryState(home, account);
        QCOMPARE(state.documents, entries);
        QCOMPARE(state.titles, entries);
        QVERIFY(state.journal.isEmpty());
    }

    // Large libraries take minutes each: run by `make test-crash-large`.
    static bool largeLibraryRuns()
    {
        return qEnvironmentVariableIsSet("CORVANTA_LARGE_LIBRARY_RUNS");
    }

    static QString fixturePdf()
    {
        return qEnvironmentVariable("CORVANTA_SOURCE_DIR") + QStringLiteral("/tests/fixtures/end-to-end.pdf");
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        QVERIFY(m_root.isValid());
        for (const char *tool : {"Xvfb", "xdotool"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     "Xvfb and xdotool come with tools/install-deps.sh");
        QVERIFY2(QFile::exists(fixturePdf()), qPrintable(fixturePdf()));

        m_frameBufferFolder = path(QStringLiteral("framebuffer"));
        QVERIFY(QDir().mkpath(m_frameBufferFolder));
        // A display number nobody uses: no lock file, no socket in the file
        // system or in the abstract namespace (which clients try first).
        QFile sockets(QStringLiteral("/proc/net/unix"));
        QVERIFY(sockets.open(QIODevice::ReadOnly));
        const QByteArray used = sockets.readAll();
        int number = 90 + int(::getpid() % 400);
        for (;; ++number) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (!QFile::exists(socket) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
                && !used.contains(socket.toLatin1() + '\n'))
                break;
        }
        m_displayName = QStringLiteral(":%1").arg(number);
        m_display.setProcessChannelMode(QProcess::MergedChannels);
        m_display.start(QStringLiteral("Xvfb"),
                        {m_displayName, QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x800x24"), QStringLiteral("-fbdir"), m_frameBufferFolder,
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                         // Without it the server resets when its last client
                         // leaves, and a program started during the reset
                         // finds no display.
                         QStringLiteral("-noreset")});
        QVERIFY(m_display.waitForStarted(10000));
        bool answers = false;
        QVERIFY2(TestTime::waitFor(
                         [&] {
                             xdotool({QStringLiteral("getmouselocation")}, &answers);
                             return answers || m_display.state() == QProcess::NotRunning;
                         },
                         20000)
                         && answers,
                 m_display.readAll().constData());

        m_programServerPort = TestHttpServer::freeListeningPort();

        m_service.reset(new LocalWebServiceProcess(path(QStringLiteral("service"))));
        QVERIFY2(m_service->start(), m_service->errorOutput().constData());
        m_servicePort = m_service->port();
    }

    void cleanupTestCase()
    {
        m_service.reset();
        m_display.terminate();
        if (!m_display.waitForFinished(10000))
            m_display.kill();
    }

    // A new e-mail address and a password make an account; the empty
    // library takes a PDF and the sync brings it to the service.
    void newcomerAddsAPdfThatSyncs()
    {
        QProcess program;
        startProgram(program, QStringLiteral("first"));
        const qulonglong wizard = waitForWindow(QStringLiteral("Welcome to Corvanta Dorazer"), program);
        QVERIFY2(wizard, qPrintable(programOutput(QStringLiteral("first"))));
        signIn(wizard, m_password, true);

        const qulonglong window = waitForMainWindow(program);
        QVERIFY2(window, qPrintable(programOutput(QStringLiteral("first"))));
        QVERIFY(windowGone(wizard));
        QCOMPARE(serviceTitles(m_password), QStringList());

        // A newcomer is greeted by a modal dialog shortly after the window
        // shows; until it is closed the window takes no keys, and when it
        // comes up over a file dialog it blocks that dialog too.
        const qulonglong welcome = waitForWindow(QStringLiteral("Welcome to Corvanta"), program);
        QVERIFY2(welcome, qPrintable(programOutput(QStringLiteral("first"))));
        focus(welcome);
        keys({QStringLiteral("Escape")});
        QVERIFY(windowGone(welcome));

        m_addingStarted = QDateTime::currentDateTimeUtc();
        QVERIFY(addFile(program, window, fixturePdf()));

        QStringList titles;
        const bool listed = TestTime::waitFor(
                [&] {
                    sync(window);
                    QTest::qWait(2000);
                    titles = serviceTitles(m_password);
                    return !titles.isEmpty();
                },
                60000);
        QVERIFY2(listed, qPrintable(programOutput(QStringLiteral("first"))));
        QCOMPARE(titles.size(), 1);

        // For people to look at; the window must show more than a flat fill.
        saveScreenshot(window, QStringLiteral("end-to-end.png"));
        if (QTest::currentTestFailed())
            return;

        // A web page saved under a PDF's name is refused with its name, and
        // nothing reaches the library or the service for it.
        const QString webPage = path(QStringLiteral("saved/paper.pdf"));
        QVERIFY(QDir().mkpath(QFileInfo(webPage).path()));
        QFile page(webPage);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><html><head><title>Paper</title></head>"
                   "<body><p>Access denied</p></body></html>\n");
        page.close();
        QVERIFY(addFile(program, window, webPage));
        const bool refused = TestTime::waitFor(
                [&] {
                    return programOutput(QStringLiteral("first"))
                            .contains(QRegularExpression(
                                    QStringLiteral("Not importing\\W+paper\\.pdf")));
                },
                30000);
        QVERIFY2(refused, qPrintable(programOutput(QStringLiteral("first"))));
        sync(window);
        QTest::qWait(2000);
        QCOMPARE(serviceTitles(m_password), titles);
        saveScreenshot(window, QStringLiteral("end-to-end-refused-import.png"));

        QCOMPARE(quit(program, window), 0);
    }

    // The service restarted, the stored sign-in opens the library at once;
    // the document is there once, in the library file and on the service.
    void restartKeepsTheDocumentOnce()
    {
        m_service->kill();
        QVERIFY(m_service->start(m_servicePort));

        QProcess program;
        startProgram(program, QStringLiteral("first"));
        const qulonglong window = waitForMainWindow(program);
        QVERIFY2(window, qPrintable(programOutput(QStringLiteral("first"))));
        QVERIFY(!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Welcome to Corvanta Dorazer$")})
                         .toULongLong());
        // A sync that ends after the restart, against the restarted service.
        const int before = finishedSyncs(QStringLiteral("first"));
        sync(window);
        QVERIFY2(TestTime::waitFor([&] { return finishedSyncs(QStringLiteral("first")) > before; },
                                   60000),
                 qPrintable(programOutput(QStringLiteral("first"))));
        QCOMPARE(quit(program, window), 0);
        const QVariantList documents = serviceDocuments(m_email, m_password);
        QCOMPARE(documents.size(), 1);
        // The service stamps a document with the time it received it.
        const QDateTime received = QDateTime::fromString(
                documents.first().toMap().value(QStringLiteral("created")).toString(), Qt::ISODateWithMs);
        QVERIFY(received.isValid());

        // The library file as the program's store reads it.
        const Account account = libraryAccount(m_email);
        QVERIFY(!account.profileUuid().isEmpty());
        {
            RemoteDataStore store(libraryFolder(QStringLiteral("first")), account);
            QVERIFY(store.isOpen());
            Group *library = store.groupFromId(0);
            QVERIFY(library);
            QCOMPARE(library->documents().size(), 1);
            // Added is the service's record of when the document reached
            // the library, so every machine of the account shows the same
            // date; it stays so after the syncs and the restart.
            const QDateTime added = (*library->documents().cbegin())
                                            ->fieldValue<QDateTime>(DocumentEnums::AddedField);
            QVERIFY(m_addingStarted.isValid());
            QVERIFY2(received >= m_addingStarted.addSecs(-1) && added.toUTC() == received.toUTC(),
                     qPrintable(QStringLiteral("added %1, adding started %2, received %3")
                                        .arg(added.toUTC().toString(Qt::ISODateWithMs),
                                             m_addingStarted.toString(Qt::ISODateWithMs),
                                             received.toUTC().toString(Qt::ISODateWithMs))));
        }
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
    }

    // A quit right after the import says it is finished, while its
    // documents are still checked and go into the lists: the library file
    // holds them all.
    void quitRightAfterAnImportKeepsEveryDocument_data()
    {
        QTest::addColumn<bool>("terminated");
        QTest::newRow("Ctrl+Q") << false;
        QTest::newRow("SIGTERM") << true;
    }

    void quitRightAfterAnImportKeepsEveryDocument()
    {
        QFETCH(bool, terminated);
        const QString home = terminated ? QStringLiteral("terminated-importer")
                                        : QStringLiteral("importer");
        const QString email = home + QStringLiteral("@example.org");
        const int entries = 2000;
        const QString bib = writeSurveys(home, entries);
        QVERIFY(!bib.isEmpty());
        QProcess program;
        const qulonglong window = importAsNewcomer(program, home, email, bib);
        QVERIFY2(window, qPrintable(programOutput(home)));
        if (terminated) {
            QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
            QVERIFY2(program.waitForFinished(60000), "still running 60 s after SIGTERM");
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
        } else {
            QCOMPARE(quit(program, window), 0);
        }

        const Account account = libraryAccount(email);
        QVERIFY(!account.profileUuid().isEmpty());
        {
            RemoteDataStore store(libraryFolder(home), account);
            QVERIFY(store.isOpen());
            Group *library = store.groupFromId(0);
            QVERIFY(library);
            QCOMPARE(library->documents().size(), entries);
        }
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
    }

    // A kill -9 once the import says it is finished, at once or while its
    // documents go into the library: the library file holds every one of
    // them, or its journal the import, which the next start offers again
    // and, told to, imports with each entry once.
    void aKillAfterAnImportLeavesItsDocumentsOrItsRecord_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at finished importing") << 0;
        // Into a new library 10,000 entries take some seconds to check and
        // file: 3 s on falls in the check or the filing, by the machine's load.
        QTest::newRow("3 s after it") << 3000;
    }

    void aKillAfterAnImportLeavesItsDocumentsOrItsRecord()
    {
        QFETCH(int, delayMs);
        const QString home = QStringLiteral("killed-importer-%1").arg(delayMs);
        const QString email = home + QStringLiteral("@example.org");
        const int entries = 10000;
        const QString bib = writeSurveys(home, entries);
        QVERIFY(!bib.isEmpty());
        QProcess program;
        const qulonglong window = importAsNewcomer(program, home, email, bib);
        QVERIFY2(window, qPrintable(programOutput(home)));
        if (delayMs > 0)
            QTest::qWait(delayMs);
        QCOMPARE(::kill(pid_t(program.processId()), SIGKILL), 0);
        QVERIFY(program.waitForFinished(30000));

        const Account account = libraryAccount(email);
        QVERIFY(!account.profileUuid().isEmpty());
        const LibraryState cut = libraryState(home, account);
        qInfo() << "after the kill:" << cut.documents << "of" << entries
                << "documents in the library, journal:" << cut.journal;
        QVERIFY2(cut.documents == entries
                         || cut.journal.contains(QUrl::fromLocalFile(bib).toString()),
                 qPrintable(QStringLiteral("%1 documents, journal: %2")
                                    .arg(cut.documents)
                                    .arg(cut.journal.join(QLatin1Char(',')))));
        if (cut.journal.isEmpty())
            return;

        // The next start says which import was cut short; its default
        // answer runs it again, and what the kill left is not doubled.
        importAgainLeavesEachEntryOnce(home, account, 1, entries);
    }

    // A kill -9 while 20,000 entries go into a library of 20,000 others,
    // during their duplicate check and later during the filing: the next
    // start offers the import again, and its run leaves each entry once.
    void aKillDuringAnImportIntoALargeLibrary_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("10 s into the check") << 10000;
        QTest::newRow("60 s on") << 60000;
    }

    void aKillDuringAnImportIntoALargeLibrary()
    {
        if (!largeLibraryRuns())
            QSKIP("a run of minutes: make test-crash-large");
        QFETCH(int, delayMs);
        const QString home = QStringLiteral("large-kill-%1").arg(delayMs);
        const QString email = home + QStringLiteral("@example.org");
        const int entries = 20000;
        QString earlier;
        QString later;
        QProcess program;
        QVERIFY2(startWithTwoLargeImports(program, home, entries, &earlier, &later),
                 qPrintable(programOutput(home)));
        QTest::qWait(delayMs);
        QCOMPARE(::kill(pid_t(program.processId()), SIGKILL), 0);
        QVERIFY(program.waitForFinished(30000));

        const Account account = libraryAccount(email);
        const LibraryState cut = libraryState(home, account);
        qInfo() << "after the kill:" << cut.documents << "of" << 2 * entries
                << "documents, journal:" << cut.journal;
        QVERIFY(cut.documents >= entries);
        QCOMPARE(cut.titles, cut.documents);
        QVERIFY2(cut.documents == 2 * entries
                         || cut.journal.contains(QUrl::fromLocalFile(later).toString()),
                 qPrintable(cut.journal.join(QLatin1Char(','))));
        if (!cut.journal.isEmpty())
            importAgainLeavesEachEntryOnce(home, account, 2, 2 * entries);
    }

    // 20,000 entries imported again into the library of 40,000 that holds
    // them, and Ctrl+Q during their duplicate check: nothing is doubled,
    // and what was not checked is offered at the next start, whose run
    // folds it in.
    void aQuitDuringAReimportIntoALargeLibrary()
    {
        if (!largeLibraryRuns())
            QSKIP("a run of minutes: make test-crash-large");
        const QString home = QStringLiteral("large-reimport");
        const QString email = home + QStringLiteral("@example.org");
        const int entries = 20000;
        QString earlier;
        QString later;
        QProcess program;
        const qulonglong window = startWithTwoLargeImports(program, home, entries, &earlier, &later);
        QVERIFY2(window, qPrintable(programOutput(home)));
        QVERIFY2(waitForLog(home, QStringLiteral("Filed the import of"), 2, 900000),
                 qPrintable(programOutput(home)));
        QVERIFY(addFile(program, window, earlier));
        QVERIFY2(waitForLog(home, QStringLiteral("Finished importing"), 3, 120000),
                 qPrintable(programOutput(home)));
        QTest::qWait(5000);
        QElapsedTimer ending;
        ending.start();
        QCOMPARE(quit(program, window), 0);
        qInfo() << "the quit took" << ending.elapsed() << "ms";

        const Account account = libraryAccount(email);
        const LibraryState quitted = libraryState(home, account);
        qInfo() << "after the quit:" << quitted.documents << "documents, journal:"
                << quitted.journal;
        QCOMPARE(quitted.documents, 2 * entries);
        QCOMPARE(quitted.titles, 2 * entries);
        if (!quitted.journal.isEmpty())
            importAgainLeavesEachEntryOnce(home, account, 3, 2 * entries,
                                           QStringLiteral("Import Not Finished"));
    }

    // The program rests while a newcomer reads what the first start shows:
    // the welcome panel, each page of the guide over the window, and a long
    // notice in a notification bar.
    void restsWhileTheFirstStartPanelsShow()
    {
        const QString home = QStringLiteral("resting");
        QProcess program;
        qulonglong window = 0;
        qulonglong welcome = 0;
        startSignedIn(program, home, &window, &welcome);
        if (QTest::currentTestFailed())
            return;
        // The start-up's own work (the first sync among it) is done.
        QVERIFY2(QTest::qWaitFor([&] { return finishedSyncs(home) > 0; }, 60000),
                 qPrintable(programOutput(home)));
        QTest::qWait(2000);
        QVERIFY(restsWhile(program, "the welcome panel open"));

        focus(welcome);
        keys({QStringLiteral("Escape")});
        QVERIFY(windowGone(welcome));
        // The guide opens on its first page, "Add and Create".
        QPoint next;
        QVERIFY(QTest::qWaitFor([&] { return !(next = guideButton(window)).isNull(); }, 10000));
        QTest::qWait(1000);
        QVERIFY(restsWhile(program, "the welcome panel closed and the guide's first page open"));
        for (const char *page : {"the guide's second page open", "the guide's last page open"}) {
            // Where the page settled: the first sight of its button may be of
            // a page still being laid out on a slow machine.
            next = guideButton(window);
            QVERIFY2(!next.isNull(), page);
            click(next);
            QPoint moved;
            // Each page points at another part of the window.
            QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 moved = guideButton(window);
                                 return !moved.isNull() && moved != next;
                             },
                             10000),
                     page);
            next = moved;
            QTest::qWait(1000);
            QVERIFY(restsWhile(program, page));
        }
        // The last page's button closes the guide.
        next = guideButton(window);
        QVERIFY(!next.isNull());
        click(next);
        QVERIFY(QTest::qWaitFor([&] { return guideButton(window).isNull(); }, 10000));

        // The external library's read-only notice takes three lines of the
        // library's notification bar; its row is the last but one of the
        // folder list of a new library.
        const int yellowBefore = notificationYellow(window);
        click(windowRect(window).topLeft() + QPoint(72, 296));
        QVERIFY2(QTest::qWaitFor([&] { return notificationYellow(window) > yellowBefore + 5000; },
                                 10000),
                 "the library's notification bar did not open");
        QTest::qWait(1000);
        QVERIFY(restsWhile(program, "a long notice in the notification bar"));

        QCOMPARE(quit(program, window), 0);
    }

    // The system's polite request to stop quits the program as the Quit
    // command does, even with a modal panel open: the window keeps its
    // settings and the next start finds a clean end.
    void terminationSignalQuitsCleanly()
    {
        const QString home = QStringLiteral("signalled");
        QProcess program;
        qulonglong window = 0;
        qulonglong welcome = 0;
        startSignedIn(program, home, &window, &welcome);
        if (QTest::currentTestFailed())
            return;

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        QVERIFY2(program.waitForFinished(10000), "still running 10 s after SIGTERM");
        QVERIFY(timer.elapsed() < 10000);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        {
            QSettings settings(settingsFile(home), QSettings::IniFormat);
            QVERIFY(!settings.value(QStringLiteral("geometry/mainWindow")).toByteArray().isEmpty());
            QCOMPARE(settings.value(QStringLiteral("CrashReport/lastRunExitedCleanly")).toBool(),
                     true);
        }

        // The next start of the same home; Ctrl+C (SIGINT) ends this one.
        QProcess again;
        startProgram(again, home);
        QVERIFY2(waitForMainWindow(again),
                 qPrintable(programOutput(home)));
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return programOutput(home).count(
                                            QStringLiteral("last run exited cleanly"))
                                     >= 2;
                         },
                         30000),
                 qPrintable(programOutput(home)));
        QVERIFY(!programOutput(home).contains(QStringLiteral("did not exit cleanly")));
        timer.restart();
        QCOMPARE(::kill(pid_t(again.processId()), SIGINT), 0);
        QVERIFY2(again.waitForFinished(10000), "still running 10 s after SIGINT");
        QCOMPARE(again.exitStatus(), QProcess::NormalExit);
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(programOutput(home).count(QStringLiteral("CrashHandler::notifyShutdown")), 2);
    }

    // Another run in a home of its own: the same address with another
    // password is refused, and the wizard stays.
    void wrongPasswordIsRefused()
    {
        QProcess program;
        startProgram(program, QStringLiteral("third"));
        const qulonglong wizard = waitForWindow(QStringLiteral("Welcome to Corvanta Dorazer"), program);
        QVERIFY2(wizard, qPrintable(programOutput(QStringLiteral("third"))));
        signIn(wizard, QStringLiteral("not the password"), false);
        QVERIFY(TestTime::waitFor(
                [&] {
                    return programOutput(QStringLiteral("third"))
                            .contains(QStringLiteral("Incorrect E-mail address or password"));
                },
                30000));
        QVERIFY(program.state() == QProcess::Running);
        QVERIFY(!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QStringLiteral("^Corvanta Dorazer$")})
                         .toULongLong());
        focus(wizard);
        keys({QStringLiteral("Escape")});
        QVERIFY(program.waitForFinished(30000));
    }

    // Starting, signing in and quitting print no Qt warning.
    void startSignInAndQuitPrintNoQtWarning()
    {
        const QString home = QStringLiteral("quiet");
        QProcess program;
        const qulonglong window
                = startAsNewcomer(program, home, QStringLiteral("quiet@example.org"));
        QVERIFY2(window, qPrintable(programOutput(home)));
        QCOMPARE(quit(program, window), 0);
        const QStringList warnings = qtWarnings(home);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // A PDF whose first page alone tells what it is: the list and the
    // service get its title and both authors from the trained extraction,
    // which finds its word lists and models in the build's resources.
    void importedPdfShowsItsTitleAndAuthors()
    {
        const QString home = QStringLiteral("reader");
        const QString email = QStringLiteral("reader@example.org");
        const QString pdf = path(QStringLiteral("tidal-patterns.pdf"));
        QVERIFY(ImportedArticle::write(pdf));

        QProcess program;
        const qulonglong window = startAsNewcomer(program, home, email);
        QVERIFY2(window, qPrintable(programOutput(home)));
        QVERIFY(addFile(program, window, pdf));

        QVariantList documents;
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             sync(window);
                             QTest::qWait(2000);
                             documents = serviceDocuments(email, m_password);
                             return !documents.isEmpty();
                         },
                         60000),
                 qPrintable(programOutput(home)));
        QCOMPARE(documents.size(), 1);
        // For the picture kept for people to look at: the user guide's first
        // bubble closed (it stands over the list) and the imported row, the
        // list's first, selected, so the details show beside it.
        for (const QPoint &at : {QPoint(451, 101), QPoint(580, 150)}) {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                     QString::number(window), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("1")});
            QTest::qWait(500);
        }
        QTest::qWait(2000);
        saveScreenshot(window, QStringLiteral("end-to-end-imported.png"));

        // Ctrl+F reaches the search field while the list has the focus (the
        // row clicked above): the words typed go into the field and filter
        // the library, so the row leaves the list. Typed into the list they
        // would change neither.
        const QRect area = windowRect(window);
        const QRect searchField(area.x() + 600, area.y() + 30, 290, 22);
        const QRect firstRow(area.x() + 240, area.y() + 136, 400, 28);
        const QImage listed = screen();
        focus(window);
        keys({QStringLiteral("ctrl+f")});
        type(QStringLiteral("zqxjvk"));
        keys({QStringLiteral("Return")});
        QImage searched;
        const bool filtered = TestTime::waitFor(
                [&] {
                    searched = screen();
                    return changedShare(listed, searched, searchField) > 0.02
                            && changedShare(listed, searched, firstRow) > 0.5;
                },
                10000);
        searched.save(qEnvironmentVariable("CORVANTA_BUILD_DIR", QDir::currentPath())
                      + QStringLiteral("/end-to-end-find.png"));
        QVERIFY2(filtered, "Ctrl+F did not take the typed words to the search field");

        // My Publications from the sidebar: its page takes the list's place
        // inside the window; nothing shows outside the window. Escape in the
        // search field first gives the library back.
        keys({QStringLiteral("Escape")});
        // The row's text, not the selection's fill, comes back.
        QVERIFY(screenShows([&](const QImage &now) {
            return changedShare(searched, now, firstRow) > 0.03;
        }));
        QTest::qWait(300);
        const QImage library = screen();
        const QRect outside(0, 0, library.width(), area.top());
        const QRect page(area.x() + 400, area.y() + 150, 500, 400);
        click(area.topLeft() + QPoint(94, 223));
        QImage shown;
        QVERIFY2(screenShows([&](const QImage &now) { return changedShare(library, now, page) > 0.5; },
                             &shown),
                 "My Publications did not open in the list area");
        QCOMPARE(changedShare(library, shown, outside), 0.0);
        // Its "What's this?" page, in the same place.
        click(area.topLeft() + QPoint(641, 420));
        QImage info;
        QVERIFY2(screenShows([&](const QImage &now) { return changedShare(shown, now, page) > 0.1; },
                             &info),
                 "What's this? did not turn the page");
        QCOMPARE(changedShare(library, info, outside), 0.0);
        // Left by the sidebar: the library's list is back.
        click(area.topLeft() + QPoint(90, 118));
        QVERIFY2(screenShows([&](const QImage &now) {
                     return changedShare(library, now, firstRow) < 0.1;
                 }),
                 "All Documents did not bring the list back");

        // The row picked in Library as Table stays picked in Library as
        // Citations (View menu, its first entry), and Delete there moves
        // that document to the trash.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                 QStringLiteral("580"), QStringLiteral("150"), QStringLiteral("click"),
                 QStringLiteral("1")});
        QImage picked;
        QVERIFY(screenShows([&](const QImage &now) { return changedShare(library, now, firstRow) > 0.5; },
                            &picked));
        // The selection's fill, as the sidebar's current row shows it.
        const QRgb selected = picked.pixel(area.topLeft() + QPoint(190, 118)) & 0xffffff;
        // Left of the pointer, which stays where it clicked.
        const QRect rowFill(area.x() + 240, area.y() + 142, 320, 16);
        const auto selectedShare = [&](const QImage &image) {
            int count = 0;
            for (int y = rowFill.top(); y <= rowFill.bottom(); ++y)
                for (int x = rowFill.left(); x <= rowFill.right(); ++x)
                    count += (image.pixel(x, y) & 0xffffff) == selected;
            return double(count) / (rowFill.width() * rowFill.height());
        };
        QVERIFY(selectedShare(picked) > 0.5);
        const QRect header(area.x() + 300, area.y() + 114, 340, 18);
        focus(window);
        keys({QStringLiteral("alt+v"), QStringLiteral("Return")});
        QVERIFY2(screenShows([&](const QImage &now) { return changedShare(picked, now, header) > 0.2; }),
                 "Library as Citations did not show");
        QVERIFY2(screenShows([&](const QImage &now) { return selectedShare(now) > 0.5; }),
                 "the picked row is not highlighted in Library as Citations");
        keys({QStringLiteral("Delete")});
        // Not only unpicked: the row is gone, its place one flat colour.
        QVERIFY2(screenShows([&](const QImage &now) {
                     return selectedShare(now) < 0.05 && colourCount(now.copy(rowFill)) <= 2;
                 }),
                 "Delete in Library as Citations left the row");
        saveScreenshot(window, QStringLiteral("end-to-end-citations-deleted.png"));

        QCOMPARE(quit(program, window), 0);

        const QVariantMap document = documents.first().toMap();
        QCOMPARE(document.value(QStringLiteral("title")).toString(), ImportedArticle::title());
        QStringList surnames;
        for (const QVariant &author : document.value(QStringLiteral("authors")).toList())
            surnames.append(author.toMap().value(QStringLiteral("last_name")).toString());
        QCOMPARE(surnames, ImportedArticle::authorSurnames());

        const QString output = programOutput(home);
        QVERIFY2(!output.contains(QStringLiteral("Resource not found")), qPrintable(output));
        const QStringList warnings = qtWarnings(home);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Two articles added one after the other and sorted by title in the
    // table; Library as Citations lists them by author, the other way
    // round. Back in the table the rows are in title order again, as the
    // arrow over them says.
    void tableKeepsItsOrderAfterTheCitationsView()
    {
        const QString home = QStringLiteral("sorter");
        const QString email = QStringLiteral("sorter@example.org");
        const QString tidal = path(QStringLiteral("sorted/tidal.pdf"));
        const QString wading = path(QStringLiteral("sorted/wading.pdf"));
        QVERIFY(QDir().mkpath(QFileInfo(tidal).path()));
        QVERIFY(ImportedArticle::write(tidal));
        // By title after the first, by author before it.
        QVERIFY(ImportedArticle::write(wading, QStringLiteral("Wading Birds of Salt Marshes"),
                                       "ELEANOR ABBOTT", "THOMAS WRIGHT", "1204.05678"));

        QProcess program;
        const qulonglong window = startAsNewcomer(program, home, email);
        QVERIFY2(window, qPrintable(programOutput(home)));
        int added = 0;
        for (const QString &pdf : {tidal, wading}) {
            QVERIFY(addFile(program, window, pdf));
            ++added;
            QVERIFY2(TestTime::waitFor(
                             [&] {
                                 sync(window);
                                 QTest::qWait(2000);
                                 return serviceDocuments(email, m_password).size() == added;
                             },
                             60000),
                     qPrintable(programOutput(home)));
        }
        // The user guide's first bubble, up since the welcome closed, is
        // closed: it stands over the list.
        const QRect area = windowRect(window);
        click(area.topLeft() + QPoint(451, 101));
        QTest::qWait(1000);
        // The pointer rests on the details, away from the rows it would
        // light up.
        const auto restPointer = [&] {
            xdotool({QStringLiteral("mousemove"), QString::number(area.x() + 840),
                     QString::number(area.y() + 450)});
            QTest::qWait(500);
        };
        restPointer();
        // The title cells of both rows, inside any frame the focus draws.
        const QRect titles(area.x() + 412, area.y() + 137, 120, 57);
        const QRect header(area.x() + 236, area.y() + 114, 410, 18);
        const QImage byAdded = screen();
        click(area.topLeft() + QPoint(430, 123));
        QImage sorted;
        const bool resorted = screenShows(
                [&](const QImage &now) { return changedShare(byAdded, now, titles) > 0.1; },
                &sorted);
        sorted.save(qEnvironmentVariable("CORVANTA_BUILD_DIR", QDir::currentPath())
                    + QStringLiteral("/end-to-end-sorted-by-title.png"));
        QVERIFY2(resorted, "a click on Title did not sort the rows");
        QTest::qWait(500);
        restPointer();
        const QImage byTitle = screen();

        focus(window);
        keys({QStringLiteral("alt+v"), QStringLiteral("Return")});
        QVERIFY2(screenShows([&](const QImage &now) { return changedShare(byTitle, now, header) > 0.2; }),
                 "Library as Citations did not show");
        QTest::qWait(500);
        // Library as Table, the View menu's second entry.
        keys({QStringLiteral("alt+v"), QStringLiteral("Down"), QStringLiteral("Return")});
        QImage back;
        const bool inTitleOrder = screenShows(
                [&](const QImage &now) {
                    return changedShare(byTitle, now, header) < 0.02
                            && changedShare(byTitle, now, titles) < 0.02;
                },
                &back);
        back.save(qEnvironmentVariable("CORVANTA_BUILD_DIR", QDir::currentPath())
                  + QStringLiteral("/end-to-end-back-in-the-table.png"));
        QVERIFY2(inTitleOrder, "back in the table, the rows are not in the order its arrow names");
        QCOMPARE(quit(program, window), 0);
    }
};

CORVANTA_TEST_CLASS(EndToEndTest)
#include "tst_EndToEnd.moc"
