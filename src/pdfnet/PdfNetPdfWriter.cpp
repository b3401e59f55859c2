/*
 * Records text, shapes, images and annotations against numbered pages and builds a PDF only when
 * its bytes are asked for. Drawing methods append a closure to the selected page's list, so
 * selectPage() must come first. getDoc() has composeDocument() replay the closures through
 * renderOverlays() into an overlay PDF, which a PdfnetComposer joins to the source bytes before
 * the annotations go on. The result is cached in m_composed, so whatever changes the pages has to
 * clear it. Coordinates are points, with y growing upwards.
 */
#include "PdfNetPdfWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

#include "pdfnet/PdfnetComposer.h"
#include "pdfnet/PdfnetException.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "shared/settings/ShippedResources.h"

namespace PdfAugmenter {

namespace {

// The font file tried after the setting: DejaVu Sans covers Latin, Greek
// and Cyrillic text and is on every Debian desktop.
const char kFallbackUnicodeFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Measures text as the PDF is drawn: one unit a point.
class PointPaintDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    // At 72 dots an inch a font's point size equals its pixel size, so widths come out in points.
    // The nominal page is 1000 units square, and 1000 / 72 * 25.4 gives the 353 mm.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 353;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        }
        return 0;
    }
};

QFont writerFont(const QString &family, bool bold, bool italic)
{
    QFont font(family);
    font.setBold(bold);
    font.setItalic(italic);
    // Unhinted outlines, no ligatures: the widths measured are the widths
    // drawn, and the words drawn are the words read back from the PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferNoShaping));
    return font;
}

// Values not listed, plain Helvetica among them, get upright Helvetica. The families are asked for
// by name, so the face Qt finds depends on the fonts installed.
QFont writerStandardFont(PdfWriterFacade::StandardFont font)
{
    switch (font) {
    case PdfWriterFacade::TimesRoman:
        return writerFont(QStringLiteral("Times"), false, false);
    case PdfWriterFacade::TimesBold:
        return writerFont(QStringLiteral("Times"), true, false);
    case PdfWriterFacade::HelveticaBold:
        return writerFont(QStringLiteral("Helvetica"), true, false);
    case PdfWriterFacade::HelveticaBoldOblique:
        return writerFont(QStringLiteral("Helvetica"), true, true);
    default:
        return writerFont(QStringLiteral("Helvetica"), false, false);
    }
}

// The family of a font file, registered once per process; empty when the
// file holds no font Qt can use.
QString writerFontFamily(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, QString> families;
    // The lock is held across the registration too, so two threads asking for the same file cannot
    // both register it.
    QMutexLocker locker(&mutex);
    const auto known = families.constFind(path);
    if (known != families.constEnd())
        return *known;
    QString family;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id >= 0) {
        const QStringList names = QFontDatabase::applicationFontFamilies(id);
        if (!names.isEmpty())
            family = names.first();
    }
    // A failed file is remembered with an empty family and is not tried again in this process,
    // even if it is replaced on disk.
    families.insert(path, family);
    return family;
}

// Text is laid out at this many times its size and drawn scaled down, so
// that no advance is rounded to a whole unit at the size drawn.
const double kTextScale = 100;

QFont writerSizedFont(QFont font, double size)
{
    // Qt refuses a point size of zero or less, so such a size becomes 0.01, far too small to see
    // once scaled down. A size of 10 is laid out at 1000.
    font.setPointSizeF(size > 0 ? size * kTextScale : 0.01);
    return font;
}

} // namespace

PdfNetPdfWriter::SizedImage::SizedImage(const QString &path, double height)
    : m_image(path)
    , m_height(height)
{ }

double PdfNetPdfWriter::SizedImage::aspectRatio() const
{
    if (m_image.isNull() || m_image.height() <= 0)
        return 1;
    // The cast keeps the fraction. An image of 300 by 100 pixels gives 3, so at a height of 16 it
    // is 48 points wide.
    return double(m_image.width()) / m_image.height();
}

PdfNetPdfWriter::PdfNetPdfWriter(const QDir &resources)
{
    initFonts();
    loadImages(resources);
}

