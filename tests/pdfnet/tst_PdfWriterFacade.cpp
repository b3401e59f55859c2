/*
 * Draws on PDFs through the writer, saves them, then reopens the results with Poppler, so what is
 * checked is what a separate library finds in the saved file. A typical test builds a small source
 * PDF, sometimes restructured or encrypted by the qpdf program, opens it with getFilledWith,
 * selects a page, writes, calls saveAs and compares words, positions and page sizes. Password
 * prompts are answered by a timer that fires inside the prompt's own event loop, so those tests
 * need a running GUI thread. The tests share one temporary directory and the global settings, and
 * init() clears the font setting before each run.
 */
#include "common/TestRegistry.h"
#include "pdfViewer/PdfNetAugmenter.h"
#include "pdfViewer/PdfWriterFacade.h"
#include "pdfnet/PdfNetPdfWriter.h"
#include "pdfnet/PdfnetException.h"
#include "pdfnet/PopplerReadBack.h"
#include "pdfnet/TestPdfWriter.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

using PdfAugmenter::PdfNetPdfWriter;
using PdfAugmenter::PdfWriterFacade;
namespace Read = PopplerReadBack;

namespace {

// Letter pages, each with its own line of Helvetica text at (72, 700).
QString writeTextPdf(const QString &path, const QStringList &lines,
                     const QByteArray &extraEntries = QByteArray())
{
    TestPdfWriter writer;
    // The font is added once and before the pages, because each page's resources refer to this one
    // object under the name /F1.
    const int font = writer.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (const QString &line : lines) {
        // The line goes unescaped into a PDF string in parentheses, so it must hold no backslash
        // or unbalanced parenthesis, and only Latin-1 characters survive the conversion.
        // extraEntries lands in the page dictionary itself, which is how a caller gives every page
        // a /CropBox.
        writer.addPage("/Resources << /Font << /F1 " + TestPdfWriter::ref(font) + " >> >> "
                               + extraEntries,
                       "BT /F1 12 Tf 72 700 Td (" + line.toLatin1() + ") Tj ET");
    }
    writer.save(path);
    // Handing the path back lets a caller write the file and name it in one expression.
    return path;
}

// Overwrites whatever stood at the path. QVERIFY leaves a function with a plain return, so this
// helper has to return void.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A copy rewritten by qpdf with the arguments given; empty when qpdf failed.
QString qpdfCopy(const QString &source, const QString &target, const QStringList &arguments)
{
    QProcess qpdf;
    // The options come before the two file names. An --encrypt group therefore has to end with its
    // own "--", or qpdf would read the source and target as encryption options.
    qpdf.start(QStringLiteral("qpdf"), arguments + QStringList {source, target});
    // waitForFinished also gives false when qpdf could not be started, so a machine without it
    // ends here with an empty string. A nonzero exit code counts as failure too, and qpdf uses one
    // even when it wrote the file with warnings.
    if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0)
        return QString();
    return target;
}

// A file that can't be opened reads as empty, so a comparison with expected non-empty bytes fails
// rather than passing by accident.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text "added" and a note "noted" on page 2.
void annotateSecondPage(PdfWriterFacade *writer)
{
    // writeText draws on the selected page, while the note carries its own page number; both have
    // to say 2.
    writer->selectPage(2);
    // No font is chosen here, so the text is drawn in whatever font the writer has at this point.
    writer->writeText(72, 300, QStringLiteral("added"));
    PdfWriterFacade::Note note;
    note.pageNumber = 2;
    note.x = 100;
    note.y = 200;
    note.text = QStringLiteral("noted");
    writer->addNoteAnnotation(note);
}

