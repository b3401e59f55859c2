/*
 * Fills each table cell with a check box and a document's text and lets one document per row be
 * chosen. createEditor enters its widgets into maps between widget and cell. A press on the box or
 * elsewhere in the editor is traced through them to its cell and ends in toggleCheckBoxState,
 * which sets both boxes of the row and stores the choice in the model.
 */
#include "DuplicateDocumentDelegate.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include "data/search/SearchFilter.h"
#include "wordProcessorIntegration/ClickableWidget.h"
#include "wordProcessorIntegration/DuplicateDocumentModel.h"
#include "wordProcessorIntegration/NonResponsiveCheckBox.h"

DuplicateDocumentDelegate::DuplicateDocumentDelegate(DuplicateDocumentModel *model,
                                                     QObject *parent)
    : RichTextDelegate(parent)
    , m_model(model)
{ }

QWidget *DuplicateDocumentDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                 const QModelIndex &index) const
{
    auto *editor = new ClickableWidget(parent);
    auto *layout = new QHBoxLayout(editor);
    m_editorToIndex.insert(editor, index);

    auto *checkBox = new NonResponsiveCheckBox(QString(), editor);
    checkBox->setChecked(m_model->selectedColumn(index.row()) == index.column());

    auto *label = new QLabel(editor);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const Document::Pointer document = m_model->document(index.row(), index.column());
    if (document)
        label->setText(SearchFilter::formatBasicDocumentString(document));

    layout->addWidget(checkBox);
    layout->addWidget(label);
    m_checkBoxToIndex.insert(checkBox, index);
    m_indexToCheckBox.insert(index, checkBox);
    connect(checkBox, &NonResponsiveCheckBox::mousePressed, this,
            &DuplicateDocumentDelegate::checkBoxPressed);
    connect(editor, &ClickableWidget::mousePressed, this,
            &DuplicateDocumentDelegate::editorWidgetPressed);
    // Forget the widgets with them, so a later editor cannot meet a stale one.
    connect(editor, &QObject::destroyed, this, [this, editor, checkBox] {
        // The pointers serve as keys only and are not dereferenced, as the widgets are going away.
        // The comparison keeps the entry of a newer editor that has already taken over the cell.
        const QPersistentModelIndex cell = m_checkBoxToIndex.take(checkBox);
        if (m_indexToCheckBox.value(cell) == checkBox)
            m_indexToCheckBox.remove(cell);
        m_editorToIndex.remove(editor);
    });
    return editor;
}

void DuplicateDocumentDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyleOptionViewItem centred(option);
    centred.displayAlignment = Qt::AlignCenter;
    centred.showDecorationSelected = false;
    // Lowers the top by half the spare height, so a single line has equal room above and below: a
    // cell 40 high with a line of 16 starts 12 lower.
    const int lineHeight = QFontMetrics(centred.font).height();
    const int height = centred.rect.height();
    if (height > lineHeight)
        centred.rect.setTop(centred.rect.top() + (height - lineHeight) / 2);
    RichTextDelegate::paint(painter, centred, index);
}

void DuplicateDocumentDelegate::checkBoxPressed()
{
    // A sender without an entry yields an invalid index, and the press is ignored.
    auto *checkBox = qobject_cast<QCheckBox *>(sender());
    const QPersistentModelIndex index = m_checkBoxToIndex.value(checkBox);
    if (checkBox && index.isValid())
        toggleCheckBoxState(index, checkBox);
}

void DuplicateDocumentDelegate::editorWidgetPressed()
{
    auto *editor = qobject_cast<QWidget *>(sender());
    const QPersistentModelIndex index = m_editorToIndex.value(editor);
    QCheckBox *checkBox = m_indexToCheckBox.value(index);
    if (checkBox && index.isValid())
        toggleCheckBoxState(index, checkBox);
}

// Keeps one box of the row checked. With two documents a press on either box swaps the choice:
// pressing the checked imported one clears it, checks the existing one and stores that column.
void DuplicateDocumentDelegate::toggleCheckBoxState(const QModelIndex &index,
                                                    QCheckBox *checkBox)
{
    checkBox->setChecked(!checkBox->isChecked());
    const bool checked = checkBox->isChecked();
    const int row = index.row();
    const int column = index.column();
    const int otherColumn = column == DuplicateDocumentModel::IMPORTED_COLUMN
            ? DuplicateDocumentModel::EXISTING_COLUMN
            : DuplicateDocumentModel::IMPORTED_COLUMN;

    // A row with a single document cannot be switched away from it.
    if (!m_model->document(row, otherColumn)) {
        checkBox->setChecked(true);
        m_model->setSelectedColumn(row, column);
        return;
    }

    const QPersistentModelIndex other(index.sibling(row, otherColumn));
    // The other cell may have no editor at the moment; the model is updated all the same, and
    // createEditor reads the box's state from it.
    if (QCheckBox *otherBox = m_indexToCheckBox.value(other))
        otherBox->setChecked(!checked);
    m_model->setSelectedColumn(row, checked ? column : otherColumn);
}

#include "moc_DuplicateDocumentDelegate.cpp"
