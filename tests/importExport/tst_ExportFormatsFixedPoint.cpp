#include "common/TestRegistry.h"
#include "importExport/BibtexExportPlugin.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/EndnoteXmlExportPlugin.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/OpenTestLibrary.h"
#include "importExport/RisExportPlugin.h"
#include "importExport/RisImportPlugin.h"
#include "shared/settings/Settings.h"
#include "shared/text/NoteFormatter.h"

#include <QBuffer>
#include <QtTest>

#include <memory>

// The three formats the program both writes and reads, each written by its
// export plug-in and read back by its import plug-in, over a real library
// whose BibTeX escape setting is on.
class ExportFormatsFixedPointTest : public QObject
{
    Q_OBJECT

    QScopedPointer<OpenTestLibrary> m_library;

    static QByteArray exported(const QString &format, const QList<Document::Pointer> &documents)
    {
        std::unique_ptr<ExportPlugin> plugin;
        if (format == QLatin1String("bibtex"))
            plugin.reset(new BibtexExportPlugin);
        else if (format == QLatin1String("ris"))
            plugin.reset(new RisExportPlugin);
        else
            plugin.reset(new EndnoteXmlExportPlugin);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        plugin->exportDocuments({}, &buffer, documents, {});
        return bytes;
    }

    static QList<Document::Pointer> imported(const QString &format, const QByteArray &bytes,
                                             QStringList *warnings = nullptr)
    {
        std::unique_ptr<ImportPlugin> plugin;
        if (format == QLatin1String("bibtex"))
            plugin.reset(new BibtexImportPlugin);
        else if (format == QLatin1String("ris"))
            plugin.reset(new RisImportPlugin);
        else
            plugin.reset(new EndnoteXmlImportPlugin);
        QByteArray data = bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        const ImportJob::Pointer job(new ImportJob);
        const QList<Document::Pointer> documents = plugin->importDocuments(job, &buffer);
        if (warnings)
            *warnings = job->warnings();
        return documents;
    }

    static QList<QByteArray> formats() { return {"bibtex", "ris", "endnote"}; }

private slots:
    void init()
    {
        m_library.reset(new OpenTestLibrary);
        (*m_library)->settings()->setValue(Settings::Bibtex_EscapeSpecialChars, true);
    }

    void cleanup() { m_library.reset(); }

    void formattedNoteGoesOutAsPlainText_data()
    {
        QTest::addColumn<QString>("format");
        for (const QByteArray &format : formats())
            QTest::newRow(format.constData()) << QString::fromLatin1(format);
    }

    void formattedNoteGoesOutAsPlainText()
    {
        QFETCH(QString, format);
        const Document::Pointer document = Document::create();
        document->setType(DocumentEnums::JournalArticle);
        document->setFieldValue(DocumentEnums::CitationKeyField, QStringLiteral("Lee2020"));
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Noted"));
        const QString note = QStringLiteral(
                "<b>Bold</b> and <i>slanted</i> and <u>lined</u><br/>second line");
        document->setFieldValue(DocumentEnums::NoteField, note);
        m_library->add(document);

        const QString text = QString::fromUtf8(exported(format, {document}));
        for (const char *markup : {"<b>", "&lt;b", "textless", "<br", "&lt;br"})
            QVERIFY2(!text.contains(QLatin1String(markup)), qPrintable(markup + ("\n" + text)));
        QVERIFY2(text.contains(QLatin1String("Bold and slanted and lined")), qPrintable(text));

        const QList<Document::Pointer> read = imported(format, text.toUtf8());
        QCOMPARE(read.size(), 1);
        QCOMPARE(NoteFormatter::noteToPlainText(read.at(0)->fieldValue<QString>(
                         DocumentEnums::NoteField)),
                 QStringLiteral("Bold and slanted and lined\nsecond line"));
    }

};

CORVANTA_TEST_CLASS(ExportFormatsFixedPointTest)

#include "tst_ExportFormatsFixedPoint.moc"
