/*
 * Puts a window with a library page together and lets a test open generated PDF files in viewer
 * tabs beside it. The usual path is writePdf() for a file, addDocument() to put it into the store,
 * openViewer() for a tab and widget() for what draws it; wordRect() and drag() then turn a word
 * into positions and a selection gesture. Controller and mapper know a tab by the same index, so
 * both must be told of each viewer. The constructor installs a profile service and a database for
 * the whole process and the destructor withdraws them, so fixtures must not overlap.
 */
#pragma once

#include "common/ProfileServiceSubstitute.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"
#include "pdfnet/TestPdfWriter.h"

#include "data/Group.h"
#include "localData/FakeEventLog.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/PdfTextSelector.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "services/database/IDatabaseService.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/chrome/SearchField_qt.h"
#include "ui/chrome/SplitterToggle.h"
#include "ui/chrome/StatusBar.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

// The main window's tabs as the window wires them: a tab bar over a stack
// whose first page is the library splitter holding the details pane, the
// tool bar's search field, the tab controller and the properties mapper over
// a real library store. Viewer tabs open real PDFs of Helvetica text.
struct ViewerTabsFixture
{
    // Members are initialised in the order of their declaration, not of this list: store has to
    // precede library, which is read from it, and window the widgets that take it as parent.
    ViewerTabsFixture()
        : profiles(new ProfileServiceSubstitute)
        , library(store->groupFromId(0))
        , tabBar(new MainTabBar(&window))
        , searchField(new SearchField_qt(&window))
        , stack(new QStackedWidget(&window))
        , librarySplitter(new SplitterToggle)
        , pane(new DetailsNotesPane)
    {
        IProfileService::setOverwritten(profiles);
        // Annotation changes reach the open library's sync records too.
        IDatabaseService::instance()->setDatabase(TestLibraryStoreInternals::database(store.store.data()));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(searchField);
        layout->addWidget(tabBar);
        layout->addWidget(stack);
        // An empty widget fills the first place of the splitter, so widget(0) two lines on is this
        // filler and pane its neighbour.
        librarySplitter->addWidget(new QWidget);
        librarySplitter->addWidget(pane);
        librarySplitter->setPanes(librarySplitter->widget(0), pane);
        // The stack becomes the parent of the splitter here and, being empty before, gives it
        // index 0.
        stack->addWidget(librarySplitter);
        controller.reset(new MainWindowTabViewController(tabBar, stack, pane, librarySplitter,
                                                         searchField));
        // The mapper gets bare pointers to the controller, the panes, the status bar, the store
        // and the undo stack, so all of these must exist by now and outlive it.
        mapper.reset(new PropertiesContextMapper(
                pane->notesWidget(), pane->documentEditor(), pane->documentEditorDeduplication(),
                pane->bookmarksWidget(), controller.data(), pane, pane->detailsReviewPanel(),
                pane->detailsReadOnlyPanel(), &statusBar, store.store.data(), &undoStack));
        QObject::connect(mapper.data(), &PropertiesContextMapper::activeDocumentsChanged, pane,
                         &DetailsNotesPane::setSelectedDocuments);
        pane->setEventLog(&log);
        // Index 0 is the library page, which has no document of its own: it is registered with a
        // null pointer before it becomes current.
        mapper->setDocument(0, Document::Pointer());
        mapper->setCurrentTabIndex(0);
        pane->setViews(Filter::View::defaultDetailViews());
        window.resize(1000, 700);
    }
    // Dependents go first: the viewers, which were given the mapper's undo context, then the
    // mapper, then the controller the mapper points to. The scoped pointers alone would give the
    // same order for the last two, but only after the services below were withdrawn.
    ~ViewerTabsFixture()
    {
        controller->closeAllViewerTabs();
        // Queued annotation changes land while their library is open.
        QCoreApplication::sendPostedEvents();
        mapper.reset();
        controller.reset();
        // The store member is destroyed only after this body, so the service lets go of its
        // database while the store still exists.
        IDatabaseService::instance()->setDatabase({});
        IProfileService::setOverwritten({});
    }

