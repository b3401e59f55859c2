/*
 * Puts a name editor over a tree row, lined up with the painted text, and decides whether leaving
 * it saves or discards. createEditor() marks the editors of template rows with a property, and
 * eventFilter() reads the mark to close them without a commit. Ordinary editing ends through
 * closeRequest() and saveAndCloseEditor(), which saves first. The filter watches two objects, the
 * editor and the line edit inside it.
 */
#include "ui/lists/FiltersViewEditDelegate.h"

#include <QKeyEvent>

#include "data/FiltersModel.h"
#include "data/TemplateFilter.h"
#include "libCorvanta/ExpandingLineEdit.h"
#include "ui/lists/FilterNameEdit.h"
#include "ui/delegates/ItemActionDelegate.h"
#include "ui/widgets/RichTextDelegate.h"

FiltersViewEditDelegate::FiltersViewEditDelegate(ItemActionDelegate *actionDelegate,
                                                 RichTextDelegate *renderDelegate, QObject *parent)
    : StyledItemDelegate(parent)
    , m_actionDelegate(actionDelegate)
    , m_renderDelegate(renderDelegate)
{ }

bool FiltersViewEditDelegate::eventFilter(QObject *editor, QEvent *event)
{
    // Hiding counts as leaving too. Return and Escape are not among the keys below, so they keep
    // their usual effect.
    bool endsTemplateEdit = event->type() == QEvent::Hide;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        endsTemplateEdit = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Up
                || key == Qt::Key_Down;
    }
    // The line edit inside takes Tab itself and moves the focus on, which
    // would commit; so its events are watched too, for these keys only.
    auto *nameEdit = qobject_cast<FilterNameEdit *>(editor);
    // For the inner line edit this also sets nameEdit to its parent, so that the mark is read
    // from, and closeEditor() sent for, the widget the view knows as the editor.
    const bool lineEdit = !nameEdit && editor
            && (nameEdit = qobject_cast<FilterNameEdit *>(editor->parent()))
            && editor == nameEdit->lineEdit();
    QWidget *widget = nameEdit ? nameEdit : qobject_cast<QWidget *>(editor);
    if (endsTemplateEdit && widget && widget->property(templateProperty()).toBool()) {
        // Leaving a placeholder's editor must not create a collection.
        emit closeEditor(widget, NoHint);
        // Unfiltered, so the key or hide event still reaches its object.
        return false;
    }
    // The base class would take the line edit for the editor itself and commit or close with the
    // wrong widget.
    if (lineEdit)
        return false;
    return QStyledItemDelegate::eventFilter(editor, event);
}

QWidget *FiltersViewEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    int contentLeft = 0;
    if (m_actionDelegate) {
        for (const ViewAction &action :
             m_actionDelegate->layoutActions(index, QSize(1, 1), option.rect)) {
            // Without an action of type 0 the offset stays 0.
            if (action.type == 0)
                contentLeft = action.rect.left();
        }
    }
    QRect decorationRect;
    QRect textRect;
    if (m_renderDelegate)
        m_renderDelegate->layoutItem(option, index, &decorationRect, &textRect);

    // The editor starts at the left edge of the row, so that edge is subtracted: a content offset
    // of 20, text at 30 and a row starting at 5 give 20 + 30 - 5 = 45.
    const int indent = contentLeft + textRect.left() - option.rect.left();
    auto *editor = new FilterNameEdit(indent, parent);
    // A row without a filter gives false, since qobject_cast of null is null.
    editor->setProperty(templateProperty(),
                        qobject_cast<TemplateFilter *>(FiltersModel::filter(index)) != nullptr);
    // The view installs the delegate on the returned editor alone, so the inner line edit needs it
    // here. The cast is needed because this method is const.
    editor->lineEdit()->installEventFilter(const_cast<FiltersViewEditDelegate *>(this));
    connect(editor, &FilterNameEdit::closeRequest, this,
            &FiltersViewEditDelegate::saveAndCloseEditor);
    return editor;
}

void FiltersViewEditDelegate::updateEditorGeometry(QWidget *editor,
                                                   const QStyleOptionViewItem &option,
                                                   const QModelIndex &) const
{
    // The whole row, not the text area: the indent is already inside the editor.
    editor->setGeometry(option.rect);
}

void FiltersViewEditDelegate::saveAndCloseEditor()
{
    // The editor is found through sender(), so this works when called by the signal; a direct call
    // finds none and returns.
    auto *editor = qobject_cast<QWidget *>(sender());
    if (!editor)
        return;
    // Saving has to come first, as the view lets go of the editor once it is told to close it.
    emit commitData(editor);
    emit closeEditor(editor, NoHint);
}

#include "moc_FiltersViewEditDelegate.cpp"
