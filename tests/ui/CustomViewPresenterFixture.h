#pragma once

#include "common/DocumentsViewSetup.h"
#include "ui/FolderPresenterFixture.h"

#include "ui/lists/CustomDocumentsViewPresenter.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/lists/DocumentsTableView.h"

#include <QActionGroup>
#include <QLayout>
#include <QtTest>

// The library window's parts a custom view touches, over a real library
// store: the collections side of the folder presenter's tests, with the
// documents list fed by its collection proxy and the details pane beside.
struct CustomViewPresenterFixture
{
    CustomViewPresenterFixture()
        : model(folders.model)
        , documents(folders.documents)
        , collections(folders.collections)
        , documentsView(&table, nullptr, nullptr)
    {
        documents.setFilterObject(collections.library);
        configureDocumentsViewAsMainWindow(documentsView);
        documentsView.setDocumentsModel(&documents);
        documentsView.setViewMode(DocumentsView::CitationsView);
        folders.window.layout()->addWidget(&table);
        folders.window.layout()->addWidget(&pane);
        for (QAction *action : {&asEntries, &asCitations, &asTable})
            viewAs.addAction(action);
        folders.window.resize(1100, 800);
    }

    CustomDocumentsViewPresenter::Data data()
    {
        return CustomDocumentsViewPresenter::Data(&model, &documentsView, &viewAs,
                                                  folders.presenterObject.data(), &documents,
                                                  &pane, &folders.header, &folders.views, nullptr,
                                                  nullptr, &folders.policy, nullptr);
    }

    FolderPresenter *folderPresenter() const { return folders.presenterObject.data(); }

    // The window passes each selection change on.
    void wireSelection(CustomDocumentsViewPresenter *presenter)
    {
        QObject::connect(&documentsView, &DocumentsView::documentSelectionChanged, presenter,
                         [this, presenter] {
                             presenter->setDocumentsSelected(documentsView.selectedDocuments());
                         });
    }

    bool show() { return folders.show(); }

    void clickFilter(const Filter *filter)
    {
        folders.view.expandAll();
        const QModelIndex index = folders.indexOf(filter);
        QVERIFY(index.isValid());
        folders.click(index);
    }

    // The collections model lists no services node, so the tree cannot be
    // clicked on a custom view's group: announce it as the folder presenter
    // does when the tree moves to it.
    void openGroup(Group *group)
    {
        documents.setFilterObject(group);
        emit folderPresenter()->filterSelected(group);
        documents.ensureUpToDate();
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QModelIndex index = table.model()->index(row, 0);
        QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers,
                          table.visualRect(index).center());
    }

    int rowOf(const QString &title) const
    {
        for (int row = 0; row < documentsView.rowCount(); ++row)
            if (documentsView.documentForRow(row)->fieldValue<QString>(DocumentEnums::TitleField)
                == title)
                return row;
        return -1;
    }

    PresenterFixture folders;
    FiltersModel &model;
    FolderDocumentsFilter &documents;
    CollectionsFixture &collections;
    DocumentsTableView table;
    DocumentsView documentsView;
    DetailsNotesPane pane;
    QAction asEntries {QStringLiteral("Entries")};
    QAction asCitations {QStringLiteral("Citations")};
    QAction asTable {QStringLiteral("Table")};
    QActionGroup viewAs {nullptr};
};
