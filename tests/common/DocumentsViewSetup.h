/*
 * Fills a DocumentsView in three steps: columns and sort field for each mode, then one shared set
 * of action mappings for those modes, then the hidden columns. The table's column list comes from
 * a function of its own, so it can also be had without a view.
 */
#pragma once

#include "ui/lists/DocumentsView.h"

// The documents view's columns, sort fields, action columns and read-only
// hidden columns as the main window configures them.
inline QList<DocumentEnums::Field> mainWindowTableColumns()
{
    return {DocumentEnums::FavouriteField,      DocumentEnums::ReadField,
            DocumentEnums::AttachmentIconField, DocumentEnums::AuthorsField,
            DocumentEnums::TitleField,          DocumentEnums::YearField,
            DocumentEnums::PublicationField,    DocumentEnums::AddedField};
}

inline void configureDocumentsViewAsMainWindow(DocumentsView &view)
{
    using L = LibraryItemActionDelegate;
    // In each of the three modes the sort field is also one of the columns given.
    view.setColumns(DocumentsView::CitationsView,
                    {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
                     DocumentEnums::AttachmentIconField, DocumentEnums::CitationField,
                     DocumentEnums::AddedFieldShort},
                    DocumentEnums::CitationField);
    view.setColumns(DocumentsView::SearchView,
                    {DocumentEnums::FavouriteField, DocumentEnums::ReadField,
                     DocumentEnums::AttachmentIconField, DocumentEnums::SearchResultField},
                    DocumentEnums::SearchResultField);
    view.setColumns(DocumentsView::TableView, mainWindowTableColumns(),
                    DocumentEnums::AuthorsField);
    for (DocumentsView::ViewMode mode :
         {DocumentsView::CitationsView, DocumentsView::SearchView, DocumentsView::TableView}) {
        view.setActionColumn(mode, L::ToggleFavourite, DocumentEnums::FavouriteField);
        view.setActionColumn(mode, L::ToggleRead, DocumentEnums::ReadField);
        view.setActionColumn(mode, L::OpenFile, DocumentEnums::AttachmentIconField);
        // OpenFile and FileIcon share the attachment column, so that column stands for two
        // actions.
        view.setActionColumn(mode, L::FileIcon, DocumentEnums::AttachmentIconField);
        // None of the three column lists contains this field, so the action is mapped to a field
        // that is not among the mode's columns.
        view.setActionColumn(mode, L::AddToLibrary, DocumentEnums::PresentInLibraryField);
    }
    // These are the fields of the two toggle actions above; the call takes no mode.
    view.setReadOnlyHiddenColumns({DocumentEnums::FavouriteField, DocumentEnums::ReadField});
}