PdfNetPdfWriter::PdfNetPdfWriter(const QDir &resources, const QFileInfo &file,
                                 const QString &password)
    : m_password(password)
{
    QFile input(file.absoluteFilePath());
    if (!input.open(QIODevice::ReadOnly))
        PDFNET_THROW(QStringLiteral("Cannot open %1: %2")
                             .arg(file.absoluteFilePath(), input.errorString()));
    // The bytes are kept whole, so composing does not go back to the disk and saveAs() can write
    // over the very file that was read.
    m_source = input.readAll();
    // Reads the page boxes, and fails here for a file that is no PDF.
    PdfnetComposer source(m_source, m_password);
    for (int page = 1; page <= source.pageCount(); ++page) {
        Page info;
        info.sourcePage = page;
        info.mediaBox = source.mediaBox(page);
        info.cropBox = source.cropBox(page);
        m_pages.append(info);
    }
    initFonts();
    loadImages(resources);
}

PdfNetPdfWriter::~PdfNetPdfWriter() = default;

void PdfNetPdfWriter::initFonts()
{
    // selectFont() leaves m_font alone when the font is unchanged, so the two members are set here
    // as a matching pair before Helvetica is selected.
    m_currentFont = TimesRoman;
    m_font = writerStandardFont(TimesRoman);
    selectFont(Helvetica, 10, 0);
    createUnicodeFont(m_unicodeFontPath);
}

// Tries the configured file, then the fallback, and takes the first that yields a family. The path
// is written only on success, so it stays empty when Helvetica stands in.
void PdfNetPdfWriter::createUnicodeFont(QString &path)
{
    path.clear();
    QStringList candidates;
    const QString configured
            = Settings::global()->value(Settings::PDFExport_UnicodeFontPath).toString();
    if (!configured.isEmpty())
        candidates << configured;
    candidates << QString::fromLatin1(kFallbackUnicodeFont);
    for (const QString &candidate : qAsConst(candidates)) {
        if (!QFileInfo(candidate).isFile())
            continue;
        const QString family = writerFontFamily(candidate);
        if (family.isEmpty()) {
            LOG << "PDF export: not a usable font file:" << candidate;
            continue;
        }
        m_unicodeFont = writerFont(family, false, false);
        path = candidate;
        return;
    }
    m_unicodeFont = writerStandardFont(Helvetica);
}

void PdfNetPdfWriter::loadImages(const QDir &resources)
{
    const QString path
            = resources.absoluteFilePath(ShippedResources::path(ShippedResources::LogoImage));
    m_logo = std::make_unique<SizedImage>(path, 16);
    // Throwing here means that m_logo holds a readable image once a constructor has returned,
    // which drawImageToRight() relies on.
    if (m_logo->getImage().isNull())
        PDFNET_THROW(QStringLiteral("The logo image cannot be read: %1").arg(path));
}

// Page numbers start at 1. The reference holds only until a page is added, since m_pages may then
// move its elements. Before the first selectPage() the selected page is -1, so drawing throws
// here.
PdfNetPdfWriter::Page &PdfNetPdfWriter::pageAt(int page)
{
    if (page < 1 || page > m_pages.size())
        PDFNET_THROW(QStringLiteral("No page %1").arg(page));
    return m_pages[page - 1];
}

void PdfNetPdfWriter::selectPage(int page)
{
    // The number is not checked here: a wrong one shows up as an exception at the first drawing
    // call.
    m_selectedPage = page;
}

int PdfNetPdfWriter::getPageCount() const
{
    return m_pages.size();
}

// Returns the new page's number but does not select it. Pages are added after the existing ones,
// so source pages keep their numbers, which composeDocument() counts on.
int PdfNetPdfWriter::addPageToEnd(double width, double height)
{
    Page page;
    page.mediaBox = QRectF(0, 0, width, height);
    page.cropBox = page.mediaBox;
    m_pages.append(page);
    m_composed.clear();
    return m_pages.size();
}

// The arguments count only while there are no pages; after that the last page's media box decides.
// A width or height of zero or less is replaced on its own, by 595 or 842.
int PdfNetPdfWriter::addSameSizePageToEnd(double width, double height)
{
    if (!m_pages.isEmpty()) {
        const QRectF last = m_pages.constLast().mediaBox;
        return addPageToEnd(last.width(), last.height());
    }
    return addPageToEnd(width > 0 ? width : 595, height > 0 ? height : 842);
}

double PdfNetPdfWriter::getPageWidth(int page)
{
    return page >= 1 && page <= m_pages.size() ? m_pages.at(page - 1).mediaBox.width() : 0;
}

double PdfNetPdfWriter::getPageHeight(int page)
{
    return page >= 1 && page <= m_pages.size() ? m_pages.at(page - 1).mediaBox.height() : 0;
}

