#include "PdfnetLibraryHold.h"

#include <QByteArray>
#include <QMutex>

#include <poppler/qt5/poppler-qt5.h>

#include "pdfnet/PdfnetQtTools.h"
#include "shared/log/ApplicationLog.h"

namespace {

// One empty page.
QByteArray libraryHoldPdf()
{
    return PdfnetQtTools::pdfFromObjects({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>",
    });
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
