#pragma once

#include <QAbstractItemDelegate>
#include <QPointer>

#include "ui/widgets/StyledItemDelegate.h"

class QAbstractItemView;
class EditDelegateWidget;

// Paints the rows of the style lists (title and a coloured status label) and
// opens the row editor in place; the editor's choice reaches the model only
// when the editor closes.
class CitationStyleDelegate : public StyledItemDelegate
{
    Q_OBJECT

public:
    CitationStyleDelegate(QAbstractItemView *view, QObject *parent = nullptr);

    // The height of a row that is not being edited.
    static int defaultHeight() { return 36; }

    void setEdittingRow(int row) { m_editingRow = row; }
    void emitSizeHintChanged(const QModelIndex &index);

    bool eventFilter(QObject *object, QEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option, bool selected,
                         int row) const;
    QColor semiHighlightColor(const QColor &a, const QColor &b) const;
    void saveData(EditDelegateWidget *editor, QAbstractItemModel *model,
                  const QModelIndex &index) const;

public slots:
    void closeEditWidget();

private slots:
    void editorClosed(QWidget *widget, QAbstractItemDelegate::EndEditHint endEditHint);

private:
    QAbstractItemView *m_view;
    // The editing state changes inside const overrides the view calls.
    mutable QPointer<EditDelegateWidget> m_editor;
    mutable int m_editingRow = -1;
    mutable int m_editorHeight = 0;
};
