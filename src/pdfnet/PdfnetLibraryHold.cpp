#include "PdfnetLibraryHold.h"

#include <QByteArray>
#include <QMutex>

#include <poppler/qt5/poppler-qt5.h>

#include "shared/log/ApplicationLog.h"

namespace {

// One empty page, with a cross-reference table whose offsets are counted
// when the text is built, so the binding reads it without a repair.
QByteArray libraryHoldPdf()
{
    const QList<QByteArray> objects {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
            + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

bool PdfnetLibraryHold::ensure()
{
    static QMutex mutex;
    static Poppler::Document *held = nullptr;
    static bool tried = false;
    QMutexLocker locker(&mutex);
    if (!tried) {
        tried = true;
        // Never deleted: closing it would let the binding delete the
        // parameters while the process still runs.
        held = Poppler::Document::loadFromData(libraryHoldPdf());
        if (!held)
            LOG << QStringLiteral("PDF layer: the library's parameters could not be held");
    }
    return held != nullptr;
}
