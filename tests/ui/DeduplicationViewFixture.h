/*
 * Puts documents into a library, has the real view search them for duplicates and reads back or
 * clicks what it shows. Documents come from add() or titled(); search() or showSet() then hands
 * them to the view, and startReview() sets up the column and editor beside it. setRow(),
 * documentRow() and the click helpers use indexes of the view's own model, while modelSet(),
 * preview() and documentsOfSet() map to the tree model behind it. A top-level row is a set, its
 * child rows the set's documents.
 */
#pragma once

#include "common/TestTime.h"
#include "data/TestLibraryStore.h"
#include "data/WrittenDocumentFile.h"
#include "ui/MergeColumnHost.h"

#include "data/DeduplicationTreeModel.h"
#include "data/DuplicateDocumentsFinder.h"
#include "data/Group.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"
#include "ui/details/DocumentEditor.h"
#include "ui/deduplication/DocumentEditorDeduplication.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "ui/notifications/NotificationBar.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

// The duplicates view as the main window wires it: a real library store,
// the real finder, the window's undo stack, the library notification bar
// and the details-pane panel, whose buttons reach the view as the
// properties mapper connects them.
struct DeduplicationViewFixture
{
    TestLibraryStore library;
    QSharedPointer<DuplicateDocumentsFinder> finder {DuplicateDocumentsFinder::buildDefault()};
    QUndoStack undoStack;
    // Must stay ahead of the bar, panel and view: members are destroyed in reverse order, so these
    // children leave their parent before it goes and it does not try to delete them.
    QWidget window;
    NotificationBar bar {&window};
    DocumentDetailsDeduplicationPanel panel {&window};
    DeduplicationView view {&window};
    QTemporaryDir files;
    QScrollArea details;
    // This and the editor are null until startReview() fills them, so box() must not be called
    // earlier.
    DocumentEditorDeduplication *column = nullptr;
    DocumentEditor *editor = nullptr;

