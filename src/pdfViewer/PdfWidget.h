#pragma once

#include <QList>
#include <QString>

#include "localData/Annotation.h"
#include "localData/PdfRect.h"

// The page view of the PDF viewer. So far it holds the selection value that
// the view hands to its selection action bar.
class PdfWidget
{
public:
    // A text selection as the text selector delivers it, or a clicked
    // annotation; empty: no rectangles, a null text, start -1, length 0.
    struct Selection
    {
        QList<PdfRect> regions;
        QString text;
        int selectionStart = -1;
        int selectionLength = 0;
        Annotation::Pointer annotation;

        QString selectedText() const
        {
            return selectionStart < 0 ? QString() : text.mid(selectionStart, selectionLength);
        }
    };
};
