#pragma once

#include <QHash>
#include <QModelIndex>
#include <QPersistentModelIndex>

#include "ui/widgets/RichTextDelegate.h"

class DuplicateDocumentModel;
class QCheckBox;

// Shows each document of a duplicate pair as a check box with its details;
// a press anywhere on a cell makes it the row's choice, so exactly one cell
// of a row is checked.
class DuplicateDocumentDelegate : public RichTextDelegate
{
    Q_OBJECT

public:
    DuplicateDocumentDelegate(DuplicateDocumentModel *model, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    void toggleCheckBoxState(const QModelIndex &index, QCheckBox *checkBox);

private slots:
    void checkBoxPressed();
    void editorWidgetPressed();

private:
    DuplicateDocumentModel *m_model;
    // Editors are made in a const override; the maps are bookkeeping only.
    mutable QHash<QCheckBox *, QPersistentModelIndex> m_checkBoxToIndex;
    mutable QHash<QPersistentModelIndex, QCheckBox *> m_indexToCheckBox;
    mutable QHash<QWidget *, QPersistentModelIndex> m_editorToIndex;
};