void PdfNetPdfWriter::selectFont(StandardFont font, double size, double grey)
{
    // Size and grey are stored before the early return, so a change of size takes effect even when
    // the font stays the same.
    m_fontSize = size;
    m_grey = grey;
    if (font == m_currentFont)
        return;
    m_currentFont = font;
    // The range test needs the standard fonts to lie together in the enum. Both Unicode values
    // share the one font that createUnicodeFont() found.
    if (font >= TimesRoman && font <= HelveticaBoldOblique)
        m_font = writerStandardFont(font);
    else if (font == Unicode || font == UnicodeFullBmp)
        m_font = m_unicodeFont;
}

double PdfNetPdfWriter::getTextWidth(const QString &text)
{
    static const PointPaintDevice device;
    // The advance is measured at the enlarged size and divided back: 4215 units for a text at size
    // 10 are 42.15 points.
    return QFontMetricsF(writerSizedFont(m_font, m_fontSize), &device).horizontalAdvance(text)
            / kTextScale;
}

// Checks that the page exists before anything is recorded, marks it open and drops the cached PDF.
// A drawing method that skipped this could leave getDoc() handing out bytes without its drawing.
void PdfNetPdfWriter::setupWriterForCurrentPage()
{
    pageAt(m_selectedPage);
    m_openPage = m_selectedPage;
    m_composed.clear();
}

void PdfNetPdfWriter::writeText(double x, double y, const QString &text)
{
    setupWriterForCurrentPage();
    const QFont font = writerSizedFont(m_font, m_fontSize);
    const QColor color = QColor::fromRgbF(m_grey, m_grey, m_grey);
    // The closure holds copies of the font, colour and text because it runs at composition, when
    // selectFont() may have changed the members. It can run again for a later composition, so it
    // must leave nothing changed but the painter.
    pageAt(m_selectedPage).operations.append([=](QPainter *painter) {
        painter->setFont(font);
        painter->setPen(color);
        // Text stands upright in the page's y-upwards space.
        painter->translate(x, y);
        painter->scale(1 / kTextScale, -1 / kTextScale);
        // The point is the start of the baseline, so x and y place the baseline, not the top of
        // the text.
        painter->drawText(QPointF(0, 0), text);
    });
}

void PdfNetPdfWriter::writeTextToRight(double x, double y, const QString &text)
{
    writeText(x - getTextWidth(text), y, text);
}

void PdfNetPdfWriter::writeTextToCenter(double x, double y, double width, const QString &text)
{
    // Half the spare width goes to the left: 50 points of text in a width of 200 from x = 100
    // start at 175. Wider text runs over both edges evenly.
    writeText(x + (width - getTextWidth(text)) * 0.5, y, text);
}

void PdfNetPdfWriter::drawNoteNumberWithBackground(double x, double y, const QString &text,
                                                   const QColor &color)
{
    writeTextWithVectorBackground(x, y, text, color);
}

void PdfNetPdfWriter::writeTextWithVectorBackground(double x, double y, const QString &text,
                                                    const QColor &color)
{
    const double width = getTextWidth(text);
    const double size = getFontSize();
    // The box hangs from its top edge, y + size, to 2 points below the baseline: at size 10 and y
    // = 100, from 110 down to 98. It is recorded before the text because operations are replayed
    // in order and its fill would cover the text.
    drawRoundedRect(x, y + size, width + 8, size + 2, 4, 1, color);
    writeText(x + 4, y, text);
}

void PdfNetPdfWriter::drawRoundedRect(double x, double y, double width, double height,
                                      double radius, double shadowOffset, const QColor &color)
{
    // x and y are the top left corner and the box grows downwards. The corner curves have control
    // points 0.3 of the radius from the corner, 1.2 for a radius of 4.
    setupWriterForCurrentPage();
    const double r = radius;
    const double k = 0.3 * r;
    QPainterPath path;
    path.moveTo(x, y - r);
    path.cubicTo(x, y - k, x + k, y, x + r, y);
    path.lineTo(x + width - r, y);
    path.cubicTo(x + width - k, y, x + width, y - k, x + width, y - r);
    path.lineTo(x + width, y - height + r);
    path.cubicTo(x + width, y - height + k, x + width - k, y - height, x + width - r, y - height);
    path.lineTo(x + r, y - height);
    path.cubicTo(x + k, y - height, x, y - height + k, x, y - height + r);
    path.closeSubpath();
    QColor fill = color;
    // The fill is made opaque whatever alpha came in, or the shadow beneath would show through.
    fill.setAlpha(255);
    pageAt(m_selectedPage).operations.append([=](QPainter *painter) {
        painter->save();
        // With y upwards, a positive offset moves the shadow right and down. The restore below
        // keeps the offset away from the box itself.
        painter->translate(shadowOffset, -shadowOffset);
        painter->fillPath(path, QColor::fromRgbF(0.7, 0.7, 0.7, 0.7));
        painter->restore();
        painter->setPen(QPen(QColor::fromRgbF(0.53, 0.53, 0.53), 0.5));
        painter->setBrush(fill);
        painter->drawPath(path);
    });
}

