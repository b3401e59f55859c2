#pragma once

#include "common/TestHttpServer.h"
#include "mainWindow/MainWindowFixture.h"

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
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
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
