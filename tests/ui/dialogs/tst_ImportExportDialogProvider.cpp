/*
 * Drives each dialog of the provider to its end and checks what is left behind: the jobs returned,
 * the signals sent, the files written and the folder remembered in the settings. The provider's
 * calls block while their modal dialog is open, so a test sets up a timer first and then makes the
 * call; the timer fires in the dialog's own event loop, notes what is on show and answers it. The
 * test reads those notes once the call has returned. Jobs work on after that, so their results are
 * waited for through the shared manager or by reading the written file again and again. Each test
 * starts from a fresh temporary folder that is also set as the last used location.
 */
#include "common/TestRegistry.h"

#include "data/Group.h"
#include "data/TestLibraryStore.h"
#include "importExport/FolderManagerImport.h"
#include "importExport/ImportExportManager.h"
#include "importExport/RisImportPlugin.h"
#include "importExport/RisReading.h"
#include "shared/settings/Locations.h"
#include "ui/dialogs/FolderImportDialog.h"
#include "ui/dialogs/ImportExportDialogProvider.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegExp>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <functional>

// Answers the modal dialogs that come up while it lives, as a user would:
// the file dialog through the test's hand, a message box with one button;
// keeps what each showed.
class ProviderModalAnswerer
{
public:
    using FileDialogHand = std::function<void(QFileDialog *)>;

    // Has to exist before the call that opens the dialog, because that call does not return until
    // somebody answers. The hand and the button are copied into the timer's slot, so temporaries
    // may be passed in.
    ProviderModalAnswerer(FileDialogHand hand, QMessageBox::StandardButton boxAnswer)
    {
        // The slot uses this without a context object; that holds because the timer is a member,
        // and its end takes the connection with it.
        QObject::connect(&m_timer, &QTimer::timeout, [this, hand, boxAnswer] {
            QWidget *modal = QApplication::activeModalWidget();
            // The timer keeps ticking while a dialog is closing, so one already answered is passed
            // over. A message box that follows the file dialog is another widget and gets its own
            // answer.
            if (!modal || modal == m_answered)
                return;
            // Noted before the dialog is touched, so a tick that arrives while the answer is being
            // carried out does not answer twice.
            m_answered = modal;
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                // What the dialog showed is recorded before the hand runs, since the hand changes
                // the folder, the filter and the name.
                fileDialogTitle = dialog->windowTitle();
                openedIn = dialog->directory().absolutePath();
                // The line edit is found by the object name it has in Qt's own widget dialog. A
                // native dialog has no such child, so these tests depend on the non-native one.
                suggestedName
                        = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
                nameFilters = dialog->nameFilters();
                selectedFilter = dialog->selectedNameFilter();
                hand(dialog);
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                boxTitles << box->windowTitle();
                boxTexts << box->text();
                // defaultButton() gives a push button; it is turned back into its enum value so
                // that a test can compare it without holding a pointer into a closed box.
                defaultButtons << box->standardButton(box->defaultButton());
                // The box must carry the button named by boxAnswer, as button() returns null for
                // one it lacks.
                box->button(boxAnswer)->click();
            }
        });
        // Ticks before the dialog is up find no modal widget and do nothing, so no delay has to be
        // guessed.
        m_timer.start(20);
    }

    QString fileDialogTitle;
    QString openedIn;
    QString suggestedName;
    QStringList nameFilters;
    QString selectedFilter;
    // The three box lists grow together: entry n of each belongs to the n-th box shown.
    QStringList boxTitles;
    QStringList boxTexts;
    QList<QMessageBox::StandardButton> defaultButtons;

private:
    QTimer m_timer;
    // Becomes null when the dialog is deleted, so a later dialog that happens to get the same
    // address is not taken for the answered one.
    QPointer<QWidget> m_answered;
};

// "Add Files", folder imports and the export to a bibliography file through
// the real non-native Qt file dialogs, offscreen, with files in a temporary
// folder and the settings store of the test's temporary home.
class ImportExportDialogProviderTest : public QObject
{
    Q_OBJECT

