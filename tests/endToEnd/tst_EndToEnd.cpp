#include "common/LocalWebServiceProcess.h"
#include "common/TestRegistry.h"

#include "data/Document.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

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

    const QString m_email = QStringLiteral("newcomer@example.org");
    const QString m_password = QStringLiteral("first steps");

    QString path(const QString &name) const { return m_root.filePath(name); }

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
        const bool finished = tool.waitForFinished(15000);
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

    // The titles of the documents the service holds for the account.
    QStringList serviceTitles(const QString &password) const
    {
        const QString token = localWebServiceAccessToken(m_servicePort, m_email, password);
        const QVariantList documents
                = JsonUtils::parse(localWebServiceRequest(m_servicePort, "GET", "/documents/",
                                                          {localWebServiceBearer(token)})
                                           .body)
                          .toList();
        QStringList titles;
        for (const QVariant &document : documents)
            titles.append(document.toMap().value(QStringLiteral("title")).toString());
        return titles;
    }

    // Quits with Ctrl+Q on the window; the exit code, -1 when it stays.
    int quit(QProcess &program, qulonglong window) const
    {
        focus(window);
        keys({QStringLiteral("ctrl+q")});
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished(10000);
            return -1;
        }
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    // Types the account's address and the password into the wizard and
    // presses Return in the password field.
    void signIn(qulonglong wizard, const QString &password, bool staySignedIn) const
    {
        focus(wizard);
        type(m_email);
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

        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_programServerPort = probe.serverPort();
        probe.close();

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

        const qulonglong window = waitForWindow(QStringLiteral("Corvanta Dorazer"), program);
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

        focus(window);
        keys({QStringLiteral("ctrl+o")});
        const qulonglong fileDialog = waitForWindow(QStringLiteral("Add Files"), program, 20000);
        QVERIFY(fileDialog);
        focus(fileDialog);
        type(fixturePdf());
        keys({QStringLiteral("Return")});
        QVERIFY(windowGone(fileDialog));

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
        const QImage shown = screen();
        QVERIFY(!shown.isNull());
        const QString screenshot = qEnvironmentVariable("CORVANTA_BUILD_DIR", QDir::currentPath())
                + QStringLiteral("/end-to-end.png");
        QVERIFY(shown.save(screenshot));
        const QRect area = windowRect(window).intersected(shown.rect());
        QVERIFY(area.width() > 200 && area.height() > 200);
        QVERIFY2(colourCount(shown.copy(area)) > 32, qPrintable(screenshot));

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
        const qulonglong window = waitForWindow(QStringLiteral("Corvanta Dorazer"), program);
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
        QCOMPARE(serviceTitles(m_password).size(), 1);

        // The library file as the program's store reads it.
        const QString profile = localWebServiceRequest(
                                        m_servicePort, "GET", "/profiles/me/",
                                        {localWebServiceBearer(localWebServiceAccessToken(
                                                m_servicePort, m_email, m_password))})
                                        .json()
                                        .value(QStringLiteral("id"))
                                        .toString();
        QVERIFY(!profile.isEmpty());
        Account account = Account::accountFromUserUuidServer(profile, QStringLiteral("127.0.0.1"));
        account.setEmail(m_email);
        {
            RemoteDataStore store(libraryFolder(QStringLiteral("first")), account);
            QVERIFY(store.isOpen());
            Group *library = store.groupFromId(0);
            QVERIFY(library);
            QCOMPARE(library->documents().size(), 1);
        }
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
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
};

CORVANTA_TEST_CLASS(EndToEndTest)
#include "tst_EndToEnd.moc"
