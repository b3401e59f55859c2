/*
 * Runs DocumentFileFetcher against a temporary library, a web service under the tests' control and
 * a recorder in place of the desktop. A file already on disk is handled within the call. A remote
 * one gets a WorkerJob, and once downloaded it is attached to its document and then shown, copied
 * to a target or just left there. The results are read from signals, so FetcherSpies has to be
 * connected before the step under test. A fetcher without setUserAccount() downloads nothing,
 * which is why most tests set an account even where they expect no request.
 */
#include "common/LogCapture.h"
#include "common/RecordingDesktopOpener.h"
#include "common/FileWebService.h"
#include "common/TestRegistry.h"
#include "organizer/OrganizerTestLibrary.h"

#include "data/DocumentFileFetcher.h"
#include "data/DownloadFileJob.h"
#include "data/sync/SyncNotification.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "shared/utils/SecureHash.h"
#include "shared/utils/Singleton.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

namespace FetcherTesting {

// Two contents that differ and so have different hashes; attachments are matched by hash, and the
// tests need to tell them apart.
const QByteArray pdfBytes = "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";
const QByteArray otherPdfBytes = "%PDF-1.4\n2 0 obj << /Other true >> endobj\n%%EOF\n";
// The text shown whenever a file cannot be opened. Several tests compare it literally, including
// the arrow character.
const QString arrowMessage = QStringLiteral(
        "Unable to open this file. If you have a copy of this file on your computer you can "
        "import it via File \u2192 Add Files.");

// Every signal of one fetcher, recorded.
struct FetcherSpies
{
    // Connects to a fetcher that must already exist. Signals emitted earlier are not counted,
    // which one test below makes use of.
    explicit FetcherSpies(DocumentFileFetcher &fetcher)
        : started(&fetcher, &DocumentFileFetcher::fileDownloadStarted)
        , opened(&fetcher, &DocumentFileFetcher::fileOpened)
        , failed(&fetcher, &DocumentFileFetcher::fileOpenFailed)
        , internal(&fetcher, &DocumentFileFetcher::fileForInternalViewer)
        , finished(&fetcher, &DocumentFileFetcher::finished)
    { }

    // Zero means that the fetcher stayed silent altogether, with neither a success nor a failure
    // reported.
    int total() const
    {
        return started.size() + opened.size() + failed.size() + internal.size() + finished.size();
    }
    // QList::value() gives an empty default when the index is out of range, so with no such
    // failure this returns a null pointer and does not assert.
    QSharedPointer<SyncNotification> notification(int i = 0) const
    {
        return failed.value(i).value(0).value<QSharedPointer<SyncNotification>>();
    }
    // The jobs come in the order in which their downloads started; an index beyond them gives a
    // null job.
    WorkerJob::Pointer job(int i) const
    {
        return started.value(i).value(0).value<WorkerJob::Pointer>();
    }

    QSignalSpy started;
    QSignalSpy opened;
    QSignalSpy failed;
    QSignalSpy internal;
    QSignalSpy finished;
};

inline QByteArray contentAt(const QUrl &url)
{
    return OrganizerTestLibrary::read(url.toLocalFile());
}

// Finds an attachment by content and not by position, as a finished download can change the order.
// Without a match the result is a default file with an empty URL.
inline DocumentFile fileWithHash(const Document::Pointer &document, const QString &hash)
{
    const QList<DocumentFile> files = document->files();
    for (const DocumentFile &file : files) {
        if (file.hash() == hash)
            return file;
    }
    return DocumentFile();
}

} // namespace FetcherTesting

class DocumentFileFetcherTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test. Waits up to ten seconds for the shared authentication object to come
    // to rest, so that a request begun in one test does not spill into the next.
    void cleanup()
    {
        QVERIFY(TestTime::waitFor(
                [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000));
    }

    void viewerTypeIsARegisteredMetaType()
    {
        // The constructor has to run before the type is looked up by name. No organizer is needed
        // for that.
        DocumentFileFetcher fetcher(nullptr);
        QVERIFY(QMetaType::type("DocumentFileFetcher::ViewerType") != QMetaType::UnknownType);
    }

    void localFileOpens_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("viewer");
        // The expected route: true for the internal viewer, false for the desktop.
        QTest::addColumn<bool>("internal");

        QTest::newRow("pdf, own viewer") << FetcherTesting::pdfBytes << QStringLiteral("paper.pdf")
                                         << int(DocumentFileFetcher::InternalViewer) << true;
        QTest::newRow("pdf, desktop") << FetcherTesting::pdfBytes << QStringLiteral("paper.pdf")
                                      << int(DocumentFileFetcher::ExternalViewer) << false;
        // A text file goes to the desktop even though the internal viewer was asked for, so the
        // request is a preference that holds for PDFs.
        QTest::newRow("notes, own viewer asked")
                << QByteArray("plain notes") << QStringLiteral("notes.txt")
                << int(DocumentFileFetcher::InternalViewer) << false;
    }

    void localFileOpens()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, fileName);
        QFETCH(int, viewer);
        QFETCH(bool, internal);
        OrganizerTestLibrary library;
        const Document::Pointer document
                = library.addWithUserFile(QStringLiteral("Local"), 2020, fileName, content);
        const QString path = library.user(fileName);
        // Has to exist before open() is called, since it is what receives the files handed to the
        // desktop.
        RecordingDesktopOpener desktop;
        // No account is set: opening a file from the disk works without one.
        DocumentFileFetcher fetcher(&library.organizer);
        FetcherTesting::FetcherSpies spies(fetcher);

        fetcher.open(document, DocumentFileFetcher::ViewerType(viewer));

        // The signals are checked straight after the call with no event loop in between, so this
        // route has to stay synchronous.
        if (internal) {
            QCOMPARE(spies.internal.size(), 1);
            const DocumentFile shown = spies.internal.first().at(0).value<DocumentFile>();
            QCOMPARE(shown.localFilePath(), path);
            // The viewer is told the document as well as the file.
            QCOMPARE(spies.internal.first().at(1).value<Document::Pointer>(), document);
            QVERIFY(desktop.opened.isEmpty());
        } else {
            QCOMPARE(spies.internal.size(), 0);
            QCOMPARE(desktop.opened, QList<QUrl> {QUrl::fromLocalFile(path)});
        }
        // Both routes report the same end: one fileOpened and one finished.
        QCOMPARE(spies.opened.size(), 1);
        QCOMPARE(spies.finished.size(), 1);
        QCOMPARE(spies.failed.size(), 0);
        QCOMPARE(spies.started.size(), 0);
    }

    // The primary file was deleted after its last status check, and the
    // service holds a copy: the user hears of it, nothing is downloaded.
    void vanishedLocalFile_data()
    {
        QTest::addColumn<bool>("givenFile");
        QTest::newRow("primary file") << false;
        QTest::newRow("the attachment given") << true;
    }

    void vanishedLocalFile()
    {
        QFETCH(bool, givenFile);
        FetcherTesting::FileService web;
        web.files.insert(QStringLiteral("fi-1"), FetcherTesting::pdfBytes);
        OrganizerTestLibrary library;
        const QString path = OrganizerTestLibrary::write(library.user(QStringLiteral("gone.pdf")),
                                                         FetcherTesting::pdfBytes);
        DocumentFile attachment = OrganizerTestLibrary::attachment(path);
        // The remote id makes a download possible, so the missing request further down is the
        // fetcher's decision and not for want of a source.
        attachment.setRemoteFileUuid(QStringLiteral("fi-1"));
        const Document::Pointer document
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("Gone"), 2019, {}));
        document->setFiles({attachment});
        QCOMPARE(document->files().first().localFileState(), DocumentFile::Set);
        // Removed after the attachment was made. Its remembered state still says Set, and open()
        // has to find out for itself.
        QVERIFY(QFile::remove(path));

        RecordingDesktopOpener desktop;
        DocumentFileFetcher fetcher(&library.organizer);
        // With an account set, a download would be allowed; the test shows that none is attempted.
        fetcher.setUserAccount(Account());
        FetcherTesting::FetcherSpies spies(fetcher);
        // The two overloads must behave alike, whether the fetcher picks the primary file or is
        // handed the attachment.
        if (givenFile)
            fetcher.open(document, document->files().first(), DocumentFileFetcher::InternalViewer);
        else
            fetcher.open(document, DocumentFileFetcher::InternalViewer);

        QCOMPARE(spies.failed.size(), 1);
        QCOMPARE(spies.notification()->text(), FetcherTesting::arrowMessage);
        QCOMPARE(spies.notification()->detailsText(), QString());
        QCOMPARE(spies.notification()->severity(), SyncNotification::UserWarningNotFatal);
        // The result of the check is written back to the document, not just to a copy that the
        // fetcher used.
        QCOMPARE(document->files().first().localFileState(), DocumentFile::Broken);
        QCOMPARE(spies.finished.size(), 1);
        QCOMPARE(spies.started.size(), 0);
        QCOMPARE(spies.opened.size(), 0);
        // A request would go out through the event loop, so it is given time to show itself before
        // the count is read.
        QTest::qWait(200);
        QCOMPARE(web.fileRequests(), 0);
        QVERIFY(desktop.opened.isEmpty());
    }

    void brokenLink_data()
    {
        // The number selects the set-up: 0 has no document, 1 a document without files, 2 opens a
        // file missing from the disk, and 3 fetches that same file.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withDetail");
        QTest::newRow("no document") << 0 << false;
        QTest::newRow("no attachment") << 1 << false;
        QTest::newRow("missing local file, nothing remote") << 2 << true;
        QTest::newRow("fetch of a file the service lacks") << 3 << true;
    }

    void brokenLink()
    {
        QFETCH(int, kind);
        QFETCH(bool, withDetail);
        OrganizerTestLibrary library;
        const QString missing = library.user(QStringLiteral("never there.pdf"));
        // Stays null for kind 0, which is what the fetcher is given then.
        Document::Pointer document;
        if (kind > 0)
            document = library.add(OrganizerTestLibrary::paper(QStringLiteral("B"), 2001, {}));
        // Has a hash and a path that was never written, but no remote uuid and no catalogue id, so
        // there is nothing to download it by.
        DocumentFile file(FetcherTesting::hashOf("never there"), QUrl::fromLocalFile(missing));
        if (kind >= 2)
            document->setFiles({file});

        DocumentFileFetcher fetcher(&library.organizer);
        fetcher.setUserAccount(Account());
        FetcherTesting::FetcherSpies spies(fetcher);
        if (kind == 3)
            fetcher.fetch(document, file);
        else
            fetcher.open(document, DocumentFileFetcher::ExternalViewer);

        QCOMPARE(spies.failed.size(), 1);
        QCOMPARE(spies.notification()->text(), FetcherTesting::arrowMessage);
        // The detail line names the path and so appears only in the cases that have an attachment.
        // The path is shown with the platform's own separators.
        QCOMPARE(spies.notification()->detailsText(),
                 withDetail ? QStringLiteral("Could not open '%1'")
                                      .arg(QDir::toNativeSeparators(missing))
                            : QString());
        // A failure ends with finished as well, so a listener can rely on that signal to stop
        // waiting.
        QCOMPARE(spies.finished.size(), 1);
        QCOMPARE(spies.started.size(), 0);
        QCOMPARE(spies.opened.size(), 0);
    }

    void withoutAccountNothingIsDownloaded()
    {
        FetcherTesting::FileService web;
        web.files.insert(QStringLiteral("fi-1"), FetcherTesting::pdfBytes);
        OrganizerTestLibrary library;
        const Document::Pointer document
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("R"), 2002, {}));
        document->setFiles(
                {FetcherTesting::remoteOnly(FetcherTesting::pdfBytes, QStringLiteral("fi-1"))});
        LogCapture log;
        // Deliberately left without an account, although the service has the file ready.
        DocumentFileFetcher fetcher(&library.organizer);
        FetcherTesting::FetcherSpies spies(fetcher);

        // Each of the two calls is refused and logged on its own, which makes the two log entries
        // expected below.
        fetcher.open(document, DocumentFileFetcher::InternalViewer);
        fetcher.fetch(document, document->files().first());

        QTest::qWait(200);
        // The refusal shows in the log only: not even fileOpenFailed is emitted.
        QCOMPARE(spies.total(), 0);
        QCOMPARE(log.text().count(QStringLiteral("Cannot download file - no download proxy")), 2);
        QCOMPARE(web.fileRequests(), 0);
        QVERIFY(!fetcher.isFetching());
    }

    // A remote-only PDF is downloaded, replaces every attachment of its hash
    // as the first one, and is opened.
    void remoteFileIsDownloadedAttachedAndOpened_data()
    {
        QTest::addColumn<int>("viewer");
        QTest::newRow("own viewer") << int(DocumentFileFetcher::InternalViewer);
        QTest::newRow("desktop") << int(DocumentFileFetcher::ExternalViewer);
    }

    void remoteFileIsDownloadedAttachedAndOpened()
    {
        QFETCH(int, viewer);
        FetcherTesting::FileService web;
        web.files.insert(QStringLiteral("fi-1"), FetcherTesting::pdfBytes);
        OrganizerTestLibrary library;
        // An older entry of the same content whose file is gone, and a second
        // remote-only attachment that stays as it is.
        const DocumentFile stale(FetcherTesting::hashOf(FetcherTesting::pdfBytes),
                                 QUrl::fromLocalFile(library.user(QStringLiteral("old.pdf"))));
        // Different content under another id. It takes no part in the download and serves to show
        // what happens to the neighbours of the replaced entries.
        const DocumentFile second
                = FetcherTesting::remoteOnly(FetcherTesting::otherPdfBytes, QStringLiteral("fi-9"));
        const Document::Pointer document
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("Remote"), 2003, {}));
        // The first two entries have the same hash. The outdated one stands first, so the fetcher
        // has to go on to the remote one behind it.
        document->setFiles(
                {stale,
                 FetcherTesting::remoteOnly(FetcherTesting::pdfBytes, QStringLiteral("fi-1")),
                 second});

        RecordingDesktopOpener desktop;
        DocumentFileFetcher fetcher(&library.organizer);
        fetcher.setUserAccount(Account());
        FetcherTesting::FetcherSpies spies(fetcher);
        fetcher.open(document, DocumentFileFetcher::ViewerType(viewer));

        // The start is announced within open(), which lets the test take hold of the job before
        // any data arrives.
        QCOMPARE(spies.started.size(), 1);
        QVERIFY(fetcher.isFetching());
        QSignalSpy jobFinished(spies.job(0).data(), &WorkerJob::finished);
        // Waits for either outcome, so that a failure is reported at once and does not first use
        // up the fifteen seconds.
        QVERIFY(TestTime::waitFor([&] { return spies.finished.size() + spies.failed.size() > 0; },
                                  15000));
        QCOMPARE(spies.failed.size(), 0);
        QCOMPARE(jobFinished.size(), 1);

        const QList<DocumentFile> files = document->files();
        // Three entries become two: the outdated one and the remote one have the same hash, and
        // both give way to the downloaded file.
        QCOMPARE(files.size(), 2);
        // Moved up from third to second place, otherwise equal to what it was.
        QCOMPARE(files.at(1), second);
        const DocumentFile downloaded = files.first();
        QCOMPARE(downloaded.hash(), FetcherTesting::hashOf(FetcherTesting::pdfBytes));
        QCOMPARE(downloaded.localFileState(), DocumentFile::Set);
        QCOMPARE(QFileInfo(downloaded.localFilePath()).absolutePath(),
                 QDir(Locations::downloadLocation()).absolutePath());
        QCOMPARE(FetcherTesting::contentAt(downloaded.localFile()), FetcherTesting::pdfBytes);
        // A download must not come with any execute permission. The mask picks out those four bits
        // and nothing may be left.
        QCOMPARE(QFile::permissions(downloaded.localFilePath())
                         & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());

        if (viewer == DocumentFileFetcher::InternalViewer) {
            QCOMPARE(spies.internal.size(), 1);
            QCOMPARE(spies.internal.first().at(0).value<DocumentFile>().localFilePath(),
                     downloaded.localFilePath());
            QVERIFY(desktop.opened.isEmpty());
        } else {
            QCOMPARE(spies.internal.size(), 0);
            // The desktop is given the canonical path, with links resolved, while the internal
            // viewer above gets the path as attached.
            QCOMPARE(desktop.opened,
                     QList<QUrl> {QUrl::fromLocalFile(
                             QFileInfo(downloaded.localFilePath()).canonicalFilePath())});
        }
        QCOMPARE(spies.opened.size(), 1);
        QCOMPARE(spies.finished.size(), 1);
        QVERIFY(!fetcher.isFetching());
        // Attaching and opening both use the one download; the file is not requested again.
        QCOMPARE(web.fileRequests(), 1);
    }

    void progressWithoutTotalShowsNone_data()
    {
        QTest::addColumn<qlonglong>("received");
        QTest::addColumn<qlonglong>("total");
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("steps");
        // Without a usable total the job reports 0 of 0, whatever has been received. With a total
        // of 40 and 10 received it reports 10 of 40.
        QTest::newRow("total unknown") << 10LL << 0LL << 0 << 0;
        QTest::newRow("total negative") << 10LL << -1LL << 0 << 0;
        QTest::newRow("part of a total") << 10LL << 40LL << 10 << 40;
    }

    void progressWithoutTotalShowsNone()
    {
        QFETCH(qlonglong, received);
        QFETCH(qlonglong, total);
        QFETCH(int, completed);
        QFETCH(int, steps);
        FetcherTesting::FileService web;
        web.files.insert(QStringLiteral("fi-1"), FetcherTesting::pdfBytes);
        // Holds the answer back by 300 ms, so the download is still running while the test emits
        // progress of its own.
        web.delays.insert(QStringLiteral("fi-1"), 300);
        OrganizerTestLibrary library;
        const Document::Pointer document
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("P"), 2004, {}));
        document->setFiles(
                {FetcherTesting::remoteOnly(FetcherTesting::pdfBytes, QStringLiteral("fi-1"))});
        DocumentFileFetcher fetcher(&library.organizer);
        fetcher.setUserAccount(Account());
        FetcherTesting::FetcherSpies spies(fetcher);
        fetcher.fetch(document, document->files().first());
        QCOMPARE(spies.started.size(), 1);
        const WorkerJob::Pointer job = spies.job(0);
        // Connected to the job named in the start signal, before any progress has been emitted by
        // hand.
        QSignalSpy progress(job.data(), &WorkerJob::progressChanged);

        // The proxy is created as a child of the fetcher, which is how the test can reach it.
        RemoteFilesProxy *proxy = fetcher.findChild<RemoteFilesProxy *>();
        QVERIFY(proxy);
        // Plays the part of the network: the numbers go in at the proxy and have to come out at
        // the job.
        emit proxy->dataFetched(received, total);

        // Exactly one report: a real one mixed in between would make the values below ambiguous.
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().at(0).toInt(), completed);
        QCOMPARE(progress.first().at(1).toInt(), steps);
        // Lets the real download run out before the library and the service are destroyed.
        QVERIFY(TestTime::waitFor([&] { return !fetcher.isFetching(); }, 15000));
    }

    // A fetch attaches and stops there; a cancelled download is attached
    // but neither opened nor copied.
    void attachedButNotOpened_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("fetch") << 0;
        QTest::newRow("cancelled open") << 1;
        QTest::newRow("cancelled copy") << 2;
    }

    void attachedButNotOpened()
    {
        QFETCH(int, mode);
        FetcherTesting::FileService web;
        web.files.insert(QStringLiteral("fi-1"), FetcherTesting::pdfBytes);
        // Leaves time to cancel while the download is under way; without the delay it might be
        // over first.
        web.delays.insert(QStringLiteral("fi-1"), 300);
        OrganizerTestLibrary library;
        const Document::Pointer document
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("F"), 2005, {}));
        document->setFiles(
                {FetcherTesting::remoteOnly(FetcherTesting::pdfBytes, QStringLiteral("fi-1"))});
        const Document::Pointer target
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("T"), 2005, {}));
        // Has the right hash but no URL, so it is the kind of entry that a copy would fill in.
        target->setFiles({DocumentFile(FetcherTesting::hashOf(FetcherTesting::pdfBytes))});

        RecordingDesktopOpener desktop;
        DocumentFileFetcher fetcher(&library.organizer);
        fetcher.setUserAccount(Account());
        FetcherTesting::FetcherSpies spies(fetcher);
        if (mode == 0)
            fetcher.fetch(document, document->files().first());
        else if (mode == 1)
            fetcher.open(document, DocumentFileFetcher::ExternalViewer);
        else
            fetcher.copyFiles(document, target);
        QCOMPARE(spies.started.size(), 1);
        QSignalSpy canceled(spies.job(0).data(), &WorkerJob::canceled);
        // Cancelling is reported by the job at once, though the transfer itself goes on to its
        // end.
        if (mode > 0) {
            fetcher.cancel();
            QCOMPARE(canceled.size(), 1);
        }

        // Waits on isFetching() because no finished signal comes in any of the three modes;
        // waiting for one would run into the time limit.
        QVERIFY(TestTime::waitFor([&] { return !fetcher.isFetching(); }, 15000));
        // Leaves room for an opening or a copy that might follow the end of the download.
        QTest::qWait(100);
        // Still one entry: the downloaded file took the place of the remote one and was not added
        // beside it.
        QCOMPARE(document->files().size(), 1);
        QCOMPARE(document->files().first().localFileState(), DocumentFile::Set);
        QCOMPARE(FetcherTesting::contentAt(document->files().first().localFile()),
                 FetcherTesting::pdfBytes);
        // In the cancelled copy, the file reached its source but was not passed on to the target.
        QCOMPARE(target->files().first().localFile(), QUrl());
        QCOMPARE(spies.opened.size(), 0);
        QCOMPARE(spies.internal.size(), 0);
        QCOMPARE(spies.finished.size(), 0);
        QCOMPARE(spies.failed.size(), 0);
        QVERIFY(desktop.opened.isEmpty());
    }

    // Two downloads of one document by copyFiles, the second one over first:
    // each reaches its own entry of the target, and a failure ends its own
    // job with a notification built from the service's error.
    void twoDownloadsOfOneDocument_data()
    {
        QTest::addColumn<bool>("secondFails");
        QTest::newRow("both arrive in reverse order") << false;
        QTest::newRow("the second one fails") << true;
    }

    void twoDownloadsOfOneDocument()
    {
        QFETCH(bool, secondFails);
        const QByteArray first = FetcherTesting::pdfBytes;
        const QByteArray second = FetcherTesting::otherPdfBytes;
        const QString serverMessage = QStringLiteral("File fi-2 is not here");
        FetcherTesting::FileService web;
        web.files.insert(QStringLiteral("fi-1"), first);
        // The service either refuses fi-2 with the message above or delivers it; fi-1 is available
        // in both rows.
        if (secondFails)
            web.failing.insert(QStringLiteral("fi-2"), serverMessage);
        else
            web.files.insert(QStringLiteral("fi-2"), second);
        // The first request answers 800 ms late, so the second one, started after it, is over
        // before it.
        web.delays.insert(QStringLiteral("fi-1"), 800);
        OrganizerTestLibrary library;
        const Document::Pointer source
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("S"), 2006, {}));
        source->setFiles({FetcherTesting::remoteOnly(first, QStringLiteral("fi-1")),
                          FetcherTesting::remoteOnly(second, QStringLiteral("fi-2"))});
        const Document::Pointer target
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("T"), 2006, {}));
        // The entries hold hashes only. The copy has to find the right one for each download by
        // its content, since the order of arrival is reversed.
        target->setFiles({DocumentFile(FetcherTesting::hashOf(first)),
                          DocumentFile(FetcherTesting::hashOf(second))});
        // Reads the file that a document holds for the given bytes, wherever in the list it
        // stands.
        const auto contentOf = [](const Document::Pointer &document, const QByteArray &bytes) {
            return FetcherTesting::contentAt(
                    FetcherTesting::fileWithHash(document, FetcherTesting::hashOf(bytes))
                            .localFile());
        };

        DocumentFileFetcher fetcher(&library.organizer);
        fetcher.setUserAccount(Account());
        FetcherTesting::FetcherSpies spies(fetcher);
        fetcher.copyFiles(source, target);
        QCOMPARE(spies.started.size(), 2);
        // The jobs are taken in the order of the source's files, so job 0 belongs to fi-1 and job
        // 1 to fi-2.
        QSignalSpy firstEnded(spies.job(0).data(), &WorkerJob::finished);
        QSignalSpy secondEnded(spies.job(1).data(), &WorkerJob::finished);

        QVERIFY(TestTime::waitFor([&] { return secondEnded.size() > 0; }, 15000));
        // The end of one job must not end the other, even though both belong to the same document.
        QCOMPARE(firstEnded.size(), 0);
        QVERIFY(fetcher.isFetching());
        // finished speaks for the whole copy and not for each job, so it has to wait for the
        // slower download.
        QCOMPARE(spies.finished.size(), 0);
        QCOMPARE(spies.failed.size(), secondFails ? 1 : 0);
        if (secondFails) {
            const QSharedPointer<SyncNotification> notification = spies.notification();
            QVERIFY(notification);
            // The service's own words must reach the user; whether as the main text or as the
            // detail is left open.
            QVERIFY(notification->detailsText().contains(serverMessage)
                    || notification->text().contains(serverMessage));
            // A failed download has another cause than a missing file, so the text about importing
            // a copy must not be used.
            QVERIFY(notification->text() != FetcherTesting::arrowMessage);
        }

        QVERIFY(TestTime::waitFor([&] { return spies.finished.size() > 0; }, 15000));
        QCOMPARE(firstEnded.size(), 1);
        QCOMPARE(spies.failed.size(), secondFails ? 1 : 0);
        // The source gets its file, too: a download is attached there as well as copied to the
        // target.
        QCOMPARE(contentOf(source, first), first);
        QCOMPARE(contentOf(target, first), first);
        if (secondFails) {
            // The failed file leaves both entries without a URL, so nothing suggests that it is
            // there.
            QCOMPARE(FetcherTesting::fileWithHash(source, FetcherTesting::hashOf(second))
                             .localFile(),
                     QUrl());
            QCOMPARE(FetcherTesting::fileWithHash(target, FetcherTesting::hashOf(second))
                             .localFile(),
                     QUrl());
        } else {
            QCOMPARE(contentOf(source, second), second);
            QCOMPARE(contentOf(target, second), second);
        }
        // Still one signal for the two downloads, including the row where one of them failed.
        QCOMPARE(spies.finished.size(), 1);
    }

    void copyFilesOfLocalAttachmentsDoesNothing()
    {
        FetcherTesting::FileService web;
        OrganizerTestLibrary library;
        const Document::Pointer source = library.addWithUserFile(
                QStringLiteral("L"), 2008, QStringLiteral("l.pdf"), FetcherTesting::pdfBytes);
        const Document::Pointer target
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("T"), 2008, {}));
        target->setFiles({DocumentFile(FetcherTesting::hashOf(FetcherTesting::pdfBytes))});
        DocumentFileFetcher fetcher(&library.organizer);
        fetcher.setUserAccount(Account());
        FetcherTesting::FetcherSpies spies(fetcher);

        fetcher.copyFiles(source, target);
        // This overload takes pairs of a file and the document it belongs to, here with the same
        // local file, and must behave as the first call did.
        fetcher.copyFiles(
                QList<QPair<DocumentFile, Document::Pointer>> {{source->files().first(), source}},
                target);

        QTest::qWait(200);
        QCOMPARE(spies.total(), 0);
        QCOMPARE(web.fileRequests(), 0);
        // The target's entry matches by hash and is still not filled from the local file:
        // copyFiles() passes on what it downloads and nothing else.
        QCOMPARE(target->files().first().localFile(), QUrl());
    }

    // A file the source knows only by its catalogue document (a related
    // document, a catalogue search hit): the catalogue's listing names the
    // file's id on the way, and the download still reaches both documents.
    void aCatalogueFileIsCopied()
    {
        FetcherTesting::FileService web;
        web.files.insert(QStringLiteral("fi-7"), FetcherTesting::pdfBytes);
        // Tells the service which file id to list for the catalogue document cat-1; the attachment
        // below knows nothing of fi-7.
        web.catalogueFiles.insert(QStringLiteral("cat-1"), QStringLiteral("fi-7"));
        OrganizerTestLibrary library;
        // Carries no remote uuid, so the file's id has to be looked up before the download can be
        // requested.
        DocumentFile catalogued(FetcherTesting::hashOf(FetcherTesting::pdfBytes));
        catalogued.setCatalogDocumentId(QStringLiteral("cat-1"));
        catalogued.setDownloadRestricted(false);
        const Document::Pointer source
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("S"), 2010, {}));
        source->setFiles({catalogued});
        const Document::Pointer target
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("T"), 2010, {}));
        target->setFiles({DocumentFile(FetcherTesting::hashOf(FetcherTesting::pdfBytes))});

        DocumentFileFetcher fetcher(&library.organizer);
        fetcher.setUserAccount(Account());
        FetcherTesting::FetcherSpies spies(fetcher);
        fetcher.copyFiles(source, target);
        // The job is announced within the call, before the file's id has been obtained from the
        // catalogue.
        QCOMPARE(spies.started.size(), 1);
        QVERIFY(TestTime::waitFor([&] { return spies.finished.size() > 0; }, 15000));

        QCOMPARE(spies.failed.size(), 0);
        QVERIFY(!fetcher.isFetching());
        // Both documents hold the downloaded content, as with a file whose id was known from the
        // start.
        QCOMPARE(FetcherTesting::contentAt(source->files().first().localFile()),
                 FetcherTesting::pdfBytes);
        QCOMPARE(FetcherTesting::contentAt(target->files().first().localFile()),
                 FetcherTesting::pdfBytes);
    }

    // The copy walks the target's attachments and stops at the first one
    // that has its local file already.
    void copyStopsAtTheFirstLocalAttachmentOfTheTarget()
    {
        FetcherTesting::FileService web;
        web.files.insert(QStringLiteral("fi-1"), FetcherTesting::pdfBytes);
        OrganizerTestLibrary library;
        const Document::Pointer source
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("S"), 2009, {}));
        source->setFiles(
                {FetcherTesting::remoteOnly(FetcherTesting::pdfBytes, QStringLiteral("fi-1"))});
        const QString own = OrganizerTestLibrary::write(library.user(QStringLiteral("own.pdf")),
                                                        FetcherTesting::otherPdfBytes);
        const Document::Pointer target
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("T"), 2009, {}));
        // The local file stands in front of the entry that matches the download, so the walk ends
        // before it gets there. In the opposite order the entry would be reached.
        target->setFiles({OrganizerTestLibrary::attachment(own),
                          DocumentFile(FetcherTesting::hashOf(FetcherTesting::pdfBytes))});
        // A snapshot to compare with. File equality includes URL and local state, so an entry that
        // had been filled in would show.
        const QList<DocumentFile> before = target->files();

        DocumentFileFetcher fetcher(&library.organizer);
        fetcher.setUserAccount(Account());
        FetcherTesting::FetcherSpies spies(fetcher);
        fetcher.copyFiles(source, target);
        QCOMPARE(spies.started.size(), 1);
        QVERIFY(TestTime::waitFor([&] { return spies.finished.size() > 0; }, 15000));

        // The download itself succeeded and is attached to the source, so the unchanged target is
        // not the result of a failed transfer.
        QCOMPARE(source->files().first().localFileState(), DocumentFile::Set);
        QCOMPARE(target->files(), before);
        QCOMPARE(spies.failed.size(), 0);
        QCOMPARE(spies.opened.size(), 0);
    }

    void fileOfAnotherDocumentIsIgnored()
    {
        OrganizerTestLibrary library;
        const Document::Pointer document
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("D"), 2010, {}));
        const DocumentFile attachment
                = FetcherTesting::remoteOnly(FetcherTesting::pdfBytes, QStringLiteral("fi-1"));
        document->setFiles({attachment});
        const Document::Pointer stranger
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("X"), 2010, {}));
        // The same attachment in a second document: hash and remote id agree, and only the
        // document tells the two apart.
        stranger->setFiles({attachment});
        FetcherTesting::FileService web;
        // Five seconds keep the real answer away for the length of the test, so what arrives is
        // what the test emits.
        web.delays.insert(QStringLiteral("fi-1"), 5000);
        web.files.insert(QStringLiteral("fi-1"), FetcherTesting::pdfBytes);
        DocumentFileFetcher fetcher(&library.organizer);
        fetcher.setUserAccount(Account());
        // Started before the spies are connected, so the start signal is not counted and the total
        // can be compared with zero.
        fetcher.fetch(document, attachment);
        FetcherTesting::FetcherSpies spies(fetcher);

        const QString path = OrganizerTestLibrary::write(library.user(QStringLiteral("x.pdf")),
                                                         FetcherTesting::pdfBytes);
        // Looks like a completed download of the file being waited for, except that it names the
        // other document.
        RemoteFile arrived;
        arrived.document = stranger;
        arrived.hash = attachment.hash();
        arrived.setRemoteFileUuid(QStringLiteral("fi-1"));
        arrived.url = QUrl::fromLocalFile(path);
        // Delivered through the proxy's own signal, the way a real download would arrive.
        emit fetcher.findChild<RemoteFilesProxy *>()->got(arrived);

        QCOMPARE(spies.total(), 0);
        // The fetcher must go on waiting for its own file; taking this one for it would leave the
        // real one without a receiver.
        QVERIFY(fetcher.isFetching());
        QCOMPARE(stranger->files().first().localFile(), QUrl());
        QCOMPARE(document->files().first().localFile(), QUrl());
        // Calls off the download that is still pending, instead of sitting out the delay.
        fetcher.cancel();
    }

    // A file the desktop would run rather than open never reaches it.
    void fileThatWouldRunIsNotHandedOver_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("refused");

        QTest::newRow("script with execute permission")
                << QStringLiteral("paper.sh") << QByteArray("#!/bin/sh\ntouch /tmp/ran\n") << true
                << true;
        // The execute permission alone is enough to refuse a file, even if its content is an
        // ordinary PDF.
        QTest::newRow("pdf with execute permission")
                << QStringLiteral("paper.pdf") << FetcherTesting::pdfBytes << true << true;
        // Has no execute permission and is refused all the same, because a desktop starts the
        // program named in such a file.
        QTest::newRow("desktop launcher")
                << QStringLiteral("paper.desktop")
                << QByteArray("[Desktop Entry]\nType=Application\nExec=touch /tmp/ran\n") << false
                << true;
        QTest::newRow("plain notes")
                << QStringLiteral("notes.txt") << QByteArray("notes") << false << false;
    }

    void fileThatWouldRunIsNotHandedOver()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(bool, refused);
        OrganizerTestLibrary library;
        const QString path = OrganizerTestLibrary::write(library.user(fileName), content);
        // The execute bits are added to the permissions the file already has, so it stays
        // readable.
        if (executable)
            QVERIFY(QFile::setPermissions(
                    path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser));
        const Document::Pointer document
                = library.add(OrganizerTestLibrary::paper(QStringLiteral("E"), 2011, {path}));
        RecordingDesktopOpener desktop;
        DocumentFileFetcher fetcher(&library.organizer);
        FetcherTesting::FetcherSpies spies(fetcher);

        // The external viewer is asked for because that is the route on which a file leaves the
        // program.
        fetcher.open(document, DocumentFileFetcher::ExternalViewer);

        // finished comes for refused and opened files alike, so it does not tell the two apart;
        // fileOpened and fileOpenFailed do.
        QCOMPARE(spies.finished.size(), 1);
        if (refused) {
            QVERIFY(desktop.opened.isEmpty());
            QCOMPARE(spies.opened.size(), 0);
            QCOMPARE(spies.failed.size(), 1);
            // To the user, a refusal looks just like a missing file: the same text, with the path
            // as the detail.
            QCOMPARE(spies.notification()->text(), FetcherTesting::arrowMessage);
            QCOMPARE(spies.notification()->detailsText(),
                     QStringLiteral("Could not open '%1'").arg(QDir::toNativeSeparators(path)));
        } else {
            QCOMPARE(desktop.opened, QList<QUrl> {QUrl::fromLocalFile(path)});
            QCOMPARE(spies.opened.size(), 1);
            QCOMPARE(spies.failed.size(), 0);
        }
    }
};

CORVANTA_TEST_CLASS(DocumentFileFetcherTest)
#include "tst_DocumentFileFetcher.moc"