    // Chooses the named files of the folder, typed as a user types them.
    static ProviderModalAnswerer::FileDialogHand
    choose(const QString &folder, const QStringList &names, const QString &filter = QString())
    {
        // Captured by value, because the hand runs long after choose() has returned. It ends in
        // accept(), which is called by name because QFileDialog declares it protected.
        return [folder, names, filter](QFileDialog *dialog) {
            // An empty filter leaves the dialog's own selection as it is.
            if (!filter.isEmpty())
                dialog->selectNameFilter(filter);
            dialog->setDirectory(folder);
            // Several names are typed in quotes with spaces between: first.ris and second.bib
            // become "first.ris" "second.bib". A single name goes in bare, and an empty list gives
            // an empty text.
            QString typed = names.value(0);
            if (names.size() > 1)
                typed = QLatin1Char('"') + names.join(QStringLiteral("\" \"")) + QLatin1Char('"');
            // The name is typed last, after the filter and the folder are set, so that accept()
            // reads exactly this text.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
            // As the Open or Save button does.
            QMetaObject::invokeMethod(dialog, "accept");
        };
    }
    static void cancel(QFileDialog *dialog) { dialog->reject(); }

    // Creates missing parent folders and replaces a file that is already there. The content is
    // complete on return, because the local QFile closes at the end of the function. Without the
    // text flag the bytes go out unchanged, which the comparison of an untouched file with
    // risRecord() relies on.
    QString write(const QString &relative, const QByteArray &content)
    {
        const QString path = m_dir->filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    // One complete record, from its TY line to its ER line. The title is the part the tests look
    // for afterwards, so it has to differ between the files of one test.
    static QByteArray risRecord(const QByteArray &title)
    {
        return "TY  - JOUR\r\nTI  - " + title + "\r\nPY  - 2001\r\nER  - \r\n";
    }
    static QByteArray bibtexRecord(const QByteArray &title)
    {
        return "@article{key, title = {" + title + "}, year = {2002}}\n";
    }

    // The manager lets go of a job once it has finished; its documents are
    // complete from then on.
    bool finished(const ImportJob::Pointer &job) const
    {
        // A null result means that the manager holds no job for this URL any longer.
        return !m_manager.importJobForUrl(job->url());
    }

    // Waits for the jobs one after another, each with its own limit. The titles come back sorted,
    // so the order of the jobs does not matter, but expected lists have to be written in sorted
    // order: "From BibTeX" before "From RIS".
    QStringList titlesOf(const QList<ImportJob::Pointer> &jobs) const
    {
        QStringList titles;
        for (const ImportJob::Pointer &job : jobs) {
            // A job that runs out of time leaves a mark in the list, so the comparison in the test
            // fails with a readable reason.
            if (!TestTime::waitFor([&] { return finished(job); }, 10000))
                titles << QStringLiteral("(unfinished)");
            for (const Document::Pointer &document : job->documents())
                titles << document->fieldValue<QString>(Document::TitleField);
        }
        titles.sort();
        return titles;
    }

    static QString fileNameOf(const ImportJob::Pointer &job)
    {
        return QFileInfo(job->url().toLocalFile()).fileName();
    }

    // A file that cannot be opened reads as empty. This lets a test poll for an export that is not
    // on disk yet.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString risFilter() const
    {
        const QStringList filters = m_manager.exportNameFilters();
        // indexOf() wants the expression to match the whole entry, so the leading .* takes the
        // description and the entry must end in (*.ris). If none does, the index is -1, value()
        // gives an empty string and choose() leaves the filter alone.
        const int index = filters.indexOf(QRegExp(QStringLiteral(".*\\(\\*\\.ris\\)")));
        return filters.value(index);
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy keeps signal arguments as QVariants, so the list type must be known to the
        // meta-type system before a spy records importStarted.
        qRegisterMetaType<QList<ImportJob::Pointer>>("QList<ImportJob::Pointer>");
    }

    // Runs before each test and each data row.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        // The location is a setting that outlives a test. Without this the next dialog would start
        // from a folder of the previous test, which is deleted by then.
        Locations::setLastDocumentsLocation(m_dir->path());
        QDir(m_dir->path()).mkpath(QStringLiteral("picked"));
    }

    void cleanup() { m_dir.reset(); }

