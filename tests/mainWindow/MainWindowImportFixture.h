#pragma once

#include "common/TestHttpServer.h"
#include "mainWindow/MainWindowFixture.h"

#include "data/DuplicateFinderJob.h"
#include "data/Filter.h"
#include "data/Folder.h"
#include "importExport/ImportExportManager.h"
#include "importExport/ImportJobCollection.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/mainWindow/MainWindow.h"
#include "ui/dialogs/ImportExportDialogProvider.h"
#include "ui/jobs/JobTracker.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// A window over a real library file with the import framework the program
// gives it (a manager and its dialog provider), files written to a temporary
// folder and a local web server for pages to import.
class MainWindowImportFixture
{
public:
    MainWindowImportFixture()
        : provider(&manager)
    {
        web.setHandler([](const TestHttpServer::Request &request) {
            if (request.path() == "/paper.ris")
                return TestHttpServer::text(200, risRecord("Tidal gardens of the south"),
                                            "application/x-research-info-systems");
            return TestHttpServer::text(404, "missing");
        });
    }

    MainWindow *show()
    {
        MainWindow *window = fixture.show();
        if (window)
            window->setImportExportDialogProvider(&provider);
        return window;
    }

    static QByteArray risRecord(const QString &title)
    {
        return "TY  - JOUR\nTI  - " + title.toUtf8()
                + "\nAU  - Leeward, Annabel\nPY  - 2019\nJO  - Coastal Botany\nER  - \n";
    }

    // Records whose titles are the pattern with each one's number in it.
    static QByteArray risRecords(int count, const QString &titlePattern)
    {
        QByteArray content;
        for (int i = 0; i < count; ++i)
            content += risRecord(titlePattern.arg(i)) + "\n";
        return content;
    }

    // Runs the event loop from the start of the window's import until it has
    // reported its end: its collection no longer waits for the job (its
    // duplicate search may still run), or else every job shown has ended.
    // Returns in the turn of the event loop in which that happens, as a
    // user's command right after "Finished importing" comes; false when it
    // never does.
    static bool runUntilImportReported(MainWindow *window, bool duringTheDuplicateSearch)
    {
        JobTracker *tracker = window->jobTracker();
        if (!TestTime::waitFor([tracker] { return tracker->activeJobs() > 0; }))
            return false;
        // The import's own duplicate search, not every job the tracker
        // shows: a sync the new documents set off may run on for a minute.
        QObject context;
        WorkerJob::Pointer search;
        const QList<ImportJobCollection *> started = window->findChildren<ImportJobCollection *>();
        for (ImportJobCollection *collection : started)
            QObject::connect(collection, &ImportJobCollection::duplicateSearchStarted, &context,
                             [&search](const WorkerJob::Pointer &job) { search = job; });
        const auto reported = [&] {
            const auto collections = window->findChildren<ImportJobCollection *>();
            if (!duringTheDuplicateSearch) {
                // Filed whole already, or filing now that the search ended.
                if (collections.isEmpty())
                    return true;
                return search
                        && !static_cast<DuplicateFinderJob *>(search.data())->isRunning();
            }
            return !collections.isEmpty() && collections.first()->jobs().isEmpty();
        };
        // Wakes the loop now and then, so that the limit holds even when no
        // event comes.
        QTimer wake;
        wake.start(20);
        QElapsedTimer waited;
        waited.start();
        while (!reported() && waited.elapsed() < TestTime::scaled(60000))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!reported()) {
            // What still runs, for the failure's message.
            QStringList shown;
            for (const QLabel *label : tracker->findChildren<QLabel *>())
                shown.append(label->text());
            QStringList collections;
            for (const ImportJobCollection *collection :
                 window->findChildren<ImportJobCollection *>())
                collections.append(QStringLiteral("%1 jobs, all tasks finished %2")
                                           .arg(collection->jobs().size())
                                           .arg(collection->allTasksFinished()));
            qWarning("Still %d jobs after %lld ms; the tracker shows \"%s\"; collections: %s",
                     tracker->activeJobs(), waited.elapsed(),
                     qPrintable(shown.join(QLatin1String("|"))),
                     qPrintable(collections.join(QLatin1String("; "))));
        }
        return reported();
    }

    // A real PDF whose one page carries its own text, so every file has a
    // content of its own.
    QString writePdf(const QString &relative)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QPdfWriter writer(path);
        writer.setTitle(QFileInfo(path).baseName());
        QPainter painter(&writer);
        painter.drawText(QPointF(500, 500), QStringLiteral("Contents of %1").arg(relative));
        painter.end();
        return path;
    }

    QString writeFile(const QString &relative, const QByteArray &content)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    FolderPresenter *presenter() const
    {
        return fixture.window->findChild<FolderPresenter *>(QStringLiteral("FolderPresenter"));
    }
    Filter *currentCollection() const { return presenter()->currentDocumentsFilter(); }
    // A folder's own name, or the label of any other collection.
    QString currentCollectionName() const
    {
        Filter *filter = currentCollection();
        if (auto *folder = qobject_cast<Folder *>(filter))
            return folder->name();
        return filter ? filter->label() : QString();
    }

    bool click(const QString &label) { return fixture.clickCollection(label); }

    // Drags the data over the view and drops it in its middle, as a user
    // drops files from a file manager.
    static void dropOn(QAbstractItemView *view, QMimeData *data)
    {
        QWidget *viewport = view->viewport();
        const QPoint pos = viewport->rect().center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }

    // The document list the user sees: the entry table or the older one.
    static QAbstractItemView *visibleDocumentList(MainWindow *window)
    {
        for (auto *view : window->findChildren<QAbstractItemView *>()) {
            if (view->isVisible()
                && (view->objectName() == QLatin1String("documentsTableView")
                    || view->inherits("EntryView")))
                return view;
        }
        return nullptr;
    }

    // The jobs the window started have all ended and their documents are
    // in the library.
    bool waitForImports(int timeoutMs = 60000)
    {
        QTest::qWait(50);
        return TestTime::waitFor(
                [this] {
                    return fixture.window->jobTracker()->activeJobs() == 0
                            && fixture.window->findChildren<ImportJobCollection *>().isEmpty();
                },
                timeoutMs);
    }

    // Rows of the library file after the window has gone.
    int documentsInFolder(const QString &name)
    {
        return fixture.library
                .one(QStringLiteral("SELECT count(*) FROM DocumentFolders WHERE folderId IN "
                                    "(SELECT id FROM Folders WHERE name = '%1')")
                             .arg(name))
                .toInt();
    }

    ImportExportManager manager;
    ImportExportDialogProvider provider;
    TestHttpServer web;
    QTemporaryDir dir;
    MainWindowFixture fixture;
};
