/*
 * Draws the rows of a style list and runs the row editor opened on it. createEditor notes the row
 * and the widget in mutable members, and sizeHint reads them to give that row the editor's height.
 * closeEditWidget ends the edit: it writes the choice through saveData, forgets the row and emits
 * closeEditor, whose queued slot then drops the pointer. The view learns of a changed row height
 * through sizeHintChanged.
 */
#include "ui/dialogs/CitationStyleDelegate.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>

#include "citationFormat/CslStyles.h"
#include "citationFormat/EditDelegateWidget.h"

namespace {

const QColor selectedColor(149, 197, 104);
const QColor updateAvailableColor(53, 115, 221);
const QColor installedColor(162, 172, 186);
const QColor selectedBackground(228, 251, 208);

} // namespace

CitationStyleDelegate::CitationStyleDelegate(QAbstractItemView *view, QObject *parent)
    : StyledItemDelegate(parent)
    , m_view(view)
{
    // A queued connection copies its arguments by registered type, so without this the hint could
    // not be delivered to editorClosed. Being queued, that slot runs after the directly connected
    // receivers of closeEditor.
    qRegisterMetaType<QAbstractItemDelegate::EndEditHint>("QAbstractItemDelegate::EndEditHint");
    connect(this, &QAbstractItemDelegate::closeEditor, this, &CitationStyleDelegate::editorClosed,
            Qt::QueuedConnection);
}

void CitationStyleDelegate::emitSizeHintChanged(const QModelIndex &index)
{
    emit sizeHintChanged(index);
}

void CitationStyleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const auto info = index.data(styleInformationRole).value<CslStyles::StyleInformation>();
    const QRect rect = option.rect;

    painter->save();
    paintBackground(painter, option, info.status == CslStyles::SelectedStatus, index.row());

    // The first match wins: a style in use reads "Selected" even if an update is waiting. A row
    // that fits no case keeps an empty label, which takes no width from the title.
    QString label;
    QColor labelColor;
    if (info.status == CslStyles::SelectedStatus) {
        label = tr("Selected");
        labelColor = selectedColor;
        painter->setPen(labelColor);
        if (index.row() != 0)
            painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    } else if (info.origin == 1 && info.updateAvailable) {
        label = tr("Update Available");
        labelColor = updateAvailableColor;
    } else if (info.status == CslStyles::InstalledStatus && info.visible) {
        label = tr("Installed");
        labelColor = installedColor;
    }

    QFont labelFont;
    labelFont.setPointSize(9);
    painter->setFont(labelFont);
    painter->setPen(labelColor);
    painter->drawText(QRect(rect.left(), rect.top(), rect.right() - rect.left() - 9,
                            rect.bottom() - rect.top() + 1),
                      Qt::AlignRight | Qt::AlignVCenter, label);
    const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(label);

    QFont titleFont;
    titleFont.setPointSize(10);
    painter->setFont(titleFont);
    painter->setPen(Qt::black);
    // For a row from x 0 to 299 and a label 60 wide, the title gets 299 - 60 - 29 = 210 pixels, x
    // 10 to 219. The label ends at 289 and so starts at 230, which leaves 10 pixels between them.
    painter->drawText(
            QRect(10, rect.top(), rect.right() - labelWidth - 29, rect.bottom() - rect.top() + 1),
            Qt::AlignLeft | Qt::AlignVCenter, info.metadata.title());
    painter->restore();
}

void CitationStyleDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                            bool selected, int row) const
{
    QColor color;
    if (selected) {
        color = selectedBackground;
    } else if (row % 2 == 1) {
        color = option.palette.color(QPalette::Active, QPalette::Highlight);
        color.setAlpha(20);
    } else {
        color = Qt::white;
    }
    painter->save();
    painter->fillRect(option.rect, QBrush(color, Qt::SolidPattern));
    painter->restore();
}

QColor CitationStyleDelegate::semiHighlightColor(const QColor &a, const QColor &b) const
{
    // The mean of each channel, rounded down: 200 and 101 give 150.
    return QColor(qMin((a.red() + b.red()) / 2, 255), qMin((a.green() + b.green()) / 2, 255),
                  qMin((a.blue() + b.blue()) / 2, 255));
}

