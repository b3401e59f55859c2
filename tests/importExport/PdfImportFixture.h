#pragma once

#include "importExport/ImportJobFixture.h"
#include "textExtraction/TestPdf.h"

#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>

// An XMP packet with the given elements inside its one description, with
// the namespaces of the properties the import reads.
inline QByteArray pdfImportXmpPacket(const QString &content)
{
    return QStringLiteral(
                   "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                   "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
                   "  xmlns:prism=\"http://prismstandard.org/namespaces/basic/2.0/\"\n"
                   "  xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                   "%1\n"
                   "</rdf:Description>\n"
                   "</rdf:RDF>\n"
                   "</x:xmpmeta>\n"
                   "<?xpacket end=\"w\"?>")
            .arg(content)
            .toUtf8();
}

// The first page of an article whose title and authors the XMP grading
// finds on the page, so that XMP values are let through.
inline void addPdfImportArticlePage(TestPdf *pdf)
{
    pdf->addPage();
    pdf->addLine(72, 720, 18, {{TestPdf::Bold, "Heliotrope gardens of the northern coast"}});
    pdf->addLine(72, 690, "Annabel Leeward and Jonathan Smithers");
    pdf->addLine(72, 670, "Department of Coastal Botany, Northport University");
    pdf->addLine(72, 640, "Abstract");
    pdf->addLine(72, 620, "Gardens of heliotrope grow along the northern coast in sandy soil.");
}

// The XMP title and creators that match addPdfImportArticlePage.
inline QString pdfImportArticleXmp()
{
    return QStringLiteral(
            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Heliotrope gardens of the "
            "northern coast</rdf:li></rdf:Alt></dc:title>"
            "<dc:creator><rdf:Seq><rdf:li>Annabel Leeward</rdf:li>"
            "<rdf:li>Jonathan Smithers</rdf:li></rdf:Seq></dc:creator>");
}

// The progress an import job reports, as "message step/total" for each new
// step count, recorded on the import thread the moment the plug-in reports it; cancels the job
// after the given number of steps when asked.
class PdfImportProgressLog : public QObject
{
public:
    explicit PdfImportProgressLog(const ImportJob::Pointer &job, int cancelAfter = -1)
    {
        ImportJob *raw = job.data();
        connect(raw, &WorkerJob::progressChanged, this,
                [this, raw, cancelAfter](int completed, int total) {
                    QMutexLocker locker(&m_mutex);
                    // A new message is announced with the old counts first.
                    if (completed == m_lastCompleted)
                        return;
                    m_lastCompleted = completed;
                    m_entries.append(QStringLiteral("%1 %2/%3")
                                             .arg(raw->progressMessage())
                                             .arg(completed)
                                             .arg(total));
                    if (completed == cancelAfter)
                        raw->cancel();
                },
                Qt::DirectConnection);
    }

    QStringList entries() const
    {
        QMutexLocker locker(&m_mutex);
        return m_entries;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_entries;
    int m_lastCompleted = 0;
};
