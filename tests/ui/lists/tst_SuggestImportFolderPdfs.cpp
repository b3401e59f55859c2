#include "common/TestRegistry.h"

#include "ui/ItemCheckBoxClick.h"
#include "data/DocumentFile.h"
#include "data/Group.h"
#include "data/ImportHistoryMapper.h"
#include "data/TestLibraryStore.h"
#include "localData/FakeEventLog.h"
#include "shared/utils/SecureHash.h"
#include "ui/lists/SuggestImportFolderPdfs.h"
#include "ui/dialogs/ImportFolderPdfsDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>

// The suggestion of a folder's other PDFs over a real library file and its
// import history, PDFs written to a temporary folder, and the folder PDFs
// dialog answered with clicks.
class SuggestImportFolderPdfsTest : public QObject
{
    Q_OBJECT

    // A small PDF of its own content; returns its path.
    QString writePdf(const QString &relative)
    {
        const QString path = m_dir->filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("%PDF-1.4\n% " + relative.toUtf8() + "\n%%EOF\n");
        return path;
    }
    QString folder() const { return m_dir->filePath(QStringLiteral("papers")); }
    QString papers(const QString &name) const { return folder() + QLatin1Char('/') + name; }

    // A library document that has the file attached.
    void addToLibrary(const QString &path)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(Document::TitleField, QFileInfo(path).baseName());
        document->setFiles({DocumentFile(SecureHash(QCryptographicHash::Sha1).fileHash(path),
                                         QUrl::fromLocalFile(path))});
        m_store->store->groupFromId(0)->addDocuments({document});
    }

    SuggestImportFolderPdfs *suggester(SuggestImportFolderPdfs::SuggestionType type,
                                       bool withHistory = true)
    {
        auto *suggester
                = new SuggestImportFolderPdfs(folder(), type, m_store->store.data(),
                                              withHistory ? m_history.data() : nullptr, &m_parent);
        suggester->setEventLog(&m_log);
        return suggester;
    }

    // The notification the suggester raises, or null once it has gone
    // without one.
    static Notification::Pointer notificationOf(SuggestImportFolderPdfs *suggester)
    {
        QPointer<SuggestImportFolderPdfs> alive(suggester);
        QSignalSpy raised(suggester, &SuggestImportFolderPdfs::suggestImportNotification);
        suggester->start();
        if (!TestTime::waitFor([&] { return !raised.isEmpty() || alive.isNull(); }, 10000))
            return Notification::Pointer();
        return raised.isEmpty() ? Notification::Pointer()
                                : raised.first().first().value<Notification::Pointer>();
    }

    // Answers the folder PDFs dialog once it comes up.
    static void answerDialog(QTimer *timer,
                             const std::function<void(ImportFolderPdfsDialog *)> &hand)
    {
        QObject::connect(timer, &QTimer::timeout, [timer, hand] {
            auto *dialog
                    = qobject_cast<ImportFolderPdfsDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            hand(dialog);
        });
        timer->start(20);
    }

    // Reads the names the dialog offers into the list once it comes up, then
    // closes it with Escape.
    static void readOfferedAndClose(QTimer *timer, QStringList *offered)
    {
        answerDialog(timer, [offered](ImportFolderPdfsDialog *dialog) {
            auto *view = part<QTableView>(dialog, "filesTableView");
            for (int row = 0; row < view->model()->rowCount(); ++row)
                *offered << view->model()->index(row, 0).data().toString();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
    }

    template<typename Widget>
    static Widget *part(QWidget *dialog, const char *name)
    {
        return dialog->findChild<Widget *>(QLatin1String(name));
    }

    static QStringList namesOf(const QList<QFileInfo> &files)
    {
        QStringList names;
        for (const QFileInfo &file : files)
            names << file.fileName();
        names.sort();
        return names;
    }

    Event suggestedImportEvent(int added, int ignored, bool dontAskAgain) const
    {
        Event event(Event::SuggestedPdfImport);
        event.addAttribute(Event::DocumentsAddedCount, added)
                .addAttribute(Event::DocumentsIgnoredCount, ignored)
                .addAttribute(Event::DontAskAgainChecked, dontAskAgain);
        return event;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Notification::Pointer>("Notification::Pointer");
        qRegisterMetaType<QList<QFileInfo>>("QList<QFileInfo>");
    }

    void init()
    {
        m_dir.reset(new QTemporaryDir);
        m_store.reset(new TestLibraryStore);
        m_history.reset(new ImportHistoryMapper(
                TestLibraryStoreInternals::database(m_store->store.data()), nullptr));
        m_log.clear();
    }

    void cleanup()
    {
        // A suggester left waiting goes before the library it reads.
        qDeleteAll(m_parent.children());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_history.reset();
        m_store.reset();
        m_dir.reset();
    }

    void whenTheFolderIsLookedAt_data()
    {
        QTest::addColumn<int>("imports");
        QTest::addColumn<bool>("ignored");
        QTest::addColumn<bool>("withHistory");
        QTest::addColumn<bool>("suggested");
        QTest::newRow("one import") << 1 << false << true << false;
        QTest::newRow("two imports") << 2 << false << true << true;
        QTest::newRow("ignored folder") << 5 << true << true << false;
        QTest::newRow("no history") << 0 << false << false << true;
    }

    void whenTheFolderIsLookedAt()
    {
        QFETCH(int, imports);
        QFETCH(bool, ignored);
        QFETCH(bool, withHistory);
        QFETCH(bool, suggested);
        writePdf(QStringLiteral("papers/new.pdf"));
        m_history->setImportsFromFolder(folder(), imports);
        m_history->setIgnoreFolder(folder(), ignored);

        QPointer<SuggestImportFolderPdfs> alive(
                suggester(SuggestImportFolderPdfs::NotificationSuggestion, withHistory));
        const Notification::Pointer notification = notificationOf(alive);
        QCOMPARE(!notification.isNull(), suggested);
        if (!suggested)
            QTRY_VERIFY(alive.isNull());
    }

    // Only the folder's own PDFs whose content the library lacks: no copy
    // of a library file under another name, nothing of a subfolder, no file
    // that only looks like a PDF.
    void offersOnlyNewPdfsOfTheFolder()
    {
        m_history->setImportsFromFolder(folder(), 2);
        writePdf(QStringLiteral("papers/new.pdf"));
        const QString known = writePdf(QStringLiteral("papers/known.pdf"));
        addToLibrary(known);
        QFile::copy(known, papers(QStringLiteral("renamed copy.pdf")));
        writePdf(QStringLiteral("papers/sub/deeper.pdf"));
        QFile text(papers(QStringLiteral("text.pdf")));
        text.open(QIODevice::WriteOnly);
        text.write("plain text\n");
        text.close();

        QTimer timer;
        QStringList offered;
        readOfferedAndClose(&timer, &offered);
        QPointer<SuggestImportFolderPdfs> alive(
                suggester(SuggestImportFolderPdfs::DialogSuggestion));
        alive->start();
        QTRY_VERIFY_WITH_TIMEOUT(!offered.isEmpty(), 10000);
        QCOMPARE(offered, QStringList {"new.pdf"});
    }

    void nothingNewShowsNothing()
    {
        m_history->setImportsFromFolder(folder(), 2);
        addToLibrary(writePdf(QStringLiteral("papers/known.pdf")));
        QPointer<SuggestImportFolderPdfs> alive(
                suggester(SuggestImportFolderPdfs::NotificationSuggestion));
        QVERIFY(!notificationOf(alive));
        QTRY_VERIFY(alive.isNull());
    }

    void notificationCountsTheFiles_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1
                             << "We found 1 other PDF file in this folder, would you like to "
                                "review them for import?";
        QTest::newRow("three") << 3
                               << "We found 3 other PDF files in this folder, would you like to "
                                  "review them for import?";
    }

    // The import that led to the suggestion may still be adding its document
    // to the library when the folder's scan is done: its own file is not one
    // of the other files, saved or not.
    void theImportedFileIsNeverAnOtherFile()
    {
        m_history->setImportsFromFolder(folder(), 2);
        const QString imported = writePdf(QStringLiteral("papers/first.pdf"));
        writePdf(QStringLiteral("papers/second.pdf"));
        writePdf(QStringLiteral("papers/third.pdf"));
        SuggestImportFolderPdfs *suggesting
                = suggester(SuggestImportFolderPdfs::NotificationSuggestion);
        suggesting->setImportedHashes({SecureHash(QCryptographicHash::Sha1).fileHash(imported)});
        const Notification::Pointer notification = notificationOf(suggesting);
        QVERIFY(notification);
        QCOMPARE(notification->text(),
                 QStringLiteral("We found 2 other PDF files in this folder, would you like to "
                                "review them for import?"));
    }

    // However it is closed, the folder is not suggested again.
    void notificationCountsTheFiles()
    {
        QFETCH(int, files);
        QFETCH(QString, text);
        m_history->setImportsFromFolder(folder(), 2);
        for (int index = 0; index < files; ++index)
            writePdf(QStringLiteral("papers/new%1.pdf").arg(index));
        const Notification::Pointer notification
                = notificationOf(suggester(SuggestImportFolderPdfs::NotificationSuggestion));
        QVERIFY(notification);
        QCOMPARE(notification->text(), text);
        QCOMPARE(notification->actions(), (QList<QPair<int, QString>> {{0, "Review"}}));
        QCOMPARE(notification->closeActionText(), QStringLiteral("No Thanks"));
        QVERIFY(!notification->icon().isNull());
        QVERIFY(!notification->isBusy());

        QVERIFY(!m_history->isFolderIgnored(folder()));
        notification->close(Notification::Dismissed);
        QVERIFY(m_history->isFolderIgnored(folder()));
    }

    // Review shows the table; two of five chosen: the other three are not
    // offered again.
    void choosingSomeFilesIgnoresTheOthers()
    {
        m_history->setImportsFromFolder(folder(), 2);
        for (int index = 0; index < 5; ++index)
            writePdf(QStringLiteral("papers/paper%1.pdf").arg(index));
        SuggestImportFolderPdfs *first = suggester(SuggestImportFolderPdfs::NotificationSuggestion);
        QSignalSpy imported(first, &SuggestImportFolderPdfs::importFiles);
        const Notification::Pointer notification = notificationOf(first);
        QVERIFY(notification);

        QTimer timer;
        QStringList chosen;
        answerDialog(&timer, [&](ImportFolderPdfsDialog *dialog) {
            auto *view = part<QTableView>(dialog, "filesTableView");
            QVERIFY(view->isVisible());
            for (int row = 2; row < 5; ++row)
                clickItemCheckBox(view, view->model()->index(row, 0));
            chosen << view->model()->index(0, 0).data().toString()
                   << view->model()->index(1, 0).data().toString();
            QTest::mouseClick(part<QPushButton>(dialog, "importButton"), Qt::LeftButton);
        });
        notification->trigger(0);
        QCOMPARE(imported.count(), 1);
        chosen.sort();
        QCOMPARE(namesOf(imported.first().at(0).value<QList<QFileInfo>>()), chosen);
        QCOMPARE(imported.first().at(1).toString(), QStringLiteral("SuggestPdfsDialog"));
        QCOMPARE(imported.first().at(2).toBool(), false);
        QVERIFY(m_log.isEventRecorded(suggestedImportEvent(2, 3, false)));
        QCOMPARE(m_log.count(), 1);
        int ignoredFiles = 0;
        for (int index = 0; index < 5; ++index)
            ignoredFiles
                    += m_history->isFileIgnored(papers(QStringLiteral("paper%1.pdf").arg(index)));
        QCOMPARE(ignoredFiles, 3);

        // Next time only the two chosen are offered (they are not in the
        // library: nothing imported them here).
        const Notification::Pointer next
                = notificationOf(suggester(SuggestImportFolderPdfs::NotificationSuggestion));
        QVERIFY(next);
        QVERIFY(next->text().startsWith(QStringLiteral("We found 2 other PDF files")));
    }

    void decliningMarksNoFile_data()
    {
        QTest::addColumn<bool>("dontAskAgain");
        QTest::newRow("ask again") << false;
        QTest::newRow("do not ask again") << true;
    }

    void decliningMarksNoFile()
    {
        QFETCH(bool, dontAskAgain);
        m_history->setImportsFromFolder(folder(), 2);
        writePdf(QStringLiteral("papers/a.pdf"));
        writePdf(QStringLiteral("papers/b.pdf"));
        QPointer<SuggestImportFolderPdfs> alive(
                suggester(SuggestImportFolderPdfs::DialogSuggestion));
        QSignalSpy imported(alive.data(), &SuggestImportFolderPdfs::importFiles);

        QTimer timer;
        bool tableShown = true;
        answerDialog(&timer, [&](ImportFolderPdfsDialog *dialog) {
            tableShown = part<QTableView>(dialog, "filesTableView")->isVisible();
            if (dontAskAgain)
                QTest::mouseClick(part<QCheckBox>(dialog, "dontAskAgainCheckBox"), Qt::LeftButton);
            QTest::mouseClick(part<QPushButton>(dialog, "notNowButton"), Qt::LeftButton);
        });
        alive->start();
        QTRY_COMPARE_WITH_TIMEOUT(imported.count(), 1, 10000);
        QVERIFY(!tableShown);
        QVERIFY(imported.first().at(0).value<QList<QFileInfo>>().isEmpty());
        QCOMPARE(m_history->isFolderIgnored(folder()), dontAskAgain);
        QVERIFY(!m_history->isFileIgnored(papers(QStringLiteral("a.pdf"))));
        QVERIFY(!m_history->isFileIgnored(papers(QStringLiteral("b.pdf"))));
        QVERIFY(m_log.isEventRecorded(suggestedImportEvent(0, 0, dontAskAgain)));
        QTRY_VERIFY(alive.isNull());
    }

    // The window closed is no answer: nothing marked, recorded or imported.
    void closingTheDialogAnswersNothing()
    {
        m_history->setImportsFromFolder(folder(), 2);
        writePdf(QStringLiteral("papers/a.pdf"));
        QPointer<SuggestImportFolderPdfs> alive(
                suggester(SuggestImportFolderPdfs::DialogSuggestion));
        QSignalSpy imported(alive.data(), &SuggestImportFolderPdfs::importFiles);
        QTimer timer;
        bool answered = false;
        answerDialog(&timer, [&](ImportFolderPdfsDialog *dialog) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            answered = true;
        });
        alive->start();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QTest::qWait(100);
        QCOMPARE(imported.count(), 0);
        QCOMPARE(m_log.count(), 0);
        QVERIFY(!m_history->isFolderIgnored(folder()));
        QVERIFY(!m_history->isFileIgnored(papers(QStringLiteral("a.pdf"))));
        // It stays until its parent goes.
        QVERIFY(!alive.isNull());
    }

    // A scan still running at 1750 ms offers what it has found by then. The
    // scan is held on a PDF name for a large sparse file, whose hashing
    // takes well past that time (a FIFO would be skipped: the scan never
    // waits on one).
    void scanStillRunningOffersWhatItFound()
    {
        m_history->setImportsFromFolder(folder(), 2);
        for (int index = 0; index < 6; ++index)
            writePdf(QStringLiteral("papers/paper%1.pdf").arg(index));
        // The scan walks the folder in the order the file system lists it; the
        // large file gets a name listed neither first nor last.
        QDir listing(folder(), QString(), QDir::Unsorted,
                     QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
        QString held;
        QStringList order;
        for (int attempt = 0; attempt < 100 && held.isEmpty(); ++attempt) {
            const QString name = QStringLiteral("held%1.pdf").arg(attempt);
            QFile large(papers(name));
            QVERIFY(large.open(QIODevice::WriteOnly));
            large.write("%PDF-1.4\n");
            // Holes take no room on the disk but are read and hashed all the
            // same: many seconds.
            QVERIFY(large.resize(qint64(4) << 30));
            large.close();
            listing.refresh();
            order = listing.entryList();
            const int at = order.indexOf(name);
            if (at > 0 && at < order.size() - 1)
                held = name;
            else
                QVERIFY(QFile::remove(papers(name)));
        }
        QVERIFY(!held.isEmpty());
        // What was found before the cancel, and the file being hashed then.
        QStringList before = order.mid(0, order.indexOf(held) + 1);
        before.sort();

        QTimer timer;
        QStringList offered;
        readOfferedAndClose(&timer, &offered);
        suggester(SuggestImportFolderPdfs::DialogSuggestion)->start();
        QTest::qWait(2500);
        QVERIFY(offered.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!offered.isEmpty(), TestTime::scaled(60000));
        offered.sort();
        QCOMPARE(offered, before);
        QVERIFY(offered.size() < 7);
        QFile::remove(papers(held));
    }

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<TestLibraryStore> m_store;
    QScopedPointer<ImportHistoryMapper> m_history;
    FakeEventLog m_log;
    QObject m_parent;
};

CORVANTA_TEST_CLASS(SuggestImportFolderPdfsTest)
#include "tst_SuggestImportFolderPdfs.moc"