void PdfNetPdfWriter::drawRectangle(const QColor &color, const QRectF &rect)
{
    setupWriterForCurrentPage();
    pageAt(m_selectedPage).operations.append([=](QPainter *painter) {
        // Normalizing allows a negative width or height, which drawHorizontalLine() gives when x2
        // lies left of x1.
        painter->fillRect(rect.normalized(), color);
    });
}

void PdfNetPdfWriter::drawHorizontalLine(const QColor &color, double x1, double y, double x2)
{
    drawRectangle(color, QRectF(x1, y, x2 - x1, 0.5));
}

void PdfNetPdfWriter::drawGhostNote(double x, double y, const QColor &color)
{
    drawVectorNote(x, y, 15, color);
}

void PdfNetPdfWriter::drawVectorNote(double x, double y, double size, const QColor &color)
{
    setupWriterForCurrentPage();
    const double s = size;
    const double r = 0.15 * s;
    const double k = 0.3 * r;
    // The body takes the upper 0.6 of the size and the tail hangs 0.16 below it: size 15 gives a
    // body 9 points high and a tip 11.4 points under y.
    const double b = y - 0.6 * s;
    QPainterPath path;
    path.moveTo(x, y - r);
    path.cubicTo(x, y - k, x + k, y, x + r, y);
    path.lineTo(x + s - r, y);
    path.cubicTo(x + s - k, y, x + s, y - k, x + s, y - r);
    path.lineTo(x + s, b + r);
    path.cubicTo(x + s, b + k, x + s - k, b, x + s - r, b);
    path.lineTo(x + 0.84 * s, b);
    path.lineTo(x + 0.84 * s, b - 0.16 * s);
    path.lineTo(x + 0.68 * s, b);
    path.lineTo(x + r, b);
    path.cubicTo(x + k, b, x, b + k, x, b + r);
    path.closeSubpath();
    QColor fill = color;
    fill.setAlpha(255);
    pageAt(m_selectedPage).operations.append([=](QPainter *painter) {
        // The opacity is not reset here; renderOverlays() restores the painter after each
        // operation.
        painter->setOpacity(0.6);
        painter->setPen(QPen(fill.darker(150), 0.01 * s));
        painter->setBrush(fill);
        painter->drawPath(path);
    });
}

void PdfNetPdfWriter::drawImage(StandardImage image, double x, double y, double scale)
{
    if (image == Logo)
        drawImage(m_logo.get(), x, y, scale);
}

void PdfNetPdfWriter::drawImageToRight(StandardImage image, double x, double y, double scale)
{
    if (image == Logo)
        drawImage(image, x - m_logo->getPtWidth() * scale, y, scale);
}

void PdfNetPdfWriter::drawImage(const SizedImage *image, double x, double y, double scale)
{
    if (!image || image->getImage().isNull())
        return;
    setupWriterForCurrentPage();
    const QImage picture = image->getImage();
    const double width = image->getPtWidth() * scale;
    const double height = image->getPtHeight() * scale;
    pageAt(m_selectedPage).operations.append([=](QPainter *painter) {
        // x and y are the lower left corner. The origin moves to the top edge and y is flipped,
        // since drawImage() lays rows out downwards and the picture would otherwise stand on its
        // head.
        painter->translate(x, y + height);
        painter->scale(1, -1);
        painter->drawImage(QRectF(0, 0, width, height), picture);
    });
}

void PdfNetPdfWriter::addNoteAnnotation(const Note &note)
{
    // The page comes from the note, not from selectPage(). Adding an annotation does not open a
    // page, so the cache is cleared here directly.
    pageAt(note.pageNumber).notes.append(note);
    m_composed.clear();
}

void PdfNetPdfWriter::addHighlightAnnotation(const Highlight &highlight)
{
    pageAt(highlight.pageNumber).highlights.append(highlight);
    m_composed.clear();
}

QPointF PdfNetPdfWriter::mapUserSpaceToCropBox(const QPointF &point)
{
    // topLeft() is the corner with the smallest coordinates, the lower left one with y upwards. A
    // crop box at (20, 30) maps (120, 230) to (100, 200).
    const QRectF crop = pageAt(m_selectedPage).cropBox;
    return point - crop.topLeft();
}

