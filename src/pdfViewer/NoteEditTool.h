#pragma once

#include <QColor>
#include <QObject>

namespace PdfViewerTools {

// The viewer's controller of sticky notes; so far it holds the one colour
// every new note and highlight is made in, which the colour selector sets.
class NoteEditTool : public QObject
{
    Q_OBJECT

public:
    // The palette's yellow until set.
    static QColor colorForNewAnnotations();
    static void setColorForNewAnnotations(const QColor &color);
};

} // namespace PdfViewerTools
