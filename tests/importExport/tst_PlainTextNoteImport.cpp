#include "common/TestRegistry.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/OtherProgramsFileRows.h"
#include "importExport/RisImportPlugin.h"

#include "shared/text/NoteFormatter.h"

#include <QtTest>

// The note of a bibliography file is plain text: whatever it holds that
// looks like markup ("<line>", "&") must arrive as text in the stored note,
// not be read as markup and dropped.
class PlainTextNoteImportTest : public QObject
{
    Q_OBJECT

    OtherProgramsFileRows m_rows;

    template<typename Plugin>
    QString importedNote(const QByteArray &bytes, const QString &extension)
    {
        QStringList warnings;
        const QList<Document::Pointer> documents
                = m_rows.importThroughJob<Plugin>(bytes, extension, &warnings);
        if (documents.size() != 1)
            return QStringLiteral("%1 documents").arg(documents.size());
        return documents.first()->fieldValue<QString>(DocumentEnums::NoteField);
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        QVERIFY(m_rows.isValid());
    }

    void noteTextLookingLikeMarkupStaysText_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("BibTeX") << "bib"
                                << QByteArray("@article{noted,\n  title = {Noted},\n"
                                              "  note = {Second <line> \\& more}\n}\n")
                                << "Second <line> & more";
        QTest::newRow("RIS") << "ris"
                             << QByteArray("TY  - JOUR\r\nTI  - Noted\r\n"
                                           "N1  - Second <line> & more\r\nER  - \r\n")
                             << "Second <line> & more";
        QTest::newRow("RIS, two notes")
                << "ris"
                << QByteArray("TY  - JOUR\r\nTI  - Noted\r\nN1  - <b>not bold</b>\r\n"
                              "N1  - Second <line> & more\r\nER  - \r\n")
                << "<b>not bold</b>\n\nSecond <line> & more";
        QTest::newRow("EndNote XML")
                << "xml"
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<ref-type name=\"Journal Article\">17</ref-type><titles><title>"
                              "Noted</title></titles><notes>Second &lt;line&gt; &amp; more"
                              "</notes><research-notes>a &lt; b</research-notes></record>"
                              "</records></xml>")
                << "Second <line> & more\na < b";
    }

    void noteTextLookingLikeMarkupStaysText()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QString note;
        if (format == QLatin1String("bib"))
            note = importedNote<BibtexImportPlugin>(bytes, format);
        else if (format == QLatin1String("ris"))
            note = importedNote<RisImportPlugin>(bytes, format);
        else
            note = importedNote<EndnoteXmlImportPlugin>(bytes, format);
        QVERIFY2(note.contains(QStringLiteral("Second &lt;line&gt; &amp; more")), qPrintable(note));
        QCOMPARE(NoteFormatter::noteToPlainText(note), text);
        // Stored markup: formatting it again changes nothing.
        QCOMPARE(NoteFormatter::format(note), note);
    }
};

CORVANTA_TEST_CLASS(PlainTextNoteImportTest)
#include "tst_PlainTextNoteImport.moc"
