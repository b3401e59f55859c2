#pragma once

#include <QDialog>
#include <QList>
#include <QSharedPointer>

#include "data/CorvantaWebProfile.h"
#include "data/Document.h"
#include "localData/Annotation.h"

class DocumentFile;
class EventLog;
class PdfPrinter;

namespace Ui {
class PrintDialog;
}

// Prints the PDF of a viewer tab, with or without the user's annotations:
// printer, copies, collation and page range. The printing itself runs on the
// global thread pool, so the window stays responsive while the job spools.
class PrintDialog : public QDialog
{
    Q_OBJECT

public:
    // The file and the annotations must outlive showDialogAndPrint(); a null
    // log records no usage events.
    PrintDialog(QWidget *parent, CorvantaWebProfile::Pointer profile, Document::Pointer document,
                const DocumentFile *file, const QList<Annotation::Pointer> &annotations,
                EventLog *eventLog);
    ~PrintDialog() override;

    void showDialogAndPrint();

private slots:
    void print();
    void onPrintAllChecked(bool checked);
    void onPrintRangeChecked(bool checked);

private:
    Ui::PrintDialog *m_form;
    CorvantaWebProfile::Pointer m_profile;
    Document::Pointer m_document;
    const DocumentFile *m_file;
    const QList<Annotation::Pointer> &m_annotations;
    EventLog *m_eventLog;
    QSharedPointer<PdfPrinter> m_printer;
};
