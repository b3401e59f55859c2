#pragma once

#include <QFlags>
#include <QHash>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QTextCharFormat>

#include "data/Document.h"
#include "ui/delegates/ItemActionDelegate.h"

class FormattedText;

// The row actions of the documents list: the clickable icons of its icon
// columns (open or download the file, star, read mark, add to library) and
// two bands under a row's text, the keep-or-delete bar of a document whose
// deletion is pending and a full-text preview with the search highlighted.
class LibraryItemActionDelegate : public ItemActionDelegate
{
    Q_OBJECT

public:
    // Also the action types; one action of each type per cell at most.
    enum ActionType {
        OpenFile = 1,
        KeepRemove = 2,
        FullTextPreview = 4,
        FileIcon = 8,
        DownloadFile = 16,
        ToggleFavourite = 32,
        ToggleRead = 64,
        AddToLibrary = 128
    };
    Q_DECLARE_FLAGS(ActionTypes, ActionType)

    // The words of the keep-or-delete bar.
    enum Button { NoButton = 0, KeepButton = 1, DeleteButton = 2 };

    explicit LibraryItemActionDelegate(QObject *parent = nullptr);

    // column is a visible column index; -1 shows the action nowhere.
    void setActionColumn(ActionType type, int column);
    void clearActions();
    int actionColumn(ActionType type) const;
    bool actionInColumn(ActionType type, int column) const;

    void setFullTextPreviewHeight(int height) { m_fullTextPreviewHeight = height; }
    int fullTextPreviewHeight() const { return m_fullTextPreviewHeight; }
    // Keyed by the content hash of an attached file.
    void setFullTextPreviews(const QHash<QString, QString> &previews);
    QHash<QString, QString> fullTextPreviews() const { return m_fullTextPreviews; }
    // Forgets which previews held a highlighted phrase.
    void setHighlightedPhrases(const QStringList &phrases);
    QStringList highlightedPhrases() const { return m_highlightedPhrases; }
    // Whether the document's last painted preview held a highlighted phrase.
    bool fullTextPreviewHighlighted(const Document::Pointer &document) const;

    void setKeepRemoveButtonsEnabled(bool enabled) { m_keepRemoveButtonsEnabled = enabled; }
    // The format of the keep-or-delete bar's two words.
    void setLinkFormat(const QTextCharFormat &format) { m_linkFormat = format; }

    Document::Pointer documentForIndex(const QModelIndex &index) const;
    ActionTypes actionsForIndex(const QModelIndex &index) const;

    QList<ViewAction> layoutActions(const QModelIndex &index, const QSize &size,
                                    const QRect &rect) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const ViewAction &action) const override;
    void actionClicked(const QAbstractItemView *view, const ViewAction &action,
                       const QPoint &pos) override;
    bool hitTest(const QAbstractItemView *view, const ViewAction &action,
                 const QPoint &pos) const override;

    // The bar's text; the rectangles of its two words in the text's own
    // coordinates when asked for.
    FormattedText deletionTextForIndex(const QModelIndex &index, QRectF *keepRect,
                                       QRectF *deleteRect) const;
    Button buttonAt(const QAbstractItemView *view, const ViewAction &action,
                    const QPoint &pos) const;

signals:
    // Declared for the documents view to forward; not emitted here.
    void showDocumentEditor();
    void openFile(Document::Pointer document);
    void addDocument(Document::Pointer document);

private:
    void paintKeepRemoveButtons(QPainter *painter, const QStyleOptionViewItem &option,
                                const ViewAction &action) const;
    void paintFullTextPreview(QPainter *painter, const QStyleOptionViewItem &option,
                              const ViewAction &action) const;
    // Sets the painter up for one cell's slice of a text running across the
    // row; returns the rectangle the text goes into.
    QRect preparePaintWholeRowAction(QPainter *painter, const QStyleOptionViewItem &option,
                                     const ViewAction &action) const;

    QHash<ActionType, int> m_actionColumns;
    int m_fullTextPreviewHeight = 0;
    QHash<QString, QString> m_fullTextPreviews;
    QStringList m_highlightedPhrases;
    bool m_keepRemoveButtonsEnabled = false;
    QTextCharFormat m_linkFormat;
    mutable QSet<Document::Pointer> m_highlightedPreviewDocuments;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LibraryItemActionDelegate::ActionTypes)