    // False when the window is not exposed within five seconds, scaled by TestTime; a test should
    // check it before it relies on geometry or painting.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000));
    }

    // Letter pages of Helvetica text: each page holds "Alpha beta gamma"
    // and "Page marker N"; an outline entry per page when asked.
    QString writePdf(const QString &name, int pages, bool outline = false)
    {
        TestPdfWriter writer;
        const int font
                = writer.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        const QByteArray resources
                = "/Resources << /Font << /F1 " + TestPdfWriter::ref(font) + " >> >>";
        // Entries are gathered for each page in any case and used only when an outline is wanted.
        // Pages and titles both count from 1.
        QList<TestPdfWriter::OutlineEntry> entries;
        for (int page = 1; page <= pages; ++page) {
            // PDF positions are in points from the bottom left, so the words at 700 stand near the
            // top and the marker at 400 is 300 points lower. Td moves relative to the current
            // line; the second BT resets that, so its 72 400 counts from the origin again.
            writer.addPage(resources,
                           "BT /F1 12 Tf 72 700 Td (Alpha beta gamma) Tj ET "
                           "BT /F1 12 Tf 72 400 Td (Page marker "
                                   + QByteArray::number(page) + ") Tj ET");
            entries.append({QStringLiteral("Part %1").arg(page), page, {}});
        }
        if (outline)
            writer.addOutline(entries);
        const QString path = files.filePath(name);
        writer.save(path);
        return path;
    }

    // SHA-1 of the whole content as 40 lower-case hex digits, or an empty string when the file
    // cannot be opened. addDocument() and openViewer() both take it from here, so a viewer's hash
    // equals that of the document's file as long as the file is unchanged.
    static QString hashOf(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLatin1(
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    }

    // A library document with the files given, titled as asked.
    Document::Pointer addDocument(const QStringList &paths,
                                  const QString &title = QStringLiteral("A paper"))
    {
        // The files must have been written already, as their hashes are taken from the content.
        // Title and files are set before the document joins the library, so it is complete when
        // added.
        Document::Pointer document = Document::create();
        document->setFieldValue(Document::TitleField, title);
        QList<DocumentFile> documentFiles;
        for (const QString &path : paths)
            documentFiles.append(DocumentFile(hashOf(path), QUrl::fromLocalFile(path)));
        document->setFiles(documentFiles);
        library->addDocuments({document});
        return document;
    }

    // A viewer tab on the document's file, as the window opens one; not selected.
    int openViewer(const Document::Pointer &document, const QString &path)
    {
        // The viewer shares the undo context and undo stack with the mapper, and the annotation
        // service with the store.
        auto *viewer = new PdfViewer(document, mapper->undoContext(), &undoStack, hashOf(path),
                                     path, nullptr, store->annotationService(), {});
        viewer->pdfWidget()->setScrollMode(PdfWidget::InstantScroll);
        const int index = controller->addViewerTab(
                controller->shortTabTitle(document->fieldValue<QString>(Document::TitleField)),
                viewer);
        // The mapper is keyed by the index the controller just returned; without this entry it
        // would not know which document belongs to the tab.
        mapper->setDocument(index, document);
        return index;
    }

    // Null when the controller has no viewer at the index. The static cast relies on the viewer's
    // widget being a PdfWidgetImpl.
    PdfWidgetImpl *widget(int index) const
    {
        PdfViewer *viewer = controller->viewerTab(index);
        return viewer ? static_cast<PdfWidgetImpl *>(viewer->pdfWidget()) : nullptr;
    }

    // Where a word of the page shows in the widget's viewport.
    static QRect wordRect(PdfWidgetImpl *widget, const QString &path, const QString &word)
    {
        // The file is opened again in a backend of its own, so path must be the file the widget
        // shows. Only the first rectangle of the first match counts: "Alpha" stands on each page
        // of writePdf(), yet one place is returned. An unreadable file or a missing word gives an
        // empty rectangle. The selector is declared after its backend and so destroyed before it.
        QScopedPointer<PdfBackend> backend(PdfBackend::createBackend());
        if (!backend->openFile(path, nullptr))
            return QRect();
        QScopedPointer<PdfTextSelector> selector(backend->createTextSelector());
        const QList<QList<PdfRect>> found = selector->findText(word);
        if (found.isEmpty() || found.first().isEmpty())
            return QRect();
        return widget->renderer()->mapPageToViewport(found.first().first());
    }

    // A mouse drag across the viewport, as the user selects text.
    static void drag(PdfWidgetImpl *widget, const QPoint &from, const QPoint &to)
    {
        // From (10, 20) to (110, 20) the moves go to (60, 20) and (110, 20). A move names no
        // button as its cause but reports the left one as held; the release names the left one and
        // reports none held. Events are sent, not posted, so the handlers have run on return.
        QWidget *viewport = widget->viewport();
        const auto send = [viewport](QEvent::Type type, const QPoint &pos,
                                     Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, pos, viewport->mapToGlobal(pos), button, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    IProfileService::Pointer profiles;
    TestLibraryStore store;
    Group *library;
    // The undo stack, the log and the status bar are declared before window, so they are destroyed
    // after it and the widgets that hold their addresses.
    QUndoStack undoStack;
    FakeEventLog log;
    StatusBar statusBar;
    QWidget window;
    MainTabBar *tabBar;
    SearchField_qt *searchField;
    QStackedWidget *stack;
    SplitterToggle *librarySplitter;
    DetailsNotesPane *pane;
    QScopedPointer<MainWindowTabViewController> controller;
    QScopedPointer<PropertiesContextMapper> mapper;
    // Destroyed first of the members, once the destructor's body has closed the tabs that show its
    // files.
    QTemporaryDir files;
};
