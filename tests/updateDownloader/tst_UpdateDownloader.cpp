/*
 * Drives UpdateDownloader against a local server and checks the requests it sends, the signals it
 * emits, the state it ends in and the files it leaves. Checking and downloading are separate
 * steps: checkForUpdate() fetches changelog.html, downloadUpdate() fetches file_list.xml and then
 * the files it names. The helpers build that list with matching sizes and digests, so a test
 * spoils just the part it is about. Signal spies are attached before the call that starts the
 * work, and the event loop has to run for answers to arrive. Message box, channel setting and
 * download folder are tested without a server.
 */
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"

#include "shared/account/Account.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "updateDownloader/UpdateDownloader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QMessageBox>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

// The update server for these tests: a TLS server on 127.0.0.1 with the
// committed certificate, a downloader for version 1.2.3 and a fresh folder.
class UpdateDownloaderTest : public QObject
{
    Q_OBJECT

    static QByteArray sha1Hex(const QByteArray &bytes)
    {
        // toHex() gives lowercase digits, the form the downloader compares with.
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    }

    static QString serverHost(const TestHttpServer &server)
    {
        return QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    }

    // The defaults make the plainest case: a silent check on the release channel without an
    // account. The caller owns the result and declares it after the server and the temporary
    // folder, so it is destroyed before them.
    std::unique_ptr<UpdateDownloader> makeDownloader(const TestHttpServer &server,
                                                     const QString &directory,
                                                     UpdateDownloader::UpdateChannel channel
                                                     = UpdateDownloader::ReleaseChannel,
                                                     const QString &profileUuid = QString(),
                                                     UpdateDownloader::UpdateCheckMode mode
                                                     = UpdateDownloader::SilentCheck)
    {
        Account account;
        // An empty uuid stands for no account; the request then carries no account item.
        account.setProfileUuid(profileUuid);
        return std::make_unique<UpdateDownloader>(serverHost(server), QStringLiteral("1.2.3"),
                                                  QDir(directory), applicationDebugLog(), account,
                                                  mode, channel);
    }

    static QByteArray updatePath(const QByteArray &file)
    {
        // The version has to be the one makeDownloader() passes, and the platform part is fixed.
        // Handlers compare the whole path, so both have to match what the downloader asks for.
        return "/autoupdates/from-1.2.3/Linux-x64/" + file;
    }

    static QByteArray fileEntry(const QByteArray &name, const QByteArray &body,
                                const QByteArray &extra = QByteArray())
    {
        // Size and digest come from the body, so an entry is consistent by itself; the body "a"
        // gives size 1. The extra elements go in last, which is how a test adds a source. Names
        // are inserted unescaped and must not contain XML markup.
        return "<file><name>" + name + "</name><size>" + QByteArray::number(body.size())
                + "</size><hash>" + sha1Hex(body) + "</hash><permissions>30549</permissions>"
                + extra + "</file>";
    }

    static QByteArray fileList(const QByteArray &entries)
    {
        // An empty argument gives a well-formed list with nothing to install.
        return "<?xml version=\"1.0\"?>\n<update>\n  <install>" + entries + "</install>\n</update>\n";
    }

private slots:
    // Qt Test runs this once before the test methods; the TLS connections to the local server rely
    // on it.
    void initTestCase() { TestHttpServer::trustTestCertificate(); }

    void changelogRequest_data()
    {
        // Channel and mode travel as int and are cast back in the test, so the enums need no
        // registration as metatypes.
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("profileUuid");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("extraItems");

        // The defaults leave no trace in the query: the release channel, a silent check and an
        // empty uuid add no item.
        QTest::newRow("silent release, no account")
                << int(UpdateDownloader::ReleaseChannel) << QString()
                << int(UpdateDownloader::SilentCheck) << QStringList();
        // The order matters, as the whole list is compared: channel, then account, then
        // explicitCheck.
        QTest::newRow("preview with account, explicit")
                << int(UpdateDownloader::PreviewChannel) << QStringLiteral("uuid-1")
                << int(UpdateDownloader::ExplicitCheck)
                << QStringList{QStringLiteral("channel=preview"), QStringLiteral("account=uuid-1"),
                               QStringLiteral("explicitCheck=1")};
        QTest::newRow("release with account")
                << int(UpdateDownloader::ReleaseChannel) << QStringLiteral("uuid-2")
                << int(UpdateDownloader::SilentCheck)
                << QStringList{QStringLiteral("account=uuid-2")};
    }