QSize CitationStyleDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // m_editorHeight keeps the height measured last and is 0 until updateEditorGeometry has run
    // once.
    return QSize(100, index.row() == m_editingRow ? m_editorHeight : defaultHeight());
}

QWidget *CitationStyleDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    // Set before the signal, because the view answers it by asking sizeHint, which compares
    // against this row. The cast is there because the signal is not const and this override is.
    m_editingRow = index.row();
    emit const_cast<CitationStyleDelegate *>(this)->sizeHintChanged(index);

    auto *editor = new EditDelegateWidget(parent);
    m_editor = editor;
    editor->setGeometry(option.rect);

    const QColor highlight = option.palette.color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedTextColor = highlightedText(option).color();
    QPalette palette = editor->palette();
    palette.setColor(QPalette::All, QPalette::Text, highlightedTextColor);
    editor->setPalette(palette);
    editor->setAutoFillBackground(true);
    palette.setColor(QPalette::All, editor->backgroundRole(), highlight);
    editor->setPalette(palette);
    editor->setSemiHighlightTextColor(semiHighlightColor(highlight, highlightedTextColor));

    // Queued, so that the editor has returned from the handler that emits this before
    // closeEditWidget has it closed.
    connect(editor, &EditDelegateWidget::closeEditWidget, this,
            &CitationStyleDelegate::closeEditWidget, Qt::QueuedConnection);
    return editor;
}

void CitationStyleDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *widget = qobject_cast<EditDelegateWidget *>(editor);
    if (!widget)
        return;
    const auto info = index.data(styleInformationRole).value<CslStyles::StyleInformation>();
    widget->setName(info.metadata.title());
    widget->setAuthors(info.metadata.authors());
    widget->setUpdated(info.metadata.updated());
    widget->setModelIndex(index);
}

// Kept empty so that a commit coming from the view writes nothing to the model.
void CitationStyleDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // The choice is written when the editor closes (closeEditWidget).
}

void CitationStyleDelegate::updateEditorGeometry(QWidget *editor,
                                                 const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    editor->setGeometry(option.rect);
    const QSize hint = editor->sizeHint();
    editor->setMinimumSize(option.rect.width(), hint.height());
    // Emitting makes the view lay out its rows again, which leads back here; comparing with the
    // last height ends that loop after one round.
    if (hint.height() != m_editorHeight) {
        m_editorHeight = hint.height();
        emit const_cast<CitationStyleDelegate *>(this)->sizeHintChanged(index);
    }
}

void CitationStyleDelegate::saveData(EditDelegateWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    if (!editor || !model)
        return;
    // Works on a copy of the row's information and writes it back even when no style was chosen,
    // so setData on the model runs at each close that has an editor and a model. Only the "use
    // this style" action changes status and useRequested.
    auto info = index.data(styleInformationRole).value<CslStyles::StyleInformation>();
    if (editor->action() == EditDelegateWidget::UseThisStyleAction) {
        info.status = CslStyles::SelectedStatus;
        info.useRequested = true;
    }
    model->setData(index, QVariant::fromValue(info), styleInformationRole);
}

void CitationStyleDelegate::closeEditWidget()
{
    QAbstractItemModel *model = m_view ? m_view->model() : nullptr;
    // The index must be built before m_editingRow is reset, and the reset must come before
    // sizeHintChanged, so that the row is measured at its default height again.
    const QModelIndex index = model ? model->index(m_editingRow, 0) : QModelIndex();
    saveData(m_editor, model, index);
    m_editingRow = -1;
    emit closeEditor(m_editor, QAbstractItemDelegate::NoHint);
    emit sizeHintChanged(index);
}

void CitationStyleDelegate::editorClosed(QWidget *, QAbstractItemDelegate::EndEditHint)
{
    // Also covers closes that do not pass through closeEditWidget, such as those the base class's
    // event filter starts.
    m_editor = nullptr;
    m_editingRow = -1;
}

bool CitationStyleDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Escape ends the edit the same way as the editor's own close signal, saveData included, and
    // is swallowed. Up and Down go to the base class; other keys and events are offered to the
    // open editor's filter first, or to the base class if there is none.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            closeEditWidget();
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            return QStyledItemDelegate::eventFilter(object, event);
    }
    if (m_editor)
        return m_editor->eventFilter(object, event);
    return QStyledItemDelegate::eventFilter(object, event);
}

#include "moc_CitationStyleDelegate.cpp"
