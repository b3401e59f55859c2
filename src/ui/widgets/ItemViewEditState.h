#pragma once

class QModelIndex;

// Implemented by item views that can tell whether an editor is open on an
// item, so that delegates leave the item's text to the editor.
class ItemViewEditState
{
public:
    virtual ~ItemViewEditState() = default;
    virtual bool isEditingItem(const QModelIndex &index) const = 0;
};
