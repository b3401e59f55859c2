/*
 * Works out, paints and answers clicks on the actions of one table cell: small icons laid out with
 * its text, and bands that cross the whole row below. actionsForIndex picks the types from the
 * column map, the document's files and its pending deletion; layoutActions turns them into
 * rectangles in cell coordinates, and paint, hitTest and actionClicked work on the resulting
 * actions. A band belongs to each cell of its row, and each cell paints its own slice, so painting
 * and hit-testing the bar must agree on one mapping between cell and table coordinates and on one
 * font.
 */
#include "ui/delegates/LibraryItemActionDelegate.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableView>

#include "data/DocumentFileInfo.h"
#include "data/DocumentsModel.h"
#include "shared/text/FormattedText.h"
#include "shared/text/FormattedTextHighlighter.h"
#include "ui/widgets/StyledItemDelegate.h"

namespace {

// The text of a whole-row band starts this far into the row.
const int libraryItemBandIndent = 16;
const int libraryItemKeepRemoveHeight = 20;

// The font of the keep-or-delete bar: the default one, made smaller where
// its line would not fit the bar (the text is not drawn at all then).
QFont libraryItemBarFont()
{
    QFont font;
    // A font set in points reports -1 as its own pixel size, so the size in use is read through
    // QFontInfo. The loop goes down one pixel at a time until a line is at most 20 high and gives
    // up at 6 pixels. A default font that already fits is returned unchanged.
    int pixelSize = QFontInfo(font).pixelSize();
    while (QFontMetrics(font).height() > libraryItemKeepRemoveHeight && pixelSize > 6)
        font.setPixelSize(--pixelSize);
    return font;
}

// The horizontal scroll of the table the option's cell belongs to.
int libraryItemHorizontalOffset(const QWidget *widget)
{
    // A null widget, or one that is not a table, counts as unscrolled.
    const auto *table = qobject_cast<const QTableView *>(widget);
    return table ? table->horizontalHeader()->offset() : 0;
}

} // namespace

LibraryItemActionDelegate::LibraryItemActionDelegate(QObject *parent)
    : ItemActionDelegate(parent)
{ }

void LibraryItemActionDelegate::setActionColumn(ActionType type, int column)
{
    // Inserting replaces the type's former column, so a type has one column at most, while several
    // types may share a column.
    m_actionColumns.insert(type, column);
}

void LibraryItemActionDelegate::clearActions()
{
    m_actionColumns.clear();
}

int LibraryItemActionDelegate::actionColumn(ActionType type) const
{
    // A type without a column gives -1, which no valid index has as its column, so it shows up in
    // no cell.
    return m_actionColumns.value(type, -1);
}

bool LibraryItemActionDelegate::actionInColumn(ActionType type, int column) const
{
    return actionColumn(type) == column;
}

void LibraryItemActionDelegate::setFullTextPreviews(const QHash<QString, QString> &previews)
{
    // One entry is enough to give each row with a document a preview band, see actionsForIndex; a
    // row whose files have no entry then paints nothing in it.
    m_fullTextPreviews = previews;
}

void LibraryItemActionDelegate::setHighlightedPhrases(const QStringList &phrases)
{
    m_highlightedPhrases = phrases;
    // The marks belong to the old phrases. They are set again as previews are painted, so until
    // then fullTextPreviewHighlighted answers false.
    m_highlightedPreviewDocuments.clear();
}

bool LibraryItemActionDelegate::fullTextPreviewHighlighted(const Document::Pointer &document) const
{
    return m_highlightedPreviewDocuments.contains(document);
}

Document::Pointer LibraryItemActionDelegate::documentForIndex(const QModelIndex &index) const
{
    return index.isValid() ? DocumentsModel::document(index) : Document::Pointer();
}

