/*
 * Imports bibliography records whose notes hold plain text or HTML, and checks the markup that
 * ends up in the note field. The data rows name a format; importedNote picks the plug-in for it,
 * runs the bytes through an import job and returns the stored note. Plain text must come out
 * escaped, while HTML must be turned into the program's own tags. The last case skips the job and
 * times a large RIS import of notes with style sheets.
 */
#include "common/StyledNote.h"
#include "common/TestRegistry.h"
#include "importExport/BibtexImportPlugin.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/OtherProgramsFileRows.h"
#include "importExport/RisImportPlugin.h"
#include "importExport/RisReading.h"

#include "shared/text/NoteFormatter.h"

#include <QElapsedTimer>
#include <QtTest>

// The note of a bibliography file is plain text: whatever it holds that
// looks like markup ("<line>", "&") must arrive as text in the stored note,
// not be read as markup and dropped.
class PlainTextNoteImportTest : public QObject
{
    Q_OBJECT

    OtherProgramsFileRows m_rows;

    // Returns a text such as "0 documents" unless exactly one record was read. The caller's
    // comparison then fails with the count in its message, and first() is not reached on an empty
    // list.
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

    // The note of the one record read by the plug-in of the format.
    QString importedNote(const QString &format, const QByteArray &bytes)
    {
        // The format name doubles as the file extension given to the job. Anything other than
        // "bib" or "ris" goes to the EndNote XML plug-in.
        if (format == QLatin1String("bib"))
            return importedNote<BibtexImportPlugin>(bytes, format);
        if (format == QLatin1String("ris"))
            return importedNote<RisImportPlugin>(bytes, format);
        return importedNote<EndnoteXmlImportPlugin>(bytes, format);
    }

private slots:
    // A failure here makes Qt Test skip all the cases, so they can rely on m_rows being usable.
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
        // The C++ literal puts a single backslash before the ampersand in the file. That is the
        // BibTeX escape, so the expected text has a bare "&".
        QTest::newRow("BibTeX") << "bib"
                                << QByteArray("@article{noted,\n  title = {Noted},\n"
                                              "  note = {Second <line> \\& more}\n}\n")
                                << "Second <line> & more";
        QTest::newRow("RIS") << "ris"
                             << QByteArray("TY  - JOUR\r\nTI  - Noted\r\n"
                                           "N1  - Second <line> & more\r\nER  - \r\n")
                             << "Second <line> & more";
        // Two N1 tags become one note with a blank line between them, while the two XML note
        // elements further down are joined by a single line break.
        QTest::newRow("RIS, two notes")
                << "ris"
                << QByteArray("TY  - JOUR\r\nTI  - Noted\r\nN1  - x<y and <z>\r\n"
                              "N1  - Second <line> & more\r\nER  - \r\n")
                << "x<y and <z>\n\nSecond <line> & more";
        // The XML parser undoes one level of escaping, so the importer sees "<line>" and "&" and
        // has to escape them again for the stored note.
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
        const QString note = importedNote(format, bytes);
        // Checks the escaped form in the stored note itself; the next comparison then shows that
        // reading the note back gives the original characters.
        QVERIFY2(note.contains(QStringLiteral("Second &lt;line&gt; &amp; more")), qPrintable(note));
        QCOMPARE(NoteFormatter::noteToPlainText(note), text);
        // Stored markup: formatting it again changes nothing.
        QCOMPARE(NoteFormatter::format(note), note);
    }

    // Other programs export their notes as HTML: it arrives as the
    // program's own note markup, not as tags shown as text.
    void htmlNoteBecomesNoteMarkup_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("markup");
        // The input covers inline tags, an entity, two paragraphs, a line break and a list. In the
        // expected markup paragraphs and list items turn into breaks, the one after "it" falls
        // inside the <i> element, items get a bullet, and no break follows the last item.
        const QByteArray html = "<p>First <b>bold</b> &amp; <i>it</i></p><p>Second<br>line</p>"
                                "<ul><li>one</li><li>two</li></ul>";
        const QString markup = QString::fromUtf8(
                "First <b>bold</b> &amp; <i>it<br/></i>Second<br/>line<br/>\xE2\x80\xA2 one<br/>"
                "\xE2\x80\xA2 two");
        QTest::newRow("BibTeX") << "bib"
                                << "@article{noted,\n  title = {Noted},\n  note = {" + html
                                        + "}\n}\n"
                                << markup;
        QTest::newRow("RIS") << "ris"
                             << "TY  - JOUR\r\nTI  - Noted\r\nN1  - " + html + "\r\nER  - \r\n"
                             << markup;
        // HTML is recognised note by note: the first N1 keeps its bold tag, while "2 < 3 & more"
        // is escaped as plain text. Two breaks separate them in the joined note.
        QTest::newRow("RIS, HTML note and plain note")
                << "ris"
                << QByteArray("TY  - JOUR\r\nN1  - <p>One <b>b</b></p>\r\n"
                              "N1  - 2 < 3 & more\r\nER  - \r\n")
                << "One <b>b</b><br/><br/>2 &lt; 3 &amp; more";
        // The HTML is escaped once more so that it sits in the element as text and not as child
        // elements. Its "&amp;" is written as "&amp;amp;", and parsing the XML gives the original
        // HTML back.
        QTest::newRow("EndNote XML")
                << "xml"
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                   "<ref-type name=\"Journal Article\">17</ref-type><titles><title>"
                   "Noted</title></titles><notes>"
                           + QString::fromUtf8(html).toHtmlEscaped().toUtf8()
                           + "</notes></record></records></xml>"
                << markup;
    }

    void htmlNoteBecomesNoteMarkup()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, markup);
        const QString note = importedNote(format, bytes);
        QCOMPARE(note, markup);
    }

    // A thousand notes, each with a style sheet whose rules a styler would
    // match against its thousands of elements for half a minute, import in
    // seconds: their rules are dropped.
    void manyStyledNotesImportQuickly()
    {
        // styledNote gets a rule pattern with a %1 placeholder.
        const QByteArray note = styledNote(QStringLiteral(".q%1 i{color:red}")).toUtf8();
        const int count = 1000;
        QByteArray bytes;
        bytes.reserve(count * (note.size() + 40));
        for (int i = 0; i < count; ++i)
            bytes += "TY  - JOUR\r\nTI  - Styled " + QByteArray::number(i) + "\r\nN1  - " + note
                    + "\r\nER  - \r\n";
        // Started after the bytes are built, so only the import is measured.
        QElapsedTimer timer;
        timer.start();
        const QList<Document::Pointer> documents = importBytesWith<RisImportPlugin>(bytes);
        const qint64 elapsed = timer.elapsed();
        qInfo("%d styled notes imported in %lld ms", count, elapsed);
        // Must pass before last() is called, which needs a list that is not empty.
        QCOMPARE(documents.size(), count);
        const QString imported = documents.last()->fieldValue<QString>(DocumentEnums::NoteField);
        // The note must still begin with its italic element, so losing the rules may not cost the
        // content. The failure message is cut to 200 characters.
        QVERIFY2(imported.startsWith(QLatin1String("<i>x")), qPrintable(imported.left(200)));
        // The limit covers the whole run: 60 seconds for 1000 notes is 60 ms a note on average.
        QVERIFY2(elapsed < 60000, QByteArray::number(elapsed).constData());
    }
};

CORVANTA_TEST_CLASS(PlainTextNoteImportTest)
#include "tst_PlainTextNoteImport.moc"