bool PdfNetPdfWriter::closeWriterIfNecessary()
{
    const bool wasOpen = m_openPage != -1;
    m_openPage = -1;
    return wasOpen;
}

QByteArray PdfNetPdfWriter::getDoc()
{
    closeWriterIfNecessary();
    // An empty cache means that nothing has been composed since the last change.
    if (m_composed.isEmpty())
        m_composed = composeDocument();
    return m_composed;
}

void PdfNetPdfWriter::saveAs(const QFileInfo &file)
{
    const QByteArray pdf = getDoc();
    // A temporary file beside the target, renamed over it once complete:
    // a failed save leaves the old file as it was.
    QSaveFile output(file.absoluteFilePath());
    // commit() comes last: a short write throws before it, and the temporary file is then
    // discarded.
    if (!output.open(QIODevice::WriteOnly) || output.write(pdf) != pdf.size() || !output.commit())
        PDFNET_THROW(QStringLiteral("Cannot save %1: %2")
                             .arg(file.absoluteFilePath(), output.errorString()));
}

QByteArray PdfNetPdfWriter::renderOverlays(const QList<int> &pages) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    QPainter painter;
    bool first = true;
    // The overlay gets one page for each entry, in the order of the list, and composeDocument()
    // finds them again by that position.
    for (const int number : pages) {
        const Page &page = m_pages.at(number - 1);
        // Whole points, as the PDF engine keeps page sizes, so that the flip
        // below is the engine's own.
        const double width = qMax(1.0, std::ceil(page.mediaBox.width()));
        const double height = qMax(1.0, std::ceil(page.mediaBox.height()));
        QPageLayout layout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(),
                                     QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
        layout.setMode(QPageLayout::FullPageMode);
        // The layout applies to the page started next, so it has to be set before begin() or
        // newPage().
        writer.setPageLayout(layout);
        if (first) {
            if (!painter.begin(&writer))
                PDFNET_THROW(QStringLiteral("Cannot draw the PDF's added content"));
            first = false;
        } else {
            writer.newPage();
        }
        for (const DrawOperation &operation : page.operations) {
            painter.save();
            // Maps y to height - y: on a page 841.89 points high, rounded up to 842, y = 0 lands
            // on the bottom edge at 842.
            painter.setTransform(QTransform(1, 0, 0, -1, 0, height));
            operation(&painter);
            painter.restore();
        }
    }
    // Ending the painter completes the PDF in the buffer, so it must happen before the bytes are
    // returned. With no pages it was never begun.
    if (!first)
        painter.end();
    return bytes;
}

QByteArray PdfNetPdfWriter::composeDocument() const
{
    PdfnetComposer document(m_source, m_password);
    QList<int> overlaid;
    for (int i = 0; i < m_pages.size(); ++i) {
        const Page &page = m_pages.at(i);
        // A page of our own is listed even when blank, since appendPage() takes its content from
        // the overlay. A source page without drawings needs none.
        if (page.sourcePage == 0 || !page.operations.isEmpty())
            overlaid.append(i + 1);
    }
    std::unique_ptr<PdfnetComposer> overlay;
    if (!overlaid.isEmpty())
        overlay = std::make_unique<PdfnetComposer>(renderOverlays(overlaid));
    // Overlay pages are numbered by position in the list: with pages 2 and 5 drawn on, page 5 uses
    // overlay page 2.
    for (int i = 0; i < overlaid.size(); ++i) {
        const Page &page = m_pages.at(overlaid.at(i) - 1);
        // This passes the same corner that mapUserSpaceToCropBox() subtracts, so the two must stay
        // in step.
        if (page.sourcePage != 0)
            document.overlayPage(page.sourcePage, *overlay, i + 1, page.cropBox.topLeft());
        else
            document.appendPage(page.mediaBox.size(), *overlay, i + 1);
    }
    // Annotations wait until the added pages exist, because i + 1 is a page number of the finished
    // document.
    for (int i = 0; i < m_pages.size(); ++i) {
        const Page &page = m_pages.at(i);
        for (const Highlight &highlight : page.highlights) {
            document.addHighlightAnnotation(i + 1, highlight.rects, highlight.color, highlight.text,
                                            highlight.creationTime, highlight.modificationTime);
        }
        for (const Note &note : page.notes) {
            document.addTextAnnotation(i + 1, QPointF(note.x, note.y), note.text, note.creationTime,
                                       note.modificationTime);
        }
    }
    return document.save();
}

} // namespace PdfAugmenter