// Types a password into the password prompt whenever one shows, for as
// long as it lives; counts the prompts.
class WriterPasswordTyper : public QObject
{
public:
    // Must be created on the GUI thread before the call that may prompt. That call blocks in the
    // dialog's event loop, and it is this loop that delivers the timer's ticks.
    explicit WriterPasswordTyper(const QString &password)
        : m_password(password)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QInputDialog *>(widget);
                if (!dialog || !dialog->isVisible())
                    continue;
                // accept() hides the dialog, so the next tick skips it and one prompt is counted
                // once. A prompt shown again after a refused password would raise the count to 2,
                // which is why callers compare it with 1.
                ++prompts;
                dialog->setTextValue(m_password);
                dialog->accept();
            }
        });
        // The timer is a member, so the ticks stop when the object goes out of scope; callers put
        // it in a block of its own to limit which prompts get answered.
        m_timer.start(10);
    }

    int prompts = 0;

private:
    QString m_password;
    QTimer m_timer;
};

// Whether the PDF opens with the password and shows the text on the page.
bool opensWithAndShows(const QString &path, const QByteArray &password, int page,
                       const QString &text)
{
    // The same password is offered as owner and as user password, so either one opens the file.
    // With a wrong one Poppler can still return a document, but a locked one, hence both checks
    // below.
    std::unique_ptr<Poppler::Document> document(
            Poppler::Document::load(path, password, password));
    if (!document || document->isLocked())
        return false;
    // Exactly one match is asked for, so text drawn twice fails as well as text that is lost. The
    // temporary page lives until the end of this statement, long enough for the search.
    return Read::wordsNamed(Read::page(document.get(), page).get(), text).size() == 1;
}

} // namespace

