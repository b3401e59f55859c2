#pragma once

#include "common/TestTime.h"
#include "data/TestLibraryStore.h"

#include "data/DocumentsModel.h"
#include "data/Group.h"
#include "libCorvanta/TableView.h"
#include "ui/delegates/ItemInputDelegate.h"
#include "ui/delegates/LibraryItemActionDelegate.h"
#include "ui/widgets/CitationTextDelegate.h"

#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

// A table view that notes the drags it would start instead of running one.
class DragNotingTableView : public Corvanta::TableView
{
public:
    int dragsStarted = 0;

protected:
    void startDrag(Qt::DropActions) override { ++dragsStarted; }
};

// The documents list as the documents view builds it: the real documents
// model of a library store in a table, the input delegate stacking the
// library action delegate over a citation delegate that also edits. Only
// the title and the four icon columns are shown, each icon column with its
// action as the main window maps them.
class DocumentsTableFixture
{
public:
    DocumentsTableFixture()
        : library(store->groupFromId(0))
    {
        input.setActionDelegate(&actions);
        input.setRenderDelegate(&render);
        input.setEditDelegate(&render);
    }

    static Document::Pointer document(const QString &title)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        return document;
    }

    // A file in a temporary folder, so the document has a local copy.
    QString localFile(const QString &name)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("%PDF-1.4\n");
        return path;
    }

    // Call once the documents are in the library.
    bool show(int rowHeight = 24)
    {
        model.reset(new DocumentsModel(store.store.data()));
        table.setModel(model.data());
        const QList<DocumentEnums::Field> shown = {
                DocumentEnums::TitleField, DocumentEnums::ReadField, DocumentEnums::FavouriteField,
                DocumentEnums::AttachmentIconField, DocumentEnums::PresentInLibraryField};
        for (int column = 0; column < model->columnCount(); ++column)
            table.setColumnHidden(column, true);
        for (DocumentEnums::Field field : shown) {
            const int column = model->columnForField(field);
            table.setColumnHidden(column, false);
            table.setColumnWidth(column, field == DocumentEnums::TitleField ? 220 : 28);
        }
        // The title first, then the icons.
        QHeaderView *header = table.horizontalHeader();
        header->moveSection(header->visualIndex(column(DocumentEnums::TitleField)), 0);
        table.setSelectionBehavior(QAbstractItemView::SelectRows);
        table.setDragEnabled(true);
        table.verticalHeader()->setDefaultSectionSize(rowHeight);
        table.verticalHeader()->hide();

        actions.setActionColumn(LibraryItemActionDelegate::ToggleRead,
                                column(DocumentEnums::ReadField));
        actions.setActionColumn(LibraryItemActionDelegate::ToggleFavourite,
                                column(DocumentEnums::FavouriteField));
        actions.setActionColumn(LibraryItemActionDelegate::OpenFile,
                                column(DocumentEnums::AttachmentIconField));
        actions.setActionColumn(LibraryItemActionDelegate::FileIcon,
                                column(DocumentEnums::AttachmentIconField));
        actions.setActionColumn(LibraryItemActionDelegate::AddToLibrary,
                                column(DocumentEnums::PresentInLibraryField));

        if (!input.views().contains(&table))
            input.addView(&table);
        table.setItemDelegate(&input);
        table.resize(420, 240);
        table.show();
        return QTest::qWaitForWindowExposed(&table, TestTime::scaled(5000));
    }

    // Closes the library and opens its file again, as the next run would;
    // show() builds the table anew.
    void reopen()
    {
        table.setModel(nullptr);
        model.reset();
        store.reopen();
        library = store->groupFromId(0);
    }

    int column(DocumentEnums::Field field) const { return model->columnForField(field); }

    int row(const Document::Pointer &document) const
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (DocumentsModel::document(model->index(row, 0)) == document)
                return row;
        }
        return -1;
    }

    QModelIndex cell(const Document::Pointer &document, DocumentEnums::Field field) const
    {
        return model->index(row(document), column(field));
    }

    // The centre of the cell's action of a type, in viewport coordinates.
    QPoint actionCentre(const QModelIndex &index, int type) const
    {
        const QRect rect = table.visualRect(index);
        for (const ViewAction &action : actions.layoutActions(index, QSize(1, 1), rect)) {
            if (action.type == type)
                return action.rect.center() + rect.topLeft();
        }
        return QPoint(-1, -1);
    }

    void moveWithLeftButton(const QPoint &pos)
    {
        QMouseEvent move(QEvent::MouseMove, pos, table.viewport()->mapToGlobal(pos), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table.viewport(), &move);
    }

    TestLibraryStore store;
    Group *library;
    QScopedPointer<DocumentsModel> model;
    LibraryItemActionDelegate actions;
    CitationTextDelegate render;
    ItemInputDelegate input;
    DragNotingTableView table;

private:
    QTemporaryDir m_files;
};