    // Makes one successful import first, so that the provider has a selection which the cancelled
    // dialog must then clear.
    void cancellingAddFilesStartsNothing()
    {
        const QString picked = m_dir->filePath(QStringLiteral("picked"));
        write(QStringLiteral("picked/one.ris"), risRecord("One"));
        ImportExportDialogProvider provider(&m_manager);

        QList<ImportJob::Pointer> jobs;
        {
            // The inner block ends this answerer before the second one is made. If both lived on,
            // both timers would reach for the next dialog, and this one would choose a file
            // instead of cancelling.
            ProviderModalAnswerer answerer(choose(picked, {"one.ris"}), QMessageBox::Cancel);
            jobs = provider.showImportDialog(
                    nullptr,
                    ImportExportDialogProvider::DocumentFiles
                            | ImportExportDialogProvider::BibliographyFormats);
        }
        QCOMPARE(provider.selectedFiles(), QStringList {picked + "/one.ris"});
        QCOMPARE(titlesOf(jobs), QStringList {"One"});
        // An accepted dialog moves the remembered folder to the chosen files. It is put back here
        // so that the check below shows whether cancelling moves it.
        Locations::setLastDocumentsLocation(m_dir->path());

        // Created after the first import, so it counts signals of the cancelled dialog alone.
        QSignalSpy started(&provider, &ImportExportDialogProvider::importStarted);
        ProviderModalAnswerer answerer(cancel, QMessageBox::Cancel);
        jobs = provider.showImportDialog(nullptr, ImportExportDialogProvider::DocumentFiles);
        QCOMPARE(answerer.fileDialogTitle, QStringLiteral("Add Files"));
        QVERIFY(jobs.isEmpty());
        // The selection of the earlier call must not show through.
        QVERIFY(provider.selectedFiles().isEmpty());
        QCOMPARE(Locations::lastDocumentsLocation(), m_dir->path());
        QCOMPARE(started.count(), 0);
    }

    // The jobs go back to the caller, which files them: the signal is for
    // what folder scans find.
    void chosenFilesAreImported()
    {
        const QString picked = m_dir->filePath(QStringLiteral("picked"));
        write(QStringLiteral("picked/first.ris"), risRecord("From RIS"));
        write(QStringLiteral("picked/second.bib"), bibtexRecord("From BibTeX"));
        ImportExportDialogProvider provider(&m_manager);
        QSignalSpy started(&provider, &ImportExportDialogProvider::importStarted);

        ProviderModalAnswerer answerer(choose(picked, {"first.ris", "second.bib"}),
                                       QMessageBox::Cancel);
        const QList<ImportJob::Pointer> jobs
                = provider.showImportDialog(nullptr,
                                            ImportExportDialogProvider::BibliographyFormats
                                                    | ImportExportDialogProvider::DocumentFiles);
        // The dialog opened where the last one left off.
        QCOMPARE(answerer.openedIn, m_dir->path());
        // One job for each chosen file, although the two need different readers.
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(titlesOf(jobs), QStringList({"From BibTeX", "From RIS"}));
        // Full paths, in the order in which the names were typed.
        QCOMPARE(provider.selectedFiles(),
                 QStringList({picked + "/first.ris", picked + "/second.bib"}));
        // The folder of the chosen files is now the one the next dialog starts from.
        QCOMPARE(Locations::lastDocumentsLocation(), picked);
        QCOMPARE(started.count(), 0);
    }

