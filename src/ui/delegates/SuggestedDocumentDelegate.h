#pragma once

#include <QStyledItemDelegate>

#include "data/Document.h"

// Paints a suggested document: a check box for whether it is imported, the
// title, and below it the first authors, the publication and the year.
class SuggestedDocumentDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SuggestedDocumentDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // "Authors - Publication", at most three authors; the year follows it
    // apart, as " (1999)", so that eliding never cuts it.
    static QString authorsAndPublication(const Document::Pointer &document);
    static QString yearSuffix(const Document::Pointer &document);
};
