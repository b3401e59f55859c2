#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"
#include "common/ThreadGate.h"
#include "pdfnet/DarkPixels.h"
#include "pdfnet/PopplerReadBack.h"
#include "pdfnet/TestPdfWriter.h"

#include "data/DocumentFile.h"
#include "localData/FakeEventLog.h"
#include "localData/PdfHighlight.h"
#include "pdfViewer/LinuxPdfPrinter.h"
#include "shared/settings/Settings.h"
#include "ui/dialogs/PrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// What the test printer saw; outlives the printer.
struct PrintDialogTestJobs
{
    std::atomic<int> calls {0};
    std::atomic<bool> printing {false};
    std::atomic<bool> deletedWhilePrinting {false};
    ThreadGate *gate = nullptr;
};

// The platform printer writing into a PDF file, offering the printers the
// test names; holds each job at the gate when one is given.
class PrintDialogTestPrinter : public LinuxPdfPrinter
{
public:
    PrintDialogTestPrinter(const QString &output, const QStringList &names,
                           std::shared_ptr<PrintDialogTestJobs> jobs)
        : LinuxPdfPrinter(output)
        , m_names(names)
        , m_jobs(std::move(jobs))
    { }
    ~PrintDialogTestPrinter() override
    {
        if (m_jobs->printing)
            m_jobs->deletedWhilePrinting = true;
    }

    QStringList printerNames() const override { return m_names; }
    bool print(const PrintOptions &options, QString *errorMessage) override
    {
        m_jobs->printing = true;
        ++m_jobs->calls;
        if (m_jobs->gate)
            m_jobs->gate->wait(20000);
        const bool printed = LinuxPdfPrinter::print(options, errorMessage);
        m_jobs->printing = false;
        return printed;
    }

private:
    QStringList m_names;
    std::shared_ptr<PrintDialogTestJobs> m_jobs;
};

// Page n of the fixture: a black bar along the left edge whose height is n
// tenths of the page; the printed page tells its number by the bar.
int printDialogPageNumber(Poppler::Page *page)
{
    const QImage image = page->renderToImage(36, 36);
    const QRect dark = darkPixelBounds(image);
    const double pageHeight = 4.0 * dark.width() * 792 / 612;
    return qRound(10.0 * dark.height() / pageHeight);
}

struct PrintDialogFixture
{
    explicit PrintDialogFixture(const QStringList &printers = {QStringLiteral("Office")})
        : profiles(new ProfileServiceSubstitute)
        , jobs(std::make_shared<PrintDialogTestJobs>())
        , document(Document::create())
    {
        IProfileService::setOverwritten(profiles);
        TestPdfWriter writer;
        for (int page = 1; page <= 4; ++page)
            writer.addPage(QByteArray(),
                           "0 g 0 0 153 " + QByteArray::number(792 * page / 10.0) + " re f");
        source = dir.filePath(QStringLiteral("four.pdf"));
        writer.save(source);
        output = dir.filePath(QStringLiteral("printed.pdf"));
        file.reset(new DocumentFile(QStringLiteral("ab12ab12ab12ab12ab12ab12ab12ab12ab12ab12"),
                                    QUrl::fromLocalFile(source)));
        document->setFiles({*file});
        // A highlight on the white right half of page 1.
        annotations.append(Annotation::Pointer(
                PdfHighlight::create({PdfRect(1, QRectF(300, 400, 200, 100))}, file->hash(),
                                     QStringLiteral("Ann"), QDateTime::currentDateTimeUtc(),
                                     Annotation::Linked, QString(),
                                     Annotation::defaultColorValue(Annotation::RedColor))
                        .data()));
        PdfPrinter::setOverwritten(QSharedPointer<PdfPrinter>(
                new PrintDialogTestPrinter(output, printers, jobs)));
        dialog = new PrintDialog(&parent, CorvantaWebProfile::create(), document, file.data(),
                                 annotations, &log);
        PdfPrinter::setOverwritten({});
    }
    ~PrintDialogFixture()
    {
        QThreadPool::globalInstance()->waitForDone();
        IProfileService::setOverwritten({});
    }

    template<class T>
    T *child(const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    QPushButton *okButton() const
    {
        return child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok);
    }
    QPushButton *cancelButton() const
    {
        return child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel);
    }

    // Runs the dialog; the step acts on it once it shows, as the user would.
    void run(const std::function<void()> &step)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!dialog->isVisible() || ran)
                return;
            ran = true;
            step();
            // Whatever the step left open is cancelled.
            if (dialog->isVisible())
                dialog->reject();
        });
        poll.start();
        dialog->showDialogAndPrint();
        QVERIFY(ran);
    }

    QList<Event::Type> eventTypes() const
    {
        QList<Event::Type> types;
        for (int i = 0; i < log.count(); ++i)
            types.append(log.fetchEvent(i).type());
        return types;
    }

    IProfileService::Pointer profiles;
    std::shared_ptr<PrintDialogTestJobs> jobs;
    QTemporaryDir dir;
    QString source;
    QString output;
    QWidget parent;
    FakeEventLog log;
    Document::Pointer document;
    QScopedPointer<DocumentFile> file;
    QList<Annotation::Pointer> annotations;
    PrintDialog *dialog = nullptr;
};

} // namespace

