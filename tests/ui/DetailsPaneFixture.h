/*
 * Builds a details pane with a mapper that passes the active documents on to it, and gives tests
 * helpers to add papers, open PDF viewers and type into fields. It starts with a null document on
 * tab 0. The mapper and the viewers share one undo stack and hold pointers to other members, so
 * the order of the members and the destructor's cleanup both matter.
 */
#pragma once

#include "common/ProfileServiceSubstitute.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"
#include "pdfnet/TestPdfWriter.h"
#include "ui/LibraryPaper.h"

#include "data/Group.h"
#include "localData/FakeEventLog.h"
#include "pdfViewer/PdfViewer.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/details/NoteTabs.h"
#include "ui/details/NotesWidget.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/chrome/StatusBar.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUndoStack>
#include <QtTest>

// The details pane as the main window wires it: the real pane, its mapper
// over a real library store with the window's document undo stack, the tab
// controller over a tab bar, and a test event log.
struct DetailsPaneFixture
{
    DetailsPaneFixture()
        : profiles(new ProfileServiceSubstitute)
        , library(store->groupFromId(0))
        , controller(&tabBar, &stack, &pane, nullptr, nullptr)
        , mapper(pane.notesWidget(), pane.documentEditor(), pane.documentEditorDeduplication(),
                 pane.bookmarksWidget(), &controller, &pane, pane.detailsReviewPanel(),
                 pane.detailsReadOnlyPanel(), &statusBar, store.store.data(), &undoStack)
    {
        IProfileService::setOverwritten(profiles);
        stack.addWidget(new QWidget);
        // Connected ahead of the setDocument() and setCurrentTabIndex() calls, so a change they
        // signal reaches the pane too.
        QObject::connect(&mapper, &PropertiesContextMapper::activeDocumentsChanged, &pane,
                         &DetailsNotesPane::setSelectedDocuments);
        pane.setEventLog(&log);
        mapper.setDocument(0, Document::Pointer());
        mapper.setCurrentTabIndex(0);
        pane.setViews(Filter::View::defaultDetailViews());
        pane.resize(420, 900);
    }
    ~DetailsPaneFixture()
    {
        // Viewers were given the mapper's undo context, the undo stack and the store's annotation
        // service. The mapper is among the first members destroyed, so the tabs are closed while
        // all of these still exist.
        controller.closeAllViewerTabs();
        IProfileService::setOverwritten({});
    }

    // A viewer tab on a one-page PDF of the document; returns its index.
    int openViewer(const Document::Pointer &document, const QString &title)
    {
        const QString pdf = m_files.filePath(QStringLiteral("page.pdf"));
        // Written on the first call and reused afterwards, so all viewers share one page.pdf and
        // differ by document and title.
        if (!QFile::exists(pdf)) {
            TestPdfWriter writer;
            writer.addPage();
            writer.save(pdf);
        }
        auto *viewer = new PdfViewer(document, mapper.undoContext(), &undoStack,
                                     QStringLiteral("1111111111111111111111111111111111111111"),
                                     pdf, nullptr, store->annotationService(), {});
        return controller.addViewerTab(title, viewer);
    }

    Document::Pointer add(Document::Type type, const QHash<Document::Field, QVariant> &values = {})
    {
        return addLibraryPaper(library, type, values);
    }

    bool show()
    {
        pane.show();
        return QTest::qWaitForWindowExposed(&pane, TestTime::scaled(5000));
    }

    DocumentEditor *editor() const { return pane.documentEditor(); }
    QWidget *field(Document::Field field) const { return editor()->fieldEditor(field); }
    QTextEdit *noteText() const
    {
        // The cast is unchecked, so notesWidget() has to be a NoteTabs. The result is null when
        // tab 0 has no page or the page has no child named textEdit.
        NotesWidget *page = static_cast<NoteTabs *>(pane.notesWidget())->widgetForTab(0);
        return page ? page->findChild<QTextEdit *>(QStringLiteral("textEdit")) : nullptr;
    }

    // Puts the cursor at the end of the field and types, as a user does.
    static void typeInto(QWidget *widget, const QString &keys)
    {
        widget->setFocus(Qt::MouseFocusReason);
        // Moving to the end also drops any selection, which typing would overwrite: "c" typed into
        // "ab" gives "abc".
        if (auto *text = qobject_cast<QTextEdit *>(widget))
            text->moveCursor(QTextCursor::End);
        else if (auto *line = qobject_cast<QLineEdit *>(widget))
            line->end(false);
        QTest::keyClicks(widget, keys);
    }
    // Selects the whole field and types over it; empty keys clear it.
    static void replaceIn(QWidget *widget, const QString &keys)
    {
        widget->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        // The field is empty for a moment before the new keys arrive, so handlers of text changes
        // see that state too.
        QTest::keyClick(widget, Qt::Key_Backspace);
        QTest::keyClicks(widget, keys);
    }

    // Initializers run in declaration order: library reads the store, and the mapper reads the
    // pane's widgets, so each must stay declared after what it uses.
    IProfileService::Pointer profiles;
    TestLibraryStore store;
    Group *library;
    QUndoStack undoStack;
    FakeEventLog log;
    StatusBar statusBar;
    MainTabBar tabBar;
    QStackedWidget stack;
    DetailsNotesPane pane;
    MainWindowTabViewController controller;
    PropertiesContextMapper mapper;

private:
    QTemporaryDir m_files;
};