    // The rows cross the groups asked for with a preselected format. The groups travel as int,
    // which needs no meta-type of its own, and are turned back into flags in the test.
    void groupsAndFormatChooseTheFilters_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("formatPreselected");
        QTest::addColumn<bool>("offersPdf");
        QTest::addColumn<bool>("offersRis");
        const int both = ImportExportDialogProvider::BibliographyFormats
                | ImportExportDialogProvider::DocumentFiles;
        QTest::newRow("ris") << int(ImportExportDialogProvider::BibliographyFormats) << "ris"
                             << true << false << true;
        QTest::newRow("bibtex, both groups") << both << "bibtex" << true << true << true;
        QTest::newRow("no format") << both << "" << false << true << true;
        // A format nobody knows counts like none: the first filter stays selected.
        QTest::newRow("unknown format") << both << "no-such-format" << false << true << true;
        QTest::newRow("documents only")
                << int(ImportExportDialogProvider::DocumentFiles) << "" << false << true << false;
    }

    void groupsAndFormatChooseTheFilters()
    {
        QFETCH(int, groups);
        QFETCH(QString, format);
        QFETCH(bool, formatPreselected);
        QFETCH(bool, offersPdf);
        QFETCH(bool, offersRis);
        ImportExportDialogProvider provider(&m_manager);
        ProviderModalAnswerer answerer(cancel, QMessageBox::Cancel);
        // The dialog is cancelled at once, since the test is about what it offered, which the
        // answerer has noted by then.
        provider.showImportDialog(nullptr, ImportExportDialogProvider::FormatGroups(groups),
                                  format);

        // It opens in the folder, with no name typed.
        QCOMPARE(answerer.openedIn, m_dir->path());
        QVERIFY(answerer.suggestedName.isEmpty());
        const QStringList filters = answerer.nameFilters;
        QVERIFY(filters.value(0).startsWith(QStringLiteral("All supported formats (")));
        // The first filter takes the files some reader imports, not every file.
        const QString all = filters.value(0);
        // Takes the patterns out of the brackets: "All supported formats (*.pdf *.ris)" is cut to
        // "*.pdf *.ris)", loses its last character and splits into *.pdf and *.ris.
        const QStringList patterns = all.mid(all.indexOf(QLatin1Char('(')) + 1)
                                             .chopped(1)
                                             .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Matches the whole name without regard to case, so paper.PDF is taken by *.pdf.
        const auto offered = [&patterns](const QString &name) {
            return std::any_of(patterns.cbegin(), patterns.cend(), [&name](const QString &p) {
                return QRegExp(p, Qt::CaseInsensitive, QRegExp::Wildcard).exactMatch(name);
            });
        };
        // A pattern such as * in this filter would let the picture through.
        QVERIFY2(!offered(QStringLiteral("holiday.jpg")), qPrintable(all));
        QCOMPARE(offered(QStringLiteral("paper.PDF")), offersPdf);
        QCOMPARE(offered(QStringLiteral("list.ris")), offersRis);
        // Besides the combined filter, a format has an entry of its own, which must come and go
        // with its group.
        QCOMPARE(filters.contains(m_manager.importNameFilterByFormat(QStringLiteral("pdf"))),
                 offersPdf);
        QCOMPARE(filters.contains(m_manager.importNameFilterByFormat(QStringLiteral("ris"))),
                 offersRis);
        // Without a preselected format the combined filter at the top is the selected one.
        const QString expected
                = formatPreselected ? m_manager.importNameFilterByFormat(format) : filters.value(0);
        QCOMPARE(answerer.selectedFilter, expected);
    }

    // A folder import takes only what a real reader takes; chosen by hand
    // the same file is taken by the catch-all.
    void folderImportSkipsWhatOnlyTheCatchAllTakes()
    {
        const QString folder = m_dir->filePath(QStringLiteral("scanned"));
        write(QStringLiteral("scanned/notes.xyz"), "nothing any reader knows\n");
        write(QStringLiteral("scanned/refs.ris"), risRecord("Scanned"));
        ImportExportDialogProvider provider(&m_manager);
        QSignalSpy started(&provider, &ImportExportDialogProvider::importStarted);

        // The scan goes on after this call returns, so what it found is waited for through the
        // signal.
        const QList<ImportFolderJob::Pointer> scans = provider.importFolder(folder, false);
        QCOMPARE(scans.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        // The first argument of the signal is the list of jobs; notes.xyz must not be among them.
        const auto jobs = started.at(0).at(0).value<QList<ImportJob::Pointer>>();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(fileNameOf(jobs.first()), QStringLiteral("refs.ris"));
        QCOMPARE(titlesOf(jobs), QStringList {"Scanned"});

        ProviderModalAnswerer answerer(choose(folder, {"notes.xyz"}), QMessageBox::Cancel);
        const QList<ImportJob::Pointer> chosen
                = provider.showImportDialog(nullptr, ImportExportDialogProvider::DocumentFiles);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(fileNameOf(chosen.first()), QStringLiteral("notes.xyz"));
        // The documents may be counted once the manager has let go of the job, not before.
        QTRY_VERIFY_WITH_TIMEOUT(finished(chosen.first()), 10000);
        QCOMPARE(chosen.first()->documents().size(), 1);
        // Still the one signal from the scan: the file chosen by hand came back as a return value.
        QCOMPARE(started.count(), 1);
    }

    void folderDialogsStartWhatTheUserChose_data()
    {
        QTest::addColumn<bool>("watch");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("subfolders");
        QTest::newRow("import") << false << true << false;
        QTest::newRow("import cancelled") << false << false << false;
        QTest::newRow("watch with subfolders") << true << true << true;
        QTest::newRow("watch without subfolders") << true << true << false;
        // The box is ticked and the dialog then cancelled, so settings made before Cancel must
        // have no effect.
        QTest::newRow("watch cancelled") << true << false << true;
    }

    // The folder dialog answered as a user does: a folder picked in its
    // tree, the subfolder box set, OK or Cancel pressed.
    void folderDialogsStartWhatTheUserChose()
    {
        QFETCH(bool, watch);
        QFETCH(bool, accept);
        QFETCH(bool, subfolders);
        const QString folder = m_dir->filePath(QStringLiteral("chosen"));
        write(QStringLiteral("chosen/refs.ris"), risRecord("Chosen"));
        // Lies one level down, so it tells an import with subfolders from one without.
        write(QStringLiteral("chosen/inner/deeper.ris"), risRecord("Deeper"));
        ImportExportDialogProvider provider(&m_manager);
        QSignalSpy started(&provider, &ImportExportDialogProvider::importStarted);

        // Shows afterwards that the dialog did come up; without it a call that opened nothing
        // could pass as a cancelled one.
        bool answered = false;
        QTimer timer;
        // The slot refers to locals of this function, which is sound because the timer is a local
        // too and ends with them. ProviderModalAnswerer is not used, as it answers file dialogs
        // and message boxes, not this dialog.
        connect(&timer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<FolderImportDialog *>(QApplication::activeModalWidget());
            if (!dialog || answered)
                return;
            // Set before the clicks, so that later ticks leave the closing dialog alone.
            answered = true;
            auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("folderListView"));
            // The tree shows the file system model directly, so an index made from the path can be
            // used without mapping.
            auto *model = qobject_cast<QFileSystemModel *>(tree->model());
            tree->setCurrentIndex(model->index(folder));
            auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("cbImportSubfolders"));
            // Clicks just when the state differs, so the test does not depend on how the dialog
            // sets the box at first.
            if (box->isChecked() != subfolders)
                QTest::mouseClick(box, Qt::LeftButton);
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QTest::mouseClick(
                    buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                    Qt::LeftButton);
        });
        timer.start(20);

        if (watch) {
            // Declared before the importer that uses it, and so destroyed after it.
            TestLibraryStore store;
            FolderManagerImport importer({}, &m_manager, store.store.data(), nullptr);
            provider.showWatchFolderDialog(&importer, nullptr);
            QVERIFY(answered);
            QMap<QString, QVariant> expected;
            if (accept) {
                // The chosen folder is listed with 2. With subfolders that one entry is all;
                // without them the inner folder gets an entry of its own with 0.
                expected.insert(folder, 2);
                if (!subfolders)
                    expected.insert(folder + QStringLiteral("/inner"), 0);
            }
            QCOMPARE(importer.checkedFolders(), expected);
            return;
        }
        const QList<ImportFolderJob::Pointer> scans = provider.showImportFolderDialog(nullptr);
        QVERIFY(answered);
        if (!accept) {
            QVERIFY(scans.isEmpty());
            // A scan reports some time after it starts, so a count of zero right after the call
            // would prove little.
            QTest::qWait(200);
            QCOMPARE(started.count(), 0);
            return;
        }
        QCOMPARE(scans.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        const auto jobs = started.at(0).at(0).value<QList<ImportJob::Pointer>>();
        // "Deeper" is absent because the subfolder box was off.
        QCOMPARE(titlesOf(jobs), QStringList {"Chosen"});
    }

    void exportAddsTheFiltersExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "refs"
                                      << "refs.ris";
        // The check is case-sensitive.
        QTest::newRow("upper case") << "refs.RIS"
                                    << "refs.RIS.ris";
        QTest::newRow("extension present") << "refs.ris"
                                           << "refs.ris";
    }

    void exportAddsTheFiltersExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        const QString folder = m_dir->filePath(QStringLiteral("exports"));
        QDir().mkpath(folder);
        TestLibraryStore store;
        const QList<Document::Pointer> documents = addDocuments(store, {"First", "Second"});
        ImportExportDialogProvider provider(&m_manager);
        QWidget parent;
        parent.show();

        // Cancel is the answer to a box that should not appear: if one did, it would be recorded
        // and the check on boxTexts would fail.
        ProviderModalAnswerer answerer(choose(folder, {typed}, risFilter()), QMessageBox::Cancel);
        const ExportJob::Pointer job = provider.showExportDialog(&parent, documents);
        QCOMPARE(answerer.fileDialogTitle, QStringLiteral("Export Selected Documents"));
        QCOMPARE(answerer.suggestedName, QStringLiteral("My Collection"));
        QCOMPARE(answerer.openedIn, m_dir->path());
        QVERIFY(answerer.boxTexts.isEmpty());
        QVERIFY(job);
        // The file is complete when the job has closed it.
        QTRY_COMPARE_WITH_TIMEOUT(exportedTitles(folder + '/' + written),
                                  QStringList({"First", "Second"}), 10000);
        // The file with the extension is the sole one, so nothing was left under the name as
        // typed.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {written});
        QCOMPARE(Locations::lastDocumentsLocation(), folder);
    }

    void exportAsksBeforeOverwriting_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("cancel") << int(QMessageBox::Cancel);
        QTest::newRow("save") << int(QMessageBox::Save);
    }

    void exportAsksBeforeOverwriting()
    {
        QFETCH(int, answer);
        // The file in the way already has the extension, while the test types the name without it.
        const QString existing = write(QStringLiteral("exports/refs.ris"), risRecord("Old"));
        TestLibraryStore store;
        const QList<Document::Pointer> documents = addDocuments(store, {"New"});
        ImportExportDialogProvider provider(&m_manager);

        // Typed without the extension: the name it gains is the one asked about.
        ProviderModalAnswerer answerer(
                choose(QFileInfo(existing).absolutePath(), {"refs"}, risFilter()),
                QMessageBox::StandardButton(answer));
        const ExportJob::Pointer job = provider.showExportDialog(nullptr, documents);
        QCOMPARE(answerer.boxTitles, QStringList {"File already exists"});
        QCOMPARE(answerer.boxTexts,
                 QStringList {"The file you selected already exists. Do you want to overwrite "
                              "this file?"});
        // Pressing Enter without reading must not overwrite.
        QCOMPARE(answerer.defaultButtons, QList<QMessageBox::StandardButton> {QMessageBox::Cancel});
        if (answer == QMessageBox::Cancel) {
            QVERIFY(!job);
            // Refusing leaves the old file unchanged to the byte, and the remembered folder where
            // it was.
            QCOMPARE(readAll(existing), risRecord("Old"));
            QCOMPARE(Locations::lastDocumentsLocation(), m_dir->path());
        } else {
            QVERIFY(job);
            // "Old" must be gone: the export replaces the content and does not add to it.
            QTRY_COMPARE_WITH_TIMEOUT(exportedTitles(existing), QStringList {"New"}, 10000);
        }
    }

    void cancelledExportGivesNoJob()
    {
        TestLibraryStore store;
        ImportExportDialogProvider provider(&m_manager);
        ProviderModalAnswerer answerer(cancel, QMessageBox::Cancel);
        QVERIFY(!provider.showExportDialog(nullptr, addDocuments(store, {"Kept"})));
        QCOMPARE(answerer.fileDialogTitle, QStringLiteral("Export Selected Documents"));
        // The listing is of files, so the folder made by init() does not count.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    }

private:
    // Creates articles that have just a title and files them in group 0 of the store. The returned
    // list keeps the order of the titles; tests that compare with exportedTitles() pass them
    // sorted.
    static QList<Document::Pointer> addDocuments(TestLibraryStore &store, const QStringList &titles)
    {
        QList<Document::Pointer> documents;
        for (const QString &title : titles) {
            Document::Pointer document = Document::create();
            document->setType(Document::JournalArticle);
            document->setFieldValue(Document::TitleField, title);
            documents << document;
        }
        store->groupFromId(0)->addDocuments(documents);
        return documents;
    }

    // Reads an exported file back with the RIS reader itself, not through the manager, so that no
    // import job is started. It can be called repeatedly while the file is still being written.
    static QStringList exportedTitles(const QString &path)
    {
        QStringList titles;
        for (const Document::Pointer &document : importBytesWith<RisImportPlugin>(readAll(path)))
            titles << document->fieldValue<QString>(Document::TitleField);
        titles.sort();
        return titles;
    }

    // Shared by the tests of this class and handed to each provider, which is why finished() can
    // ask it about their jobs.
    ImportExportManager m_manager;
    // Null between cleanup() and the next init(), so the helpers that use it work inside a test
    // and not in initTestCase().
    QScopedPointer<QTemporaryDir> m_dir;
};

// The class is declared in a .cpp file, so the meta-object code that Q_OBJECT needs is included
// right below.
CORVANTA_TEST_CLASS(ImportExportDialogProviderTest)
#include "tst_ImportExportDialogProvider.moc"