    void changelogRequest()
    {
        QFETCH(int, channel);
        QFETCH(QString, profileUuid);
        QFETCH(int, mode);
        QFETCH(QStringList, extraItems);

        TestHttpServer server(true);
        server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, "<html>news</html>", "text/html");
        });
        QTemporaryDir dir;
        auto downloader = makeDownloader(server, dir.path(),
                                         UpdateDownloader::UpdateChannel(channel), profileUuid,
                                         UpdateDownloader::UpdateCheckMode(mode));
        QSignalSpy found(downloader.get(), &UpdateDownloader::changelogFound);
        downloader->checkForUpdate();
        QVERIFY(found.wait(TestTime::scaled(10000)));
        // The second argument of the signal carries the body as the server sent it.
        QCOMPARE(found.first().at(1).toByteArray(), QByteArray("<html>news</html>"));

        QCOMPARE(server.requestCount(), 1);
        const TestHttpServer::Request request = server.requests().first();
        QCOMPARE(request.path(), updatePath("changelog.html"));
        // The query is cut out of the raw target, since path() comes without it. If there were no
        // question mark, indexOf() would give -1 and the whole target would be parsed, which the
        // key comparison below rejects.
        const QList<QPair<QString, QString>> items =
                QUrlQuery(QString::fromUtf8(request.target.mid(request.target.indexOf('?') + 1)))
                        .queryItems();
        QStringList keys;
        QStringList tail;
        for (int i = 0; i < items.size(); ++i) {
            keys.append(items[i].first);
            // Of the first six items just the keys and their order are checked; from index 6 on
            // the values count too. In the preview row the item at index 6 is channel=preview.
            if (i >= 6)
                tail.append(items[i].first + QLatin1Char('=') + items[i].second);
        }
        QCOMPARE(keys.mid(0, 6), (QStringList{QStringLiteral("av"), QStringLiteral("id"),
                                              QStringLiteral("cv"), QStringLiteral("l"),
                                              QStringLiteral("ins"), QStringLiteral("osv")}));
        QCOMPARE(tail, extraItems);
        // Finding a changelog does not advance the state; the download starts with a call of its
        // own.
        QCOMPARE(downloader->state(), UpdateDownloader::CheckingChangelog);
    }

    void changelogFailures_data()
    {
        QTest::addColumn<int>("status"); // 0: nothing listens
        QTest::addColumn<bool>("notFound");

        QTest::newRow("404") << 404 << true;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("connection refused") << 0 << false;
        // An answer that sends elsewhere is not the changelog, so no update.
        QTest::newRow("302 redirect") << 302 << false;
        QTest::newRow("303 redirect") << 303 << false;
    }

    void changelogFailures()
    {
        QFETCH(int, status);
        QFETCH(bool, notFound);

        TestHttpServer server(true);
        server.setHandler([status](const TestHttpServer::Request &) {
            TestHttpServer::Response answer = TestHttpServer::text(status, "no");
            // 302 / 100 and 303 / 100 give 3, while 404 and 500 give 4 and 5 and get no Location.
            // The new address is answered by this same handler, so following it would lead to
            // another redirect.
            if (status / 100 == 3)
                answer.header("Location", "/login.html");
            return answer;
        });
        QTemporaryDir dir;
        Account account;
        // With status 0 the host names a closed port, so the server above gets no request and the
        // connection itself fails.
        const QString host = status ? serverHost(server)
                                    : QStringLiteral("127.0.0.1:%1").arg(TestHttpServer::closedPort());
        UpdateDownloader downloader(host, QStringLiteral("1.2.3"), QDir(dir.path()),
                                    applicationDebugLog(), account, UpdateDownloader::SilentCheck,
                                    UpdateDownloader::ReleaseChannel);
        QSignalSpy notFoundSpy(&downloader, &UpdateDownloader::changelogNotFound);
        QSignalSpy failedSpy(&downloader, &UpdateDownloader::changelogCheckFailed);
        QSignalSpy downloadFailedSpy(&downloader, &UpdateDownloader::downloadFailed);
        downloader.checkForUpdate();
        // The sum ends the wait for whichever of the two signals comes; the next line tells which
        // one it was.
        QTRY_COMPARE_WITH_TIMEOUT(notFoundSpy.count() + failedSpy.count(), 1, 10000);
        QCOMPARE(notFoundSpy.count(), notFound ? 1 : 0);
        // A failed check has to give a reason as its first argument.
        if (!notFound)
            QVERIFY(!failedSpy.first().at(0).toString().isEmpty());
        // A failed check is kept apart from a failed download: it emits no downloadFailed and does
        // not move the state to UpdateFailed.
        QCOMPARE(downloadFailedSpy.count(), 0);
        QCOMPARE(downloader.state(), UpdateDownloader::CheckingChangelog);
    }

    void channelSettings()
    {
        Settings *settings = Settings::global();
        // The stored form is "preview" in lowercase. The match is case-sensitive, and a value that
        // does not match falls back to the release channel.
        settings->setValue(Settings::General_UpdateChannel, QStringLiteral("Preview"));
        QCOMPARE(UpdateDownloader::channelFromSettings(settings), UpdateDownloader::ReleaseChannel);
        UpdateDownloader::saveChannelToSettings(settings, UpdateDownloader::PreviewChannel);
        QCOMPARE(settings->storedValue(Settings::General_UpdateChannel).toString(),
                 QStringLiteral("preview"));
        QCOMPARE(UpdateDownloader::channelFromSettings(settings), UpdateDownloader::PreviewChannel);
        UpdateDownloader::saveChannelToSettings(settings, UpdateDownloader::ReleaseChannel);
        // The release channel is saved by removing the value, not by writing a name. This also
        // leaves the global settings without a channel for tests that run later in the same
        // process.
        QVERIFY(!settings->isCustomized(Settings::General_UpdateChannel));
        QVERIFY(!settings->storedValue(Settings::General_UpdateChannel).isValid());
        QCOMPARE(UpdateDownloader::channelFromSettings(settings), UpdateDownloader::ReleaseChannel);
    }

    void downloadsFromEachSource()
    {
        TestHttpServer server(true);
        const QByteArray plain("plain file");
        const QByteArray relative("relative source");
        const QByteArray absolute("absolute source");
        const QByteArray nested("nested file");
        // The entries differ in where their content comes from. Without a source it is the entry's
        // name below the update path; a source with a leading slash is resolved against the
        // server; a full URL is taken as it stands. The nested name needs its folders created
        // below the target, and the last entry has a target in place of content.
        const QByteArray list = fileList(
                fileEntry("plain.bin", plain) + fileEntry("rel.bin", relative, "<source>/mirror/rel.bin?x=1</source>")
                + fileEntry("abs.bin", absolute,
                            "<source>" + server.url(QStringLiteral("/elsewhere/abs.bin")).toEncoded()
                                    + "</source>")
                + fileEntry("sub/dir/nested.bin", nested)
                + "<file><name>link.bin</name><target>plain.bin</target></file>");
        server.setHandler([&](const TestHttpServer::Request &request) {
            const QByteArray path = request.path();
            if (path == updatePath("file_list.xml"))
                return TestHttpServer::text(200, list, "application/xml");
            if (path == updatePath("plain.bin"))
                return TestHttpServer::text(200, plain);
            // The query of a source has to reach the server; without it the request falls through
            // to the 404 and the download fails.
            if (path == "/mirror/rel.bin" && request.target.endsWith("?x=1"))
                return TestHttpServer::text(200, relative);
            if (path == "/elsewhere/abs.bin")
                return TestHttpServer::text(200, absolute);
            if (path == updatePath("sub/dir/nested.bin"))
                return TestHttpServer::text(200, nested);
            return TestHttpServer::text(404, "missing");
        });
        QTemporaryDir dir;
        // This folder does not exist yet, so a completed run also shows that the downloader
        // creates it.
        const QString folder = dir.filePath(QStringLiteral("download"));
        auto downloader = makeDownloader(server, folder);
        QSignalSpy completed(downloader.get(), &UpdateDownloader::downloadCompleted);
        QSignalSpy failed(downloader.get(), &UpdateDownloader::downloadFailed);
        downloader->downloadUpdate();
        QVERIFY(completed.wait(TestTime::scaled(10000)));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(completed.first().at(0).toString(), QDir(folder).absolutePath());
        QCOMPARE(downloader->state(), UpdateDownloader::FilesComplete);

        // The marker keeps a missing file apart from an empty one in the comparisons below.
        const auto contents = [&folder](const QString &name) {
            QFile file(QDir(folder).filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
        };
        // The list is stored next to the files, byte for byte as it was served.
        QCOMPARE(contents(QStringLiteral("file_list.xml")), list);
        QCOMPARE(contents(QStringLiteral("plain.bin")), plain);
        QCOMPARE(contents(QStringLiteral("rel.bin")), relative);
        QCOMPARE(contents(QStringLiteral("abs.bin")), absolute);
        QCOMPARE(contents(QStringLiteral("sub/dir/nested.bin")), nested);
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("link.bin"))));
        // The list and four files; the target entry starts no request.
        QCOMPARE(server.requestCount(), 5);
        QVERIFY(server.requestsTo("/mirror/rel.bin").first().target.endsWith("?x=1"));
        // A file without a source of its own is requested without a query, unlike the changelog.
        QVERIFY(!server.requestsTo(updatePath("plain.bin")).first().target.contains('?'));
    }

    void refusedEntries_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("messageStart");

        // The scheme is the point here: a source outside TLS makes the update fail. The test
        // compares the start of the message, so the details after it are left open.
        QTest::newRow("plain HTTP source")
                << fileEntry("a.bin", "a", "<source>http://127.0.0.1:9/a.bin</source>")
                << QStringLiteral("Unable to download update\n\nDetails: ");
        QTest::newRow("absolute name") << fileEntry("/tmp/corvanta-update-escape.bin", "a")
                                       << QStringLiteral("Unable to save downloaded file /tmp/");
        QTest::newRow("parent step") << fileEntry("../escape.bin", "a")
                                     << QStringLiteral("Unable to save downloaded file ../");
        // This name goes down one folder and up two, which leads to the same place as
        // "../escape.bin". A check of the first step alone would let it through.
        QTest::newRow("parent step inside") << fileEntry("sub/../../escape.bin", "a")
                                            << QStringLiteral("Unable to save downloaded file sub/");
        // The checked list itself must not be replaced by an entry of it.
        QTest::newRow("the list's own name")
                << fileEntry("file_list.xml", "a", "<source>/elsewhere/a.bin</source>")
                << QStringLiteral("Unable to save downloaded file file_list.xml");
    }

    void refusedEntries()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, messageStart);

        TestHttpServer server(true);
        // The valid entry comes first, which shows that a bad entry further down holds back the
        // ones before it as well.
        const QByteArray list = fileList(fileEntry("good.bin", "good") + entry);
        server.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == updatePath("file_list.xml"))
                return TestHttpServer::text(200, list);
            // The bodies match the listed digests, so an entry that got through would be saved and
            // then found by the checks below.
            return TestHttpServer::text(200, request.path().endsWith("good.bin") ? "good" : "a");
        });
        QTemporaryDir dir;
        // Two levels below the temporary folder, so a step to the parent ends at work/escape.bin,
        // still inside what is removed afterwards.
        const QString folder = dir.filePath(QStringLiteral("work/download"));
        auto downloader = makeDownloader(server, folder);
        QSignalSpy completed(downloader.get(), &UpdateDownloader::downloadCompleted);
        QSignalSpy failed(downloader.get(), &UpdateDownloader::downloadFailed);
        downloader->downloadUpdate();
        QVERIFY(failed.wait(TestTime::scaled(10000)));
        QVERIFY2(failed.first().at(0).toString().startsWith(messageStart),
                 qPrintable(failed.first().at(0).toString()));
        // Gives a late request or another signal time to appear; without the wait the counts below
        // could be read too early.
        QTest::qWait(200);
        QCOMPARE(completed.count(), 0);
        // The entries are checked before the first file is requested, so even good.bin is not
        // asked for.
        QCOMPARE(server.requestCount(), 1); // the list only
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/corvanta-update-escape.bin")));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("work/escape.bin"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("escape.bin"))));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("good.bin"))));
    }

    void digestMismatch_data()
    {
        QTest::addColumn<QByteArray>("hashElement");
        QTest::addColumn<bool>("existing");

        // The uppercase case holds the right digest for the served content and so fails on the
        // case of its letters alone. The blank case shows that a space does not pass for a digest
        // either.
        const QList<QPair<const char *, QByteArray>> hashes {
                {"different digest", "<hash>" + sha1Hex("something else") + "</hash>"},
                {"uppercase digest", "<hash>" + sha1Hex("content").toUpper() + "</hash>"},
                // An entry without a digest must not take any content.
                {"no hash", QByteArray()},
                {"empty hash", QByteArray("<hash></hash>")},
                {"blank hash", QByteArray("<hash> </hash>")}};
        for (const auto &hash : hashes) {
            // The name is formatted from the case, and each case gives two rows, so five cases
            // make ten.
            QTest::addRow("%s", hash.first) << hash.second << false;
            // A file an earlier download left stays as it was.
            QTest::addRow("%s, file already there", hash.first) << hash.second << true;
        }
    }

    void digestMismatch()
    {
        QFETCH(QByteArray, hashElement);
        QFETCH(bool, existing);

        TestHttpServer server(true);
        // The size is right for "content", 7 bytes, which leaves the digest as the one thing to
        // object to.
        const QByteArray list
                = fileList("<file><name>f.bin</name><size>7</size>" + hashElement + "</file>");
        server.setHandler([&](const TestHttpServer::Request &request) {
            return TestHttpServer::text(200, request.path() == updatePath("file_list.xml")
                                                     ? list
                                                     : QByteArray("content"));
        });
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("f.bin"));
        if (existing) {
            // The file is closed at the end of the block, so its bytes are written before the
            // download starts. "earlier" has 7 bytes as well, so the size does not tell the old
            // content from the new.
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            QCOMPARE(earlier.write("earlier"), qint64(7));
        }
        auto downloader = makeDownloader(server, dir.path());
        QSignalSpy completed(downloader.get(), &UpdateDownloader::downloadCompleted);
        QSignalSpy failed(downloader.get(), &UpdateDownloader::downloadFailed);
        downloader->downloadUpdate();
        QVERIFY(failed.wait(TestTime::scaled(10000)));
        QCOMPARE(failed.first().at(0).toString(),
                 QStringLiteral("Downloaded file hash does not match for file f.bin"));
        QCOMPARE(completed.count(), 0);
        QStringList files {QStringLiteral("file_list.xml")};
        if (existing) {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("earlier"));
            // Sorted by name, "f.bin" comes before "file_list.xml", because the dot sorts before
            // the letter i.
            files.prepend(QStringLiteral("f.bin"));
        }
        // Hidden files are listed too, so a partial download left behind under a dot name would
        // break the comparison.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
        QCOMPARE(downloader->state(), UpdateDownloader::UpdateFailed);
    }

    void endings_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<int>("fileStatus");
        QTest::addColumn<int>("completedCount");
        QTest::addColumn<int>("failedCount");
        QTest::addColumn<QString>("message");

        // A failing file emits its own signal, so two files give two failures and no completion.
        QTest::newRow("two files fail") << fileList(fileEntry("a", "a") + fileEntry("b", "b"))
                                        << 500 << 0 << 2 << QStringLiteral("Unable to download update");
        // With nothing to fetch the download still has to complete, here and in the row with the
        // empty list. The file status plays no part in these rows.
        QTest::newRow("only target entries")
                << fileList("<file><name>l</name><target>x</target></file>") << 200 << 1 << 0
                << QString();
        QTest::newRow("empty install list") << fileList(QByteArray()) << 200 << 1 << 0 << QString();
        QTest::newRow("unparsable list") << QByteArray("this is no list <") << 200 << 0 << 1
                                         << QStringLiteral("Unable to parse update instructions");
    }

    void endings()
    {
        QFETCH(QByteArray, list);
        QFETCH(int, fileStatus);
        QFETCH(int, completedCount);
        QFETCH(int, failedCount);
        QFETCH(QString, message);

        TestHttpServer server(true);
        server.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == updatePath("file_list.xml"))
                return TestHttpServer::text(200, list);
            return TestHttpServer::text(fileStatus, "x");
        });
        QTemporaryDir dir;
        auto downloader = makeDownloader(server, dir.path());
        QSignalSpy completed(downloader.get(), &UpdateDownloader::downloadCompleted);
        QSignalSpy failed(downloader.get(), &UpdateDownloader::downloadFailed);
        downloader->downloadUpdate();
        // Waits for the expected total of both signals. A signal of the wrong kind ends the wait
        // as well and is then caught by the separate counts.
        QTRY_COMPARE_WITH_TIMEOUT(completed.count() + failed.count(),
                                  completedCount + failedCount, 10000);
        QTest::qWait(300); // nothing more follows
        QCOMPARE(completed.count(), completedCount);
        QCOMPARE(failed.count(), failedCount);
        // In rows that complete, the spy is empty and the loop does nothing. qAsConst keeps the
        // range-for from detaching the list.
        for (const QList<QVariant> &arguments : qAsConst(failed))
            QVERIFY(arguments.at(0).toString().startsWith(message));
    }

    void cancelWhileDownloading()
    {
        TestHttpServer server(true);
        const QByteArray list = fileList(fileEntry("a", "a") + fileEntry("b", "b"));
        server.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == updatePath("file_list.xml"))
                return TestHttpServer::text(200, list);
            TestHttpServer::Response response;
            // The files get no answer, so both requests are still open when the update is
            // canceled.
            response.hang = true;
            return response;
        });
        QTemporaryDir dir;
        auto downloader = makeDownloader(server, dir.path());
        QSignalSpy canceled(downloader.get(), &UpdateDownloader::downloadCanceled);
        QSignalSpy failed(downloader.get(), &UpdateDownloader::downloadFailed);
        QSignalSpy completed(downloader.get(), &UpdateDownloader::downloadCompleted);
        downloader->downloadUpdate();
        // The list and the two files. Since neither file is answered, the count reaches 3 only if
        // the second is requested without waiting for the first.
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 3, 10000);
        downloader->cancelUpdate();
        QTest::qWait(300);
        QCOMPARE(canceled.count(), 1);
        // The two open requests must not be reported as failures. Cancelling has a signal of its
        // own, emitted once for the whole update, but it shares the UpdateFailed state.
        QCOMPARE(failed.count(), 0);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(downloader->state(), UpdateDownloader::UpdateFailed);
    }

    void progressCountsListedSizes()
    {
        TestHttpServer server(true);
        const QByteArray small(100, 's');
        const QByteArray large(300, 'l');
        const QByteArray list = fileList(fileEntry("small", small) + fileEntry("large", large));
        server.setHandler([&](const TestHttpServer::Request &request) {
            if (request.path() == updatePath("file_list.xml"))
                return TestHttpServer::text(200, list);
            TestHttpServer::Response response =
                    TestHttpServer::text(200, request.path().endsWith("small") ? small : large);
            // Without an announced length the total has to come from the sizes in the list: 100 +
            // 300 = 400.
            response.announceLength = false;
            return response;
        });
        QTemporaryDir dir;
        auto downloader = makeDownloader(server, dir.path());
        QSignalSpy progress(downloader.get(), &UpdateDownloader::downloadProgress);
        QSignalSpy completed(downloader.get(), &UpdateDownloader::downloadCompleted);
        downloader->downloadUpdate();
        QVERIFY(completed.wait(TestTime::scaled(10000)));
        QVERIFY(!progress.isEmpty());
        // The first report comes before the other file has answered.
        QCOMPARE(progress.first().at(1).value<size_t>(), size_t(400));
        // Argument 0 counts what has been received and argument 1 is the total. At the end both
        // files are in, so the two agree.
        QCOMPARE(progress.last().at(0).value<size_t>(), size_t(400));
    }

    void updateProblemBox_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("logPath");
        QTest::addColumn<QString>("text");

        QTest::newRow("download, no log") << int(UpdateDownloader::DownloadError) << QString()
                                          << QStringLiteral("There was a problem downloading the update.");
        QTest::newRow("install, with log") << int(UpdateDownloader::InstallError)
                                           << QStringLiteral("/tmp/logs/update-log")
                                           << QStringLiteral("There was a problem installing the update.");
    }

    void updateProblemBox()
    {
        QFETCH(int, type);
        QFETCH(QString, logPath);
        QFETCH(QString, text);

        QString title;
        QString shownText;
        QString informative;
        int buttons = 0;
        // showError() does not return until the box is closed, so the click has to be scheduled
        // beforehand. The timer fires inside the event loop of the box, and the captured locals
        // are still alive then.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The texts are copied out before the click, because the box may be gone once it is
            // closed.
            title = box->windowTitle();
            shownText = box->text();
            informative = box->informativeText();
            buttons = box->buttons().size();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        UpdateDownloader::showError(UpdateDownloader::ErrorType(type),
                                    QStringLiteral("Bad <b>reply</b>"), logPath, nullptr);
        QCOMPARE(title, QStringLiteral("Update Problem"));
        QCOMPARE(shownText, text);
        QCOMPARE(buttons, 1);
        QVERIFY(informative.contains(QLatin1String("/download-corvanta-desktop\">")));
        // The informative text holds links and is therefore HTML, so markup in the error message
        // has to be escaped to show up as typed.
        QVERIFY(informative.contains(QLatin1String("Details: Bad &lt;b&gt;reply&lt;/b&gt;")));
        // One comparison covers both rows: the link is there with a log path and absent without
        // one. The path starts with a slash itself, hence the three slashes in the file URL.
        QCOMPARE(informative.contains(QLatin1String("<a href=\"file:///tmp/logs/update-log\">update log</a>")),
                 !logPath.isEmpty());
    }

    void downloadDirectoryIsPrivateAndFresh()
    {
        const QString first = UpdateDownloader::createDownloadDirectory();
        const QString second = UpdateDownloader::createDownloadDirectory();
        QVERIFY(!first.isEmpty());
        // A second call must not hand out the folder of the first, even while that one still
        // exists.
        QVERIFY(first != second);
        // Qt reports the User flags for the account running the process. It owns the folder, so
        // these flags repeat the Owner ones. Comparing for equality rules out access for group and
        // others.
        const QFileDevice::Permissions ownerOnly =
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        QCOMPARE(QFileInfo(first).permissions(), ownerOnly);
        // No QTemporaryDir stands behind these folders here, so the test removes them itself.
        QDir(first).removeRecursively();
        QDir(second).removeRecursively();
    }
};

CORVANTA_TEST_CLASS(UpdateDownloaderTest)
#include "tst_UpdateDownloader.moc"