// Qt Test runs the private slots as tests, feeding each one the rows of the slot with the same
// name plus "_data" where there is one. Files in m_dir stay from test to test and some names are
// reused, such as plain.pdf and locked.pdf, so each test writes its own sources before reading
// them.
class PdfWriterFacadeTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row. Removing the font path keeps the junk font that
    // unicodeFont() sets from reaching later tests.
    void init()
    {
        Settings::global()->remove(Settings::PDFExport_UnicodeFontPath);
        QVERIFY(m_dir.isValid());
    }

    void newPageSizes_data()
    {
        QTest::addColumn<QSizeF>("lastPage");
        QTest::addColumn<QSizeF>("asked");
        QTest::addColumn<QSizeF>("expected");
        // A default QSizeF is -1 by -1 and so not valid, which newPageSizes() takes to mean that
        // no page comes first.
        QTest::newRow("empty document, size given")
                << QSizeF() << QSizeF(612, 790) << QSizeF(612, 790);
        // With no earlier page and a size of 0 by 0, the writer falls back to 595 by 842 points,
        // which is A4.
        QTest::newRow("empty document, no size") << QSizeF() << QSizeF(0, 0) << QSizeF(595, 842);
        // The page before wins over the size asked for: after a 300 by 400 page, asking for 612 by
        // 790 still gives 300 by 400.
        QTest::newRow("after a page") << QSizeF(300, 400) << QSizeF(612, 790) << QSizeF(300, 400);
    }

    void newPageSizes()
    {
        QFETCH(QSizeF, lastPage);
        QFETCH(QSizeF, asked);
        QFETCH(QSizeF, expected);
        auto writer = PdfWriterFacade::getWithNewFile();
        if (lastPage.isValid())
            writer->addPageToEnd(lastPage.width(), lastPage.height());
        const int page = writer->addSameSizePageToEnd(asked.width(), asked.height());
        // The returned number counts from 1 and is that of the last page: 1 for the rows with an
        // empty document, 2 after a page.
        QCOMPARE(page, writer->getPageCount());
        QCOMPARE(QSizeF(writer->getPageWidth(page), writer->getPageHeight(page)), expected);
        // A page number past the end gives a width of 0 instead of an error.
        QCOMPARE(writer->getPageWidth(page + 1), 0.0);

        const QString path = m_dir.filePath(QStringLiteral("sizes.pdf"));
        writer->saveAs(QFileInfo(path));
        auto document = Read::open(path);
        QVERIFY(document);
        QCOMPARE(document->numPages(), page);
        // The size is checked again in the saved file, since the writer's own answer does not
        // prove what was written.
        QCOMPARE(Read::page(document.get(), page)->pageSizeF(), expected);
    }

    // Drawing moves between pages and back; what was drawn first stays, and
    // the source page's own text is kept beside the added text.
    void textLandsWhereWritten()
    {
        const QString source = writeTextPdf(
                m_dir.filePath(QStringLiteral("source.pdf")),
                {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
        auto writer = PdfWriterFacade::getFilledWith(QFileInfo(source));
        QCOMPARE(writer->getPageCount(), 3);
        writer->selectFont(PdfWriterFacade::Helvetica, 12, 0);
        writer->selectPage(2);
        writer->writeText(100, 500, QStringLiteral("first"));
        writer->selectPage(3);
        writer->writeText(100, 400, QStringLiteral("third"));
        // Going back to page 2 after drawing on page 3 is the point of the test: the content begun
        // earlier must be continued, not replaced.
        writer->selectPage(2);
        writer->writeText(100, 300, QStringLiteral("second"));
        // Measured while the font used for drawing is selected; the expected position below is
        // worked out from this width.
        const double width = writer->getTextWidth(QStringLiteral("centred"));
        writer->writeTextToCenter(50, 200, 500, QStringLiteral("centred"));

        const QString target = m_dir.filePath(QStringLiteral("drawn.pdf"));
        writer->saveAs(QFileInfo(target));
        auto document = Read::open(target);
        QVERIFY(document);
        QCOMPARE(document->numPages(), 3);
        auto page2 = Read::page(document.get(), 2);
        QCOMPARE(Read::wordsNamed(page2.get(), QStringLiteral("Beta")).size(), 1);
        const auto first = Read::wordsNamed(page2.get(), QStringLiteral("first"));
        const auto second = Read::wordsNamed(page2.get(), QStringLiteral("second"));
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        QVERIFY(qAbs(first.first().box.left() - 100) < 1);
        QVERIFY(Read::standsOn(first.first(), 500, 12));
        QVERIFY(Read::standsOn(second.first(), 300, 12));
        const auto centred = Read::wordsNamed(page2.get(), QStringLiteral("centred"));
        QCOMPARE(centred.size(), 1);
        // The text is centred in a span 500 wide that starts at 50. A width of 40, for example,
        // would leave 460 over, half of it on the left, so the word would start at 50 + 230 = 280.
        QVERIFY2(qAbs(centred.first().box.left() - (50 + (500 - width) / 2)) < 1,
                 qPrintable(QString::number(centred.first().box.left())));
        // The width the writer predicted must match the one Poppler measures, or centring would be
        // right only by the writer's own reckoning.
        QVERIFY(qAbs(centred.first().box.width() - width) < 1);
        auto page3 = Read::page(document.get(), 3);
        QCOMPARE(Read::wordsNamed(page3.get(), QStringLiteral("third")).size(), 1);
        QVERIFY(Read::wordsNamed(page3.get(), QStringLiteral("first")).isEmpty());
    }

    // The writer's coordinates start at the crop box's corner; annotations
    // stay in the page's own user space.
    void croppedPageCoordinates()
    {
        const QString source = writeTextPdf(m_dir.filePath(QStringLiteral("cropped.pdf")),
                                            {QStringLiteral("Crop")}, "/CropBox [50 60 562 752]");
        auto writer = PdfWriterFacade::getFilledWith(QFileInfo(source));
        writer->selectPage(1);
        // The box's lower left corner is (50, 60), so (72, 700) becomes (72 - 50, 700 - 60) = (22,
        // 640).
        QCOMPARE(writer->mapUserSpaceToCropBox(QPointF(72, 700)), QPointF(22, 640));
        writer->selectFont(PdfWriterFacade::Helvetica, 12, 0);
        writer->writeText(22, 600, QStringLiteral("Inside"));
        const QString target = m_dir.filePath(QStringLiteral("cropped-out.pdf"));
        writer->saveAs(QFileInfo(target));

        auto document = Read::open(target);
        auto page = Read::page(document.get(), 1);
        // The crop box must survive the copy: 562 - 50 = 512 wide and 752 - 60 = 692 high.
        QCOMPARE(page->pageSizeF(), QSizeF(512, 692));
        const auto own = Read::wordsNamed(page.get(), QStringLiteral("Crop"));
        const auto added = Read::wordsNamed(page.get(), QStringLiteral("Inside"));
        QCOMPARE(own.size(), 1);
        QCOMPARE(added.size(), 1);
        // Both shown relative to the crop box: the page's text at 72 - 50.
        QVERIFY(qAbs(own.first().box.left() - 22) < 1);
        // The added text was written at x = 22 and is found there, in line with the page's own
        // text at 72. Had the writer counted from the page's origin, it would lie 50 points
        // further left, outside the crop box.
        QVERIFY(qAbs(added.first().box.left() - 22) < 1);
        QVERIFY(Read::standsOn(added.first(), 600, 12));
    }

    // Sources with compressed object streams, or encrypted with an empty user
    // password, are copied with their own text and take added content.
    void otherFileStructures_data()
    {
        QTest::addColumn<QStringList>("qpdfArguments");
        QTest::newRow("object streams") << QStringList {"--object-streams=generate"};
        // The values after --encrypt are the user password, the owner password and the key length.
        // An empty user password lets the file be opened without asking, although its contents are
        // encrypted.
        QTest::newRow("encrypted, no user password")
                << QStringList {"--encrypt", "", "owner", "256", "--"};
    }

    void otherFileStructures()
    {
        QFETCH(QStringList, qpdfArguments);
        const QString plain = writeTextPdf(m_dir.filePath(QStringLiteral("plain.pdf")),
                                           {QStringLiteral("One"), QStringLiteral("Two")});
        const QString source
                = qpdfCopy(plain, m_dir.filePath(QStringLiteral("structured.pdf")), qpdfArguments);
        QVERIFY(!source.isEmpty());
        auto writer = PdfWriterFacade::getFilledWith(QFileInfo(source));
        QCOMPARE(writer->getPageCount(), 2);
        annotateSecondPage(writer.data());
        // Added after page 2 was annotated, so the new page must neither disturb that content nor
        // lose it.
        writer->addPageToEnd(612, 792);
        const QString target = m_dir.filePath(QStringLiteral("structured-out.pdf"));
        writer->saveAs(QFileInfo(target));

        auto document = Read::open(target);
        QVERIFY(document);
        // The saved copy has to open with no password given, just as its source does.
        QVERIFY(!document->isLocked());
        QCOMPARE(document->numPages(), 3);
        auto page2 = Read::page(document.get(), 2);
        QCOMPARE(Read::wordsNamed(page2.get(), QStringLiteral("Two")).size(), 1);
        QCOMPARE(Read::wordsNamed(page2.get(), QStringLiteral("added")).size(), 1);
        auto notes = Read::annotations(page2.get(), Poppler::Annotation::AText);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first()->contents(), QStringLiteral("noted"));
        // Poppler hands the annotations over to the caller, who has to delete them.
        qDeleteAll(notes);
        QCOMPARE(
                Read::wordsNamed(Read::page(document.get(), 1).get(), QStringLiteral("One")).size(),
                1);
    }

    // A source locked with a user password: the writer asks for it as the
    // viewer does (the owner's opens it too), the annotated copy keeps both
    // passwords, and the copy scaled for printing is made from it.
    void encryptedSourceKeepsItsPasswords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("user password typed") << "secret";
        QTest::newRow("owner password typed") << "owner";
    }

    void encryptedSourceKeepsItsPasswords()
    {
        QFETCH(QString, typed);
        const QString plain = writeTextPdf(m_dir.filePath(QStringLiteral("plain.pdf")),
                                           {QStringLiteral("One"), QStringLiteral("Two")});
        const QString source = qpdfCopy(plain, m_dir.filePath(QStringLiteral("locked.pdf")),
                                        {"--encrypt", "secret", "owner", "256", "--"});
        QVERIFY(!source.isEmpty());
        // Makes sure that qpdf really locked the file; otherwise the test would pass without a
        // password ever being needed.
        const auto lockedSource = Read::open(source);
        QVERIFY(lockedSource && lockedSource->isLocked());

        // Declared outside the block so that the writer outlives the typer. Nothing answers
        // prompts once the block ends, so saving has to manage with the password already given.
        QExplicitlySharedDataPointer<PdfWriterFacade> writer;
        {
            WriterPasswordTyper typer(typed);
            try {
                writer = PdfWriterFacade::getFilledWith(QFileInfo(source));
            } catch (const PdfnetException &exception) {
                // Reports the writer's own message, which an exception leaving the test would not
                // show.
                QFAIL(qPrintable(exception.message()));
            }
            QCOMPARE(typer.prompts, 1);
        }
        QCOMPARE(writer->getPageCount(), 2);
        annotateSecondPage(writer.data());
        const QString target = m_dir.filePath(QStringLiteral("locked-out.pdf"));
        writer->saveAs(QFileInfo(target));

        auto copy = Read::open(target);
        QVERIFY(copy);
        QVERIFY(copy->isLocked());
        // A wrong password must fail, or the successes below would not show that the copy is
        // protected.
        QVERIFY(!opensWithAndShows(target, "wrong", 2, QStringLiteral("added")));
        // Both passwords are tried whichever one was typed: a writer opened with the owner
        // password must still write a copy that the user password opens, and the other way round.
        for (const QByteArray &password : {QByteArray("secret"), QByteArray("owner")}) {
            QVERIFY2(opensWithAndShows(target, password, 2, QStringLiteral("added")),
                     password.constData());
            QVERIFY(opensWithAndShows(target, password, 2, QStringLiteral("Two")));
            QVERIFY(opensWithAndShows(target, password, 1, QStringLiteral("One")));
        }
        std::unique_ptr<Poppler::Document> unlocked(
                Poppler::Document::load(target, "owner", "owner"));
        auto notes = Read::annotations(Read::page(unlocked.get(), 2).get(),
                                       Poppler::Annotation::AText);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first()->contents(), QStringLiteral("noted"));
        qDeleteAll(notes);

        // Scaled for printing, from the writer and from the file.
        const QString scaled = m_dir.filePath(QStringLiteral("locked-scaled.pdf"));
        PdfAugmenter::scaleDocument(writer, scaled);
        // Unlike the annotated copy, the scaled one opens with an empty password. Finding "added"
        // in it shows that it came from the writer's content and not from the source file.
        QVERIFY(opensWithAndShows(scaled, QByteArray(), 2, QStringLiteral("added")));
        QVERIFY(opensWithAndShows(scaled, QByteArray(), 1, QStringLiteral("One")));
        const QString scaledFile = m_dir.filePath(QStringLiteral("locked-file-scaled.pdf"));
        {
            // Given only a path, scaleDocument has to open the locked file itself, so exactly one
            // prompt is expected again.
            WriterPasswordTyper typer(typed);
            QVERIFY(PdfAugmenter::scaleDocument(source, scaledFile));
            QCOMPARE(typer.prompts, 1);
        }
        // "Two" is looked for here because the source file on disk never received the added text.
        QVERIFY(opensWithAndShows(scaledFile, QByteArray(), 2, QStringLiteral("Two")));
    }

    // Off the GUI thread no prompt can be shown: the locked file fails at
    // once with the locked-PDF error, as a cancelled prompt does, and no
    // widget is made there.
    void lockedSourceFromAWorkerThreadFails()
    {
        const QString plain = writeTextPdf(m_dir.filePath(QStringLiteral("plain.pdf")),
                                           {QStringLiteral("One")});
        const QString source = qpdfCopy(plain, m_dir.filePath(QStringLiteral("locked.pdf")),
                                        {"--encrypt", "secret", "owner", "256", "--"});
        QVERIFY(!source.isEmpty());
        const QString scaled = m_dir.filePath(QStringLiteral("worker-scaled.pdf"));

        // The starting values are chosen so that a worker that did nothing fails the test: the
        // error text would stay "no error" and scaledMade would stay true.
        QString writerError = QStringLiteral("no error");
        bool writerMade = false;
        bool scaledMade = true;
        {
            // Here the typer is a detector: it holds the right password, so a prompt that did
            // appear would be answered and counted instead of hanging the test.
            WriterPasswordTyper typer(QStringLiteral("secret"));
            QThread *worker = QThread::create([&] {
                try {
                    writerMade = bool(PdfWriterFacade::getFilledWith(QFileInfo(source)));
                } catch (const PdfnetException &exception) {
                    writerError = exception.message();
                }
                scaledMade = PdfAugmenter::scaleDocument(source, scaled);
                // Comes last in the worker, after all three results are written. The address only
                // serves as the key that pairs this call with received() on the GUI thread.
                HandOverOrder::sent(&writerError);
            });
            worker->start();
            // The GUI thread keeps its events going, so a prompt would be answered.
            QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
            // Qt orders the thread's end before isFinished() in a way the
            // thread sanitizer cannot see.
            HandOverOrder::received(&writerError);
            delete worker;
            // Read while the typer still exists, and after the worker has ended, so no prompt can
            // come later.
            QCOMPARE(typer.prompts, 0);
        }
        QVERIFY(!writerMade);
        QCOMPARE(writerError, QStringLiteral("The PDF is protected with a password: ") + source);
        // scaleDocument reports the locked file by returning false, whereas getFilledWith throws.
        // No output file may be left behind either.
        QVERIFY(!scaledMade);
        QVERIFY(!QFile::exists(scaled));

        // On the GUI thread a cancelled prompt ends the same way.
        auto cancel = [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QInputDialog *>(widget);
                    dialog && dialog->isVisible())
                    dialog->reject();
            }
        };
        QTimer canceller;
        connect(&canceller, &QTimer::timeout, this, cancel);
        // Has to be started before the call below, which does not return until the prompt is
        // closed.
        canceller.start(10);
        try {
            PdfWriterFacade::getFilledWith(QFileInfo(source));
            // Reached only if no exception came, since a cancelled prompt must not yield a writer.
            QFAIL("a locked file gave a writer");
        } catch (const PdfnetException &exception) {
            QCOMPARE(exception.message(),
                     QStringLiteral("The PDF is protected with a password: ") + source);
        }
    }

    void unicodeFont()
    {
        const QString junk = m_dir.filePath(QStringLiteral("not-a-font.ttf"));
        writeBytes(junk, "no font here");
        // Set before the writer is made, and with RunOnlyStorage; init() removes the value again
        // before the next test.
        Settings::global()->setValue(Settings::PDFExport_UnicodeFontPath, junk,
                                     Settings::RunOnlyStorage);
        PdfNetPdfWriter writer(
                QFileInfo(Locations::findResource(QStringLiteral("ghostNote.png"))).absoluteDir());
        // A file that is no font is passed over for the system's DejaVu Sans.
        QVERIFY2(writer.unicodeFontPath().endsWith(QLatin1String("DejaVuSans.ttf")),
                 qPrintable(writer.unicodeFontPath()));

        // A writer made this way has no pages yet, so one must be added before page 1 can be
        // selected.
        writer.addPageToEnd(612, 792);
        writer.selectPage(1);
        writer.selectFont(PdfWriterFacade::Unicode, 14, 0);
        const QString greek = QStringLiteral("Καλημέρα");
        writer.writeText(72, 600, greek);
        const QString target = m_dir.filePath(QStringLiteral("greek.pdf"));
        writer.saveAs(QFileInfo(target));
        auto document = Read::open(target);
        auto page = Read::page(document.get(), 1);
        // Finding the word by its Greek letters shows that the saved text can be searched and
        // copied as Unicode, not merely that some glyphs were drawn.
        const auto words = Read::wordsNamed(page.get(), greek);
        QCOMPARE(words.size(), 1);
        QVERIFY(Read::standsOn(words.first(), 600, 14));
    }

    void selectFontKeepsTheFontForOtherSizes()
    {
        PdfNetPdfWriter writer(
                QFileInfo(Locations::findResource(QStringLiteral("ghostNote.png"))).absoluteDir());
        QCOMPARE(writer.currentFont(), PdfWriterFacade::Helvetica);
        QCOMPARE(writer.getFontSize(), 10.0);
        const double width10 = writer.getTextWidth(QStringLiteral("Width"));
        writer.selectFont(PdfWriterFacade::Helvetica, 20, 0.5);
        QCOMPARE(writer.currentFont(), PdfWriterFacade::Helvetica);
        // Width grows in step with font size, so going from the starting size of 10 to 20 must
        // double it.
        QVERIFY(qAbs(writer.getTextWidth(QStringLiteral("Width")) - 2 * width10) < 0.01);
        // Needed beside the check above, because a width of 0 at both sizes would also satisfy 0 =
        // 2 * 0.
        QVERIFY(writer.getTextWidth(QStringLiteral("Width")) > 0);
    }

    // The file is written beside the target and renamed over it: another
    // name of the old file keeps the old content; the source is only read.
    void saveReplacesTheTargetWhole()
    {
        // A directory of its own, because the files in it are counted below and m_dir holds those
        // of other tests.
        QTemporaryDir dir;
        const QString source
                = writeTextPdf(dir.filePath(QStringLiteral("keep.pdf")), {QStringLiteral("Kept")});
        const QByteArray sourceBytes = readAll(source);
        const QString target = dir.filePath(QStringLiteral("target.pdf"));
        const QString otherName = dir.filePath(QStringLiteral("other-name.pdf"));
        writeBytes(target, "old content");
        // A hard link gives the old file a second name. Writing into the target in place would
        // change the content seen under both names; a rename moves only the target's name to the
        // new file.
        QCOMPARE(::link(qPrintable(target), qPrintable(otherName)), 0);

        auto writer = PdfWriterFacade::getFilledWith(QFileInfo(source));
        writer->selectPage(1);
        writer->writeText(72, 100, QStringLiteral("added"));
        writer->saveAs(QFileInfo(target));
        QCOMPARE(readAll(source), sourceBytes);
        QVERIFY(readAll(target).startsWith("%PDF-"));
        QCOMPARE(readAll(otherName), QByteArray("old content"));
        // The source, the target and the linked name make three; a visible working file left over
        // from the save would make four.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);

        // Named on purpose, the source itself is replaced.
        writer->saveAs(QFileInfo(source));
        auto document = Read::open(source);
        QCOMPARE(Read::wordsNamed(Read::page(document.get(), 1).get(), QStringLiteral("added"))
                         .size(),
                 1);
    }

    void failedSaveKeepsTheTarget()
    {
        auto writer = PdfWriterFacade::getWithNewFile();
        writer->addPageToEnd(100, 100);
        const QString folder = m_dir.filePath(QStringLiteral("a-folder"));
        QVERIFY(QDir().mkpath(folder));
        // A folder can't be replaced by a file, so the save has to throw and leave the folder in
        // place.
        QVERIFY_EXCEPTION_THROWN(writer->saveAs(QFileInfo(folder)), PdfnetException);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY_EXCEPTION_THROWN(
                writer->saveAs(QFileInfo(m_dir.filePath(QStringLiteral("missing/out.pdf")))),
                PdfnetException);
        // The save must not create the missing parent folder on its way to failing.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("missing"))));
    }

    void unreadableFileGivesNoWriter()
    {
        const QString path = m_dir.filePath(QStringLiteral("broken.pdf"));
        // The header alone makes it look like a PDF, but there are no objects, cross-reference
        // table or trailer to read.
        writeBytes(path, "%PDF-1.4\nnothing else");
        QVERIFY_EXCEPTION_THROWN(PdfWriterFacade::getFilledWith(QFileInfo(path)), PdfnetException);
        QVERIFY_EXCEPTION_THROWN(PdfWriterFacade::getFilledWith(
                                         QFileInfo(m_dir.filePath(QStringLiteral("none.pdf")))),
                                 PdfnetException);
    }

private:
    // Deleted with its contents when the test object is destroyed; init() checks that it could be
    // created.
    QTemporaryDir m_dir;
};

// The .moc file included below is needed because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
CORVANTA_TEST_CLASS(PdfWriterFacadeTest)
#include "tst_PdfWriterFacade.moc"
