#pragma once

#include "ui/widgets/StyledItemDelegate.h"

class ItemActionDelegate;
class RichTextDelegate;

// Renames a row of the collections tree in place with a FilterNameEdit whose
// text field starts under the painted name. On the "create" placeholder rows,
// leaving the editor by Tab, arrows or hiding it creates nothing.
class FiltersViewEditDelegate : public StyledItemDelegate
{
    Q_OBJECT

public:
    FiltersViewEditDelegate(ItemActionDelegate *actionDelegate, RichTextDelegate *renderDelegate,
                            QObject *parent = nullptr);

    bool eventFilter(QObject *editor, QEvent *event) override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    static const char *templateProperty() { return "CORVANTA_IS_TEMPLATE"; }

private slots:
    void saveAndCloseEditor();

private:
    ItemActionDelegate *m_actionDelegate;
    RichTextDelegate *m_renderDelegate;
};
