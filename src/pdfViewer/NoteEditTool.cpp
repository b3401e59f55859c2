#include "NoteEditTool.h"

#include "localData/Annotation.h"

namespace PdfViewerTools {

static QColor &noteEditToolNewAnnotationColor()
{
    static QColor color = Annotation::defaultColor();
    return color;
}

QColor NoteEditTool::colorForNewAnnotations()
{
    return noteEditToolNewAnnotationColor();
}

void NoteEditTool::setColorForNewAnnotations(const QColor &color)
{
    noteEditToolNewAnnotationColor() = color;
}

} // namespace PdfViewerTools

#include "moc_NoteEditTool.cpp"
