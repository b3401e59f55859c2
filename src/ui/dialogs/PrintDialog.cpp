/*
 * Lets the user choose printer, copies and page range, and prints a document with or without
 * annotations. showDialogAndPrint() is the entry: it prepares the form, runs it modally and
 * records the usage events. The Print button calls print(), which builds the document, gathers the
 * options, starts a pool job and closes the dialog as accepted, or as rejected if the document
 * cannot be built. The result of exec() thus tells that a job was started, not that pages came
 * out.
 */
#include "PrintDialog.h"
#include "ui_PrintDialog.h"

#include <QPushButton>

#include "data/DocumentFile.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "pdfViewer/PdfNetAugmenter.h"
#include "pdfViewer/PdfPrinter.h"
#include "pdfnet/PdfnetException.h"
#include "shared/jobs/WatchedPoolRun.h"
#include "shared/log/ApplicationLog.h"

PrintDialog::PrintDialog(QWidget *parent, CorvantaWebProfile::Pointer profile,
                         Document::Pointer document, const DocumentFile *file,
                         const QList<Annotation::Pointer> &annotations, EventLog *eventLog)
    : QDialog(parent, Qt::WindowTitleHint)
    , m_form(new Ui::PrintDialog)
    , m_profile(std::move(profile))
    , m_document(std::move(document))
    , m_file(file)
    , m_annotations(annotations)
    , m_eventLog(eventLog)
    , m_printer(PdfPrinter::create())
{
    m_form->setupUi(this);
    m_form->printAllRadioButton->setChecked(true);
    m_form->printRangeRadioButton->setChecked(false);
    m_form->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Print"));
    // Set by hand to match the choice of all pages, since the radio buttons are connected further
    // down and their slots do not run yet.
    m_form->pageFromLineEdit->setEnabled(false);
    m_form->pageToLineEdit->setEnabled(false);
    m_form->toLabel->setEnabled(false);
    setFixedSize(size());

    m_form->selectPrinterCombo->addItems(m_printer->printerNames());

    // Goes to print() and not to accept(), so the dialog stays open until print() has decided
    // between accept() and reject().
    connect(m_form->buttonBox, &QDialogButtonBox::accepted, this, &PrintDialog::print);
    connect(m_form->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_form->printAllRadioButton, &QRadioButton::toggled, this,
            &PrintDialog::onPrintAllChecked);
    connect(m_form->printRangeRadioButton, &QRadioButton::toggled, this,
            &PrintDialog::onPrintRangeChecked);
}

PrintDialog::~PrintDialog()
{
    delete m_form;
}

void PrintDialog::onPrintAllChecked(bool checked)
{
    // A switch between the radio buttons emits toggled() from both, with false from the one left;
    // the button now checked does the work.
    if (!checked)
        return;
    m_form->pageFromLineEdit->setEnabled(false);
    m_form->pageToLineEdit->setEnabled(false);
    m_form->toLabel->setEnabled(false);
}

void PrintDialog::onPrintRangeChecked(bool checked)
{
    if (!checked)
        return;
    m_form->pageFromLineEdit->setEnabled(true);
    m_form->pageToLineEdit->setEnabled(true);
    m_form->toLabel->setEnabled(true);
    m_form->pageFromLineEdit->setFocus(Qt::OtherFocusReason);
}

void PrintDialog::showDialogAndPrint()
{
    // Print is disabled along with the other fields, so the button cannot send "No Printers" to
    // print() as a printer name.
    if (m_printer->printerNames().isEmpty()) {
        m_form->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
        for (QWidget *widget :
             {static_cast<QWidget *>(m_form->pageFromLineEdit),
              static_cast<QWidget *>(m_form->pageToLineEdit),
              static_cast<QWidget *>(m_form->printAllRadioButton),
              static_cast<QWidget *>(m_form->printRangeRadioButton),
              static_cast<QWidget *>(m_form->copiesSpinBox),
              static_cast<QWidget *>(m_form->collatedCheckBox),
              static_cast<QWidget *>(m_form->printAnnotationsCheckBox),
              static_cast<QWidget *>(m_form->copiesLabel), static_cast<QWidget *>(m_form->toLabel),
              static_cast<QWidget *>(m_form->pagesLabel)})
            widget->setEnabled(false);
        m_form->selectPrinterCombo->clear();
        m_form->selectPrinterCombo->addItem(tr("No Printers"));
    }
    // Recorded before the dialog shows, so opening it counts even when the user cancels.
    if (m_eventLog)
        m_eventLog->recordEvent(Event(Event::ViewPrintDialog));
    m_form->pageFromLineEdit->setText(QStringLiteral("1"));
    m_form->pageToLineEdit->setText(QStringLiteral("1"));

    // A started print ends the dialog as accepted.
    if (exec() == QDialog::Accepted && m_eventLog && m_document && m_file) {
        Event event(Event::PrintAnnotatedPDF);
        event.set(Event::DocumentId, m_document->fieldValue<QString>(DocumentEnums::UuidField));
        event.set(Event::FileHash, m_file->hash());
        m_eventLog->recordEvent(event);
    }
}

void PrintDialog::print()
{
    const QString printerName = m_form->selectPrinterCombo->currentText();
    const bool printAnnotations = m_form->printAnnotationsCheckBox->isChecked();
    PdfAugmenter::PdfAugmenterSettingsTO settings;
    settings.noteReferences = printAnnotations;
    settings.highlights = printAnnotations;
    settings.ghostNotes = printAnnotations;
    // The PDF's own pages are included in either case; the check box decides the other five
    // settings, so without it the bare pages print.
    settings.pdfPages = true;
    settings.notePages = printAnnotations;
    settings.noteAnnotations = printAnnotations;

    QExplicitlySharedDataPointer<PdfAugmenter::PdfWriterFacade> writer;
    try {
        // Built here and not in the job, while the file and the annotations, held by pointer and
        // reference, still exist.
        writer = PdfAugmenter::createAugmentedDocument(m_document, m_profile, m_file,
                                                       m_annotations, settings);
    } catch (const PdfnetException &exception) {
        LOG << "The document could not be prepared for printing:" << exception.message();
        // exec() then returns Rejected, so showDialogAndPrint() records no print event.
        reject();
        return;
    }

    PdfPrinter::PrintOptions options(printerName, writer);
    if (m_form->printAllRadioButton->isChecked())
        options.setEnabledPrintAllPages();
    if (m_form->printRangeRadioButton->isChecked()) {
        // Text that is no number reads as 0; the options clamp it.
        const int from = m_form->pageFromLineEdit->text().simplified().toInt();
        // simplified() trims the ends but keeps one blank inside: " 12 " reads as 12, while "1 2"
        // fails in toInt() and gives 0.
        const int to = m_form->pageToLineEdit->text().simplified().toInt();
        options.setPageRange(from, to);
    }
    // Scaling follows the annotations box as well: bare pages are sent with scale to fit off.
    options.setScaleToFit(printAnnotations);
    options.setNumCopies(m_form->copiesSpinBox->value());
    options.setCollationEnabled(m_form->collatedCheckBox->isChecked());

    // The job holds its own printer: the window may delete this dialog while
    // the pages are still spooling.
    const QSharedPointer<PdfPrinter> printer = m_printer;
    // options is copied into the job because the local one ends with print(). Using m_printer
    // inside the lambda would capture the dialog's pointer, which the local copy avoids.
    WatchedPoolRun::startUnwatched([printer, options] { printer->print(options); });
    accept();
}

#include "moc_PrintDialog.cpp"