LibraryItemActionDelegate::ActionTypes
LibraryItemActionDelegate::actionsForIndex(const QModelIndex &index) const
{
    ActionTypes types;
    const Document::Pointer document = documentForIndex(index);
    if (!document)
        return types;
    const int column = index.column();
    if (actionInColumn(ToggleRead, column))
        types |= ToggleRead;
    if (actionInColumn(ToggleFavourite, column))
        types |= ToggleFavourite;
    if (actionInColumn(AddToLibrary, column))
        types |= AddToLibrary;
    // The files are examined only in the two columns that need them. DownloadFile is not looked up
    // by a column of its own: it replaces OpenFile when there are remote files but no local ones.
    // In a column given to both OpenFile and FileIcon, the plain icon appears just when there is
    // neither.
    if (actionInColumn(OpenFile, column) || actionInColumn(FileIcon, column)) {
        const DocumentFileInfo files(document);
        if (actionInColumn(OpenFile, column) && files.hasLocalFiles())
            types |= OpenFile;
        else if (actionInColumn(OpenFile, column) && files.hasRemoteFiles())
            types |= DownloadFile;
        else if (actionInColumn(FileIcon, column))
            types |= FileIcon;
    }
    // The two bands do not depend on the column, because each cell of the row needs them to paint
    // its slice.
    if (m_keepRemoveButtonsEnabled
        && document->fieldValue<bool>(DocumentEnums::DeletionPendingField))
        types |= KeepRemove;
    if (!m_fullTextPreviews.isEmpty())
        types |= FullTextPreview;
    return types;
}

QList<ViewAction> LibraryItemActionDelegate::layoutActions(const QModelIndex &index,
                                                           const QSize &size,
                                                           const QRect &rect) const
{
    const ActionTypes types = actionsForIndex(index);
    const int barHeight = types & KeepRemove ? libraryItemKeepRemoveHeight : 0;
    // What is left for icons and text above the bands: a cell 100 high with a bar of 20 and a
    // preview height of 30 leaves 50. The preview height is taken off whether or not this cell
    // gets a preview action. From an invalid rect nothing is subtracted.
    const int contentHeight
            = rect.isValid() ? rect.height() - barHeight - m_fullTextPreviewHeight : rect.height();

    QList<ViewAction> actions;
    const auto addIcon
            = [&](ActionType type, ViewAction::InteractionMode mode, const QString &toolTip) {
                  ViewAction icon(index, type, mode);
                  icon.rect = QRect(0, 0, 16, 16);
                  icon.toolTip = toolTip;
                  actions.append(icon);
              };
    if (types & ToggleRead)
        addIcon(ToggleRead, ViewAction::Clickable, QString());
    if (types & ToggleFavourite)
        addIcon(ToggleFavourite, ViewAction::Clickable, QString());
    if (types & AddToLibrary)
        addIcon(AddToLibrary, ViewAction::Clickable, tr("Add to library"));
    if (types & OpenFile)
        addIcon(OpenFile, ViewAction::Clickable, tr("Open File"));
    else if (types & DownloadFile)
        addIcon(DownloadFile, ViewAction::Clickable, tr("Download and open file"));
    else if (types & FileIcon)
        addIcon(FileIcon, ViewAction::DisplayOnly, QString());

    // Type 0 holds the place of the row's text and is skipped by paint. It enters the horizontal
    // layout with the requested size, after the icons.
    ViewAction content(index, 0, ViewAction::DisplayOnly);
    content.rect = QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1));
    actions.append(content);

    LayoutOption option;
    option.margin = 2;
    option.spacing = 2;
    layoutHorizontally(actions, QSize(rect.width(), contentHeight), option);

    // The bands are appended after the horizontal layout since their rectangles are already final;
    // passed to it, they would be treated as further items beside the text.
    if (types & KeepRemove) {
        ViewAction bar(index, KeepRemove, ViewAction::Clickable);
        bar.rect = QRect(QPoint(0, contentHeight),
                         QPoint(rect.width() - 1, contentHeight + barHeight - 1));
        actions.append(bar);
    }
    if (types & FullTextPreview) {
        // The preview follows the text closely, but starts no lower than the end of the content
        // and bar. Without a bar, in a cell 100 high with a preview height of 30, text 40 high
        // puts it at 42 to 71, and text 80 high at 70 to 99.
        const int top = qMin(size.height() + 2, contentHeight + barHeight);
        ViewAction band(index, FullTextPreview, ViewAction::DisplayOnly);
        band.rect = QRect(QPoint(0, top),
                          QPoint(rect.width() - 1, top + m_fullTextPreviewHeight - 1));
        actions.append(band);
    }
    return actions;
}

void LibraryItemActionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const ViewAction &action) const
{
    switch (action.type) {
    case 0:
        return;
    case KeepRemove:
        paintKeepRemoveButtons(painter, option, action);
        return;
    case FullTextPreview:
        paintFullTextPreview(painter, option, action);
        return;
    default:
        break;
    }
    // The icon is the model's display value itself; a cell showing another type, such as text,
    // gets nothing painted here.
    const QVariant display = action.index.data(Qt::DisplayRole);
    if (display.userType() != QMetaType::QIcon)
        return;
    // Centred in the cell whatever the layout, as the column's icon.
    const QSize cell = option.rect.size();
    // Only the size of the action's rectangle counts here: 16 pixels in a cell 30 wide start at 14
    // - 7 = 7 and end at 22.
    const QRect target(QPoint((cell.width() - 1) / 2 - (action.rect.width() - 1) / 2,
                              (cell.height() - 1) / 2 - (action.rect.height() - 1) / 2),
                       action.rect.size());
    display.value<QIcon>().paint(painter, target, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}

// The painter is left with a changed clip and origin, so callers wrap this in save and restore.
QRect LibraryItemActionDelegate::preparePaintWholeRowAction(QPainter *painter,
                                                            const QStyleOptionViewItem &option,
                                                            const ViewAction &action) const
{
    // The clip is set before the translation because action.rect is in cell coordinates; set
    // afterwards, it would move with the origin and miss the cell.
    painter->setClipRect(action.rect, Qt::ReplaceClip);
    // x = 0 becomes the left edge of the table's first column where it is
    // scrolled to; the painter's origin is the cell's top left corner.
    painter->translate(-(option.rect.x() + libraryItemHorizontalOffset(option.widget)), 0);
    // The box reaches to the paint device's width, not the cell's, so the cells of a row lay the
    // text out alike and their slices join. For a cell at x 120 in a table scrolled by 30, the
    // origin moves 150 to the left, and the text, at 16, starts 134 pixels before the cell.
    return QRect(QPoint(libraryItemBandIndent, action.rect.top()),
                 QPoint(painter->device()->width(), action.rect.bottom()));
}

// The index is unused, so the text is the same for each row. Painting passes null for both
// rectangles; buttonAt asks for them.
FormattedText LibraryItemActionDelegate::deletionTextForIndex(const QModelIndex &, QRectF *keepRect,
                                                              QRectF *deleteRect) const
{
    const QString keep = tr("Keep Document");
    const QString del = tr("Delete");
    // Who suggested the deletion is not known here.
    const QString text = tr("Deletion suggested by %1.  %2  |  %3")
                                 .arg(QStringLiteral("someone@example.com"), keep, del);
    FormattedText formatted;
    formatted.setText(text);
    // Searched from the end, since the two words close the sentence and a translation may use the
    // same words earlier in it.
    const int keepAt = text.lastIndexOf(keep);
    const int deleteAt = text.lastIndexOf(del);
    formatted.mergeFormat(keepAt, keep.size(), m_linkFormat);
    formatted.mergeFormat(deleteAt, del.size(), m_linkFormat);
    // Measured at the largest widget width, so that the line does not wrap at a cell's or view's
    // edge, and in the font the bar is painted in.
    const qreal unbounded = QWIDGETSIZE_MAX;
    if (keepRect)
        *keepRect = formatted.boundingRect(unbounded, keepAt, keep.size(), libraryItemBarFont());
    if (deleteRect)
        *deleteRect = formatted.boundingRect(unbounded, deleteAt, del.size(), libraryItemBarFont());
    return formatted;
}

void LibraryItemActionDelegate::paintKeepRemoveButtons(QPainter *painter,
                                                       const QStyleOptionViewItem &option,
                                                       const ViewAction &action) const
{
    FormattedText text = deletionTextForIndex(action.index, nullptr, nullptr);
    if (option.state & QStyle::State_Selected) {
        // Merged after the link format, so this foreground also replaces a link colour on the two
        // words.
        QTextCharFormat selected;
        selected.setForeground(StyledItemDelegate::highlightedText(option));
        text.mergeFormat(selected);
    }
    painter->save();
    const QRect box = preparePaintWholeRowAction(painter, option, action);
    // The words are hit-tested in this font: painted in it too.
    painter->setFont(libraryItemBarFont());
    text.draw(painter, box, false);
    painter->restore();
}

void LibraryItemActionDelegate::paintFullTextPreview(QPainter *painter,
                                                     const QStyleOptionViewItem &option,
                                                     const ViewAction &action) const
{
    const Document::Pointer document = documentForIndex(action.index);
    if (!document)
        return;
    QString preview;
    // Kept apart from the text because an empty preview is also a match and ends the search. The
    // first file with an entry wins.
    bool found = false;
    for (const DocumentFile &file : document->files()) {
        const auto it = m_fullTextPreviews.constFind(file.hash());
        if (it != m_fullTextPreviews.constEnd()) {
            preview = it.value();
            found = true;
            break;
        }
    }
    if (!found)
        return;

    // Line breaks and runs of blanks become single spaces before the HTML is parsed.
    FormattedText text = FormattedText::fromHtml(preview.simplified());
    if (option.state & QStyle::State_Selected) {
        QTextCharFormat selected;
        selected.setForeground(StyledItemDelegate::highlightedText(option));
        text.mergeFormat(selected);
    }
    FormattedTextHighlighter highlighter;
    highlighter.setHighlightFormat(FormattedTextHighlighter::BoldHighlight);
    highlighter.setHighlightedPhrases(m_highlightedPhrases);
    // The whole text is searched before it is elided, so a phrase in the part cut off counts too.
    // Painting is what records the document, hence the mutable set.
    if (highlighter.highlight(text) > 0)
        m_highlightedPreviewDocuments.insert(document);

    painter->save();
    painter->setPen(QColor(34, 34, 119));
    const QRect box = preparePaintWholeRowAction(painter, option, action);
    // Elided to the row's box rather than the cell, so that each cell cuts the text at the same
    // place.
    text.elidedText(painter->font(), box.size(), Qt::ElideRight).draw(painter, box, false);
    painter->restore();
}

LibraryItemActionDelegate::Button LibraryItemActionDelegate::buttonAt(const QAbstractItemView *view,
                                                                      const ViewAction &action,
                                                                      const QPoint &pos) const
{
    QRectF keep;
    QRectF del;
    deletionTextForIndex(action.index, &keep, &del);
    // Into the text's coordinates, where the bar paints it: from the band's
    // indent in table coordinates, its top at the bar's top.
    const int cellLeft = view ? view->visualRect(action.index).x() : 0;
    // This reverses the translation used for painting. With the cell at x 120, a scroll of 30 and
    // a click at x 5, the point is 5 + 120 + 30 - 16 = 139 in the text, so a word split by a
    // column border answers from both cells. Without a view, position and scroll count as 0.
    const QPointF point(pos.x() + cellLeft + libraryItemHorizontalOffset(view)
                                - libraryItemBandIndent,
                        pos.y() - action.rect.top());
    if (keep.contains(point))
        return KeepButton;
    if (del.contains(point))
        return DeleteButton;
    return NoButton;
}

bool LibraryItemActionDelegate::hitTest(const QAbstractItemView *view, const ViewAction &action,
                                        const QPoint &pos) const
{
    // The bar's rectangle spans the cell, but only its two words are clickable.
    if (action.type == KeepRemove)
        return buttonAt(view, action, pos) != NoButton;
    return ItemActionDelegate::hitTest(view, action, pos);
}

void LibraryItemActionDelegate::actionClicked(const QAbstractItemView *view,
                                              const ViewAction &action, const QPoint &pos)
{
    const Document::Pointer document = documentForIndex(action.index);
    if (!document)
        return;
    switch (action.type) {
    case OpenFile:
    // Both types emit the same signal; the receiver is not told whether the file is local.
    case DownloadFile:
        emit openFile(document);
        break;
    case KeepRemove:
        // The action covers the whole bar, so the position is tested again to tell the words
        // apart.
        switch (buttonAt(view, action, pos)) {
        case KeepButton:
            // With the flag cleared, actionsForIndex no longer gives this document a bar.
            document->setFieldValue(DocumentEnums::DeletionPendingField, false);
            break;
        case DeleteButton:
            document->remove();
            break;
        case NoButton:
            break;
        }
        break;
    case ToggleFavourite:
        document->setFieldValue(DocumentEnums::FavouriteField,
                                !document->fieldValue<bool>(DocumentEnums::FavouriteField));
        break;
    case ToggleRead:
        document->setFieldValue(DocumentEnums::ReadField,
                                !document->fieldValue<bool>(DocumentEnums::ReadField));
        break;
    case AddToLibrary:
        emit addDocument(document);
        break;
    default:
        break;
    }
}

#include "moc_LibraryItemActionDelegate.cpp"
