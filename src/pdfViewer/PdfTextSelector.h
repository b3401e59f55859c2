#pragma once

#include "localData/PdfPoint.h"
#include "localData/PdfRect.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>

// The text layer of an open PDF: turns two page points into a selection
// (the text of the pages concerned, the selected range of it and a
// rectangle per line), finds a phrase in the document and lists the lines
// of a page. Page coordinates are PDF user space, y upwards.
class PdfTextSelector
{
public:
    enum SelectionMode {
        // Words whose boxes meet the rectangle spanned by the two points.
        RectangleSelection = 0,
        // Words between the points in reading order, cut at the characters.
        FlowSelection = 1,
        // The word under the start point.
        WordSelection = 2
    };

    struct Selection
    {
        // Per line with selected words, the union of their boxes.
        QList<PdfRect> regions;
        // The whole text of the pages from the first to the last point's.
        QString text;
        int selectionStart = -1;
        int selectionLength = 0;

        QString selectedText() const
        {
            return selectionStart < 0 ? QString() : text.mid(selectionStart, selectionLength);
        }
    };

    struct LineBox
    {
        PdfRect rect;
        int lineIndex = -1;
        int paragraphId = -1;
    };

    PdfTextSelector() = default;
    virtual ~PdfTextSelector();

    // Each hit lists the boxes of the words that make it up.
    virtual QList<QList<PdfRect>> findText(const QString &query) const = 0;
    virtual Selection extractText(const PdfPoint &first, const PdfPoint &last,
                                  SelectionMode mode) const = 0;
    virtual QVector<LineBox> extractLineBoxes(int pageNumber) const;

    void start(const PdfPoint &point, SelectionMode mode);
    void extendTo(const PdfPoint &point) { m_endPoint = point; }
    void clear();
    Selection selection() const { return extractText(m_startPoint, m_endPoint, m_mode); }

protected:
    PdfPoint m_startPoint;
    PdfPoint m_endPoint;
    SelectionMode m_mode = FlowSelection;
};

Q_DECLARE_METATYPE(PdfTextSelector::Selection)