// The print dialog of the PDF viewer, printing through the platform printer
// into a PDF file read back with poppler.
class PrintDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        Settings::global()->remove(Settings::PDFExport_UnicodeFontPath);
    }

    void opensOnAllPagesWithTheFormsTexts()
    {
        PrintDialogFixture f({QStringLiteral("Office"), QStringLiteral("Lab")});
        f.parent.show();
        f.run([&] {
            QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Print"));
            QCOMPARE(f.dialog->size(), QSize(490, 204));
            QCOMPARE(f.dialog->windowModality(), Qt::WindowModal);
            QCOMPARE(f.child<QCheckBox>("printAnnotationsCheckBox")->text(),
                     QStringLiteral("Print annotations"));
            QCOMPARE(f.child<QLabel>("label")->text(), QStringLiteral("Printer:"));
            QCOMPARE(f.child<QLabel>("copiesLabel")->text(), QStringLiteral("Copies:"));
            QCOMPARE(f.child<QCheckBox>("collatedCheckBox")->text(), QStringLiteral("Collated"));
            QCOMPARE(f.child<QLabel>("pagesLabel")->text(), QStringLiteral("Pages:"));
            QCOMPARE(f.child<QRadioButton>("printRangeRadioButton")->text(),
                     QStringLiteral("From:"));
            QCOMPARE(f.child<QRadioButton>("printAllRadioButton")->text(), QStringLiteral("All"));
            QCOMPARE(f.child<QLabel>("toLabel")->text(), QStringLiteral("To:"));
            QCOMPARE(f.okButton()->text(), QStringLiteral("Print"));
            auto *printers = f.child<QComboBox>("selectPrinterCombo");
            QCOMPARE(printers->count(), 2);
            QCOMPARE(printers->currentText(), QStringLiteral("Office"));
            QCOMPARE(printers->itemText(1), QStringLiteral("Lab"));
            QCOMPARE(f.child<QSpinBox>("copiesSpinBox")->minimum(), 1);
            QCOMPARE(f.child<QSpinBox>("copiesSpinBox")->maximum(), 500);

            auto *from = f.child<QLineEdit>("pageFromLineEdit");
            auto *to = f.child<QLineEdit>("pageToLineEdit");
            QCOMPARE(from->text(), QStringLiteral("1"));
            QCOMPARE(to->text(), QStringLiteral("1"));
            QVERIFY(f.child<QRadioButton>("printAllRadioButton")->isChecked());
            QVERIFY(!from->isEnabled());
            QVERIFY(!to->isEnabled());
            QVERIFY(!f.child<QLabel>("toLabel")->isEnabled());
            QVERIFY(f.okButton()->isEnabled());

            QTest::mouseClick(f.child<QRadioButton>("printRangeRadioButton"), Qt::LeftButton);
            QVERIFY(from->isEnabled());
            QVERIFY(to->isEnabled());
            QVERIFY(f.child<QLabel>("toLabel")->isEnabled());
            QTRY_VERIFY(from->hasFocus());
            QTest::mouseClick(f.child<QRadioButton>("printAllRadioButton"), Qt::LeftButton);
            QVERIFY(!from->isEnabled());
            QVERIFY(!to->isEnabled());
            QVERIFY(!f.child<QLabel>("toLabel")->isEnabled());
        });
    }

    // Without printers only Cancel works; Cancel records only the view.
    void withoutPrintersOnlyCancelWorks()
    {
        PrintDialogFixture f {QStringList()};
        f.parent.show();
        f.run([&] {
            auto *printers = f.child<QComboBox>("selectPrinterCombo");
            QCOMPARE(printers->count(), 1);
            QCOMPARE(printers->currentText(), QStringLiteral("No Printers"));
            QVERIFY(!f.okButton()->isEnabled());
            QVERIFY(f.cancelButton()->isEnabled());
            for (const char *name : {"pageFromLineEdit", "pageToLineEdit", "printAllRadioButton",
                                     "printRangeRadioButton", "copiesSpinBox", "collatedCheckBox",
                                     "printAnnotationsCheckBox", "copiesLabel", "toLabel",
                                     "pagesLabel"})
                QVERIFY2(!f.child<QWidget>(name)->isEnabled(), name);
            QTest::mouseClick(f.okButton(), Qt::LeftButton);
            QVERIFY(f.dialog->isVisible());
            QTest::mouseClick(f.cancelButton(), Qt::LeftButton);
        });
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.eventTypes(), QList<Event::Type>({Event::ViewPrintDialog}));
        QCOMPARE(f.jobs->calls.load(), 0);
    }

    void cancelRecordsOnlyTheView()
    {
        PrintDialogFixture f;
        f.parent.show();
        f.run([&] { QTest::mouseClick(f.cancelButton(), Qt::LeftButton); });
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(f.eventTypes(), QList<Event::Type>({Event::ViewPrintDialog}));
        QCOMPARE(f.jobs->calls.load(), 0);
        QVERIFY(!QFile::exists(f.output));
    }

    // The range typed prints those pages; a field that is no number reads
    // as 0 and is clamped to the document.
    void printsThePagesChosen_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QList<int>>("printed");
        QTest::newRow("all") << QString() << QString() << QList<int> {1, 2, 3, 4};
        QTest::newRow("2 to 3") << "2" << "3" << QList<int> {2, 3};
        QTest::newRow("spaces around") << " 3 " << "4 " << QList<int> {3, 4};
        QTest::newRow("reversed") << "3" << "2" << QList<int> {2, 3};
        QTest::newRow("from is no number") << "x" << "2" << QList<int> {1, 2};
        QTest::newRow("to beyond the end") << "3" << "9" << QList<int> {3, 4};
    }

    void printsThePagesChosen()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<int>, printed);
        PrintDialogFixture f;
        f.parent.show();
        f.run([&] {
            if (!from.isNull()) {
                QTest::mouseClick(f.child<QRadioButton>("printRangeRadioButton"), Qt::LeftButton);
                auto *fromField = f.child<QLineEdit>("pageFromLineEdit");
                fromField->selectAll();
                QTest::keyClicks(fromField, from);
                auto *toField = f.child<QLineEdit>("pageToLineEdit");
                toField->setFocus();
                toField->selectAll();
                QTest::keyClicks(toField, to);
            }
            QTest::mouseClick(f.okButton(), Qt::LeftButton);
        });
        QVERIFY(!f.dialog->isVisible());
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(f.jobs->calls.load(), 1);
        auto document = PopplerReadBack::open(f.output);
        QVERIFY(document);
        QList<int> pages;
        for (int i = 1; i <= document->numPages(); ++i)
            pages << printDialogPageNumber(PopplerReadBack::page(document.get(), i).get());
        QCOMPARE(pages, printed);
        QCOMPARE(f.eventTypes(),
                 QList<Event::Type>({Event::ViewPrintDialog, Event::PrintAnnotatedPDF}));
        const Event printedEvent = f.log.fetchEvent(1);
        QCOMPARE(printedEvent.get(Event::FileHash).toString(), f.file->hash());
        QCOMPARE(printedEvent.get(Event::DocumentId).toString(),
                 f.document->fieldValue<QString>(Document::UuidField));
    }

    // Unchecked: the document's own pages as they are; checked: with the
    // highlight, fitted onto the sheet within margins.
    void annotationsArePrintedOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("withAnnotations");
        QTest::newRow("without annotations") << false;
        QTest::newRow("with annotations") << true;
    }

    void annotationsArePrintedOnlyWhenAsked()
    {
        QFETCH(bool, withAnnotations);
        PrintDialogFixture f;
        f.parent.show();
        f.run([&] {
            auto *box = f.child<QCheckBox>("printAnnotationsCheckBox");
            if (withAnnotations)
                QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
            QCOMPARE(box->isChecked(), withAnnotations);
            QTest::mouseClick(f.okButton(), Qt::LeftButton);
        });
        QThreadPool::globalInstance()->waitForDone();
        auto document = PopplerReadBack::open(f.output);
        QVERIFY(document);
        QVERIFY(document->numPages() >= 4);
        auto page = PopplerReadBack::page(document.get(), 1);
        const QImage image = page->renderToImage(72, 72);
        const QRect bar = darkPixelBounds(image);
        // Scaled pages sit within a margin of the sheet; others fill it.
        if (withAnnotations)
            QVERIFY2(bar.left() > 20, qPrintable(QString::number(bar.left())));
        else
            QVERIFY2(bar.left() < 3, qPrintable(QString::number(bar.left())));
        // The highlight's middle, on the page as printed.
        const double scale = double(bar.width()) / 153;
        const QPoint middle(bar.left() + int(400 * scale),
                            bar.bottom() - int(450 * scale));
        const QColor colour = image.pixelColor(middle);
        // Highlights print in their shown colour: a tint over the white page.
        const bool tinted = colour.red() > 200 && colour.blue() < 240;
        QVERIFY2(tinted == withAnnotations, qPrintable(colour.name()));
    }

    // The job holds its printer: deleting the dialog, as the window's
    // teardown does, while the pages spool leaves the job to finish.
    void jobOutlivesTheDialog()
    {
        PrintDialogFixture f;
        ThreadGate gate;
        f.jobs->gate = &gate;
        f.parent.show();
        f.run([&] { QTest::mouseClick(f.okButton(), Qt::LeftButton); });
        QTRY_VERIFY(f.jobs->printing.load());
        delete f.dialog;
        f.dialog = nullptr;
        gate.open();
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(!f.jobs->deletedWhilePrinting.load());
        QCOMPARE(f.jobs->calls.load(), 1);
        auto document = PopplerReadBack::open(f.output);
        QVERIFY(document);
        QCOMPARE(document->numPages(), 4);
    }
};

CORVANTA_TEST_CLASS(PrintDialogTest)
#include "tst_PrintDialog.moc"