    DeduplicationViewFixture()
    {
        view.setLocalDataStore(library.store.data());
        view.setDuplicateDocumentsFinder(finder);
        view.setUndoStack(&undoStack);
        view.setLibraryNotificationBar(&bar);
        view.setDeduplicationPanel(&panel);
        QObject::connect(&panel, &DocumentDetailsDeduplicationPanel::notADuplicateClicked, &view,
                         &DeduplicationView::notADuplicate);
        QObject::connect(&panel, &DocumentDetailsDeduplicationPanel::confirmationClicked, &view,
                         &DeduplicationView::mergeDocuments);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(&bar);
        layout->addWidget(&view, 1);
        layout->addWidget(&panel);
        window.resize(800, 600);
        // Usage events are kept from the program's start on.
        library->eventLog()->recordEvent(Event(Event::StartApplication));
    }

    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000));
    }

    Document::Pointer add(const QHash<DocumentEnums::Field, QVariant> &fields)
    {
        const Document::Pointer document = Document::create();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            document->setFieldValue(it.key(), it.value());
        library->groupFromId(0)->addDocuments({document});
        // The caller gets the instance the store returns for the UUID, so later checks compare
        // with what the library holds.
        return library->documentFromUuid(uuid(document));
    }

    QList<Document::Pointer> titled(int count, const QString &title)
    {
        QList<Document::Pointer> documents;
        for (int i = 0; i < count; ++i)
            documents.append(add({{DocumentEnums::TitleField, title}}));
        return documents;
    }

    // A local attachment with its own content.
    DocumentFile attach(const Document::Pointer &document, const QByteArray &content)
    {
        // The name is the content in hex, so "ab" is written to 6162.pdf: different contents get
        // different names, equal ones share a name. Each byte adds two characters, so the content
        // has to stay short enough for a file name.
        const DocumentFile file = writtenDocumentFile(QDir(files.path()),
                                                      QString::fromLatin1(content.toHex()) + ".pdf",
                                                      content);
        document->setFiles(document->files() << file);
        return file;
    }

    // Runs the view's finder search to its end.
    bool search(const QList<Document::Pointer> &documents)
    {
        // The spy exists before the search so that a finish signalled during the call itself is
        // counted. wait() only notices a later signal, so without the isEmpty() check such a
        // search would run into the time limit and return false.
        QSignalSpy finished(&view, &DeduplicationView::findDuplicatesFinished);
        view.searchDuplicates(documents);
        return !finished.isEmpty() || finished.wait(TestTime::scaled(20000));
    }

    // The details pane beside the view while duplicates are reviewed: the
    // check-box column and the editor in a scroll area, the editor showing
    // the selected row's document as the presenter has it do.
    bool startReview()
    {
        const MergeColumnHost host(&details);
        column = host.column;
        editor = host.editor;
        view.setDocumentEditor(editor);
        view.setDocumentEditorDeduplication(column);
        view.setDeduplicationViewActive(true);
        column->setDocumentEditorDeduplicationVisible(true);
        // With the editor as context, the connection ends when the editor is destroyed. An invalid
        // current index leaves the editor alone, and a document already shown is not set again.
        QObject::connect(&view, &DeduplicationView::userSelectionChanged, editor, [this] {
            const QModelIndex current = view.currentIndex();
            if (current.isValid() && documentAt(current) != editor->document())
                editor->setDocument(documentAt(current));
        });
        details.show();
        return QTest::qWaitForWindowExposed(&details, TestTime::scaled(5000));
    }

    // A hand-picked set, shown as the presenter's manual merge shows it.
    void showSet(const QList<Document::Pointer> &documents)
    {
        // Turned off ahead of the search. Unlike search(), nothing here waits for
        // findDuplicatesFinished; pending events are processed once at the end.
        view.setAutomaticSearch(false);
        view.searchDuplicates(documents);
        QList<QString> uuids;
        for (const Document::Pointer &document : documents)
            uuids.append(uuid(document));
        view.showMergeDocuments(uuids);
        QCoreApplication::processEvents();
    }

    QModelIndex modelSet(int row = 0) const
    {
        // mapToSource() takes only indexes of its own proxy, so this relies on view.model(), which
        // setRow() uses, being the same object as view.proxyModel().
        return view.proxyModel()->mapToSource(setRow(row));
    }
    Document::Pointer preview(int row = 0) const
    {
        return DeduplicationTreeModel::document(modelSet(row));
    }
    QList<Document::Pointer> documentsOfSet(int row = 0) const
    {
        return view.deduplicationTreeModel()->documentsOfChildren(modelSet(row));
    }

    QCheckBox *box(Document::Field field) const { return column->fieldCheckbox(field); }

    static QString uuid(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }

    QAbstractItemModel *proxy() const { return view.model(); }
    QModelIndex setRow(int row) const { return proxy()->index(row, 0); }
    QModelIndex documentRow(int set, int row, int column = 0) const
    {
        return proxy()->index(row, column, setRow(set));
    }
    Document::Pointer documentAt(const QModelIndex &index) const
    {
        // Read through the index's own model, so an index from the view needs no mapping. A row
        // with nothing under this role gives a null pointer.
        return index.data(Qt::UserRole + 1).value<Document::Pointer>();
    }
    // The documents of each set, in the view's order.
    QList<QList<Document::Pointer>> sets() const
    {
        QList<QList<Document::Pointer>> result;
        for (int set = 0; set < proxy()->rowCount(); ++set) {
            QList<Document::Pointer> documents;
            for (int row = 0; row < proxy()->rowCount(setRow(set)); ++row)
                documents.append(documentAt(documentRow(set, row)));
            result.append(documents);
        }
        return result;
    }

    // A click in the middle of the cell, as the user selects a row.
    void click(const QModelIndex &index)
    {
        // A row scrolled out of sight has its rectangle outside the viewport, where the click
        // would miss it.
        view.scrollTo(index);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          view.visualRect(index).center());
    }
    void doubleClick(const QModelIndex &index)
    {
        // Taken once, so both events hit the same point even if the first click moves rows.
        // Nothing scrolls here, so the row must already be in sight.
        const QPoint at = view.visualRect(index).center();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};
