/*
 * Tests the helpers that XmlStreamReader adds to Qt's reader: moving to a token, gathering nested
 * text, dispatching child elements and describing parse errors. Each test first steps to an
 * element and then checks both the result and where the reader stopped, since the helpers are
 * meant to be called one after another. The record reader subclass shows the dispatch, in which
 * readChildElements calls a member function for each child. The error tests need a device behind
 * the reader to get the context line, and the last one shows the text without it.
 */
#include "common/TestRegistry.h"

#include "shared/xml/XmlStreamReader.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Reads a record's children by dispatching each to a handler.
class XmlStreamReaderTestRecordReader : public XmlStreamReader
{
public:
    using XmlStreamReader::XmlStreamReader;

    // Called on the start tag of a child, and leaves the reader at that child's end on every path,
    // so that readChildElements finds the next sibling.
    void readField(const QString &prefix)
    {
        // The two skip calls note the name in separate sets, which the test reads back, and pass
        // over the element with its contents.
        if (name() == QLatin1String("skip")) {
            skipUnhandledElement();
            return;
        }
        if (name() == QLatin1String("odd")) {
            skipUnexpectedElement();
            return;
        }
        fields.append(prefix + name().toString() + QLatin1Char('=') + readNestedElementText(true));
    }

    // One entry for each child that was read, in document order; skipped children add none.
    QStringList fields;
};

} // namespace

class XmlStreamReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void readToMovesOn()
    {
        XmlStreamReader reader(QStringLiteral("<a><b/>text<c/></a>"));
        QVERIFY(reader.readToStartElement());
        QCOMPARE(reader.name().toString(), QStringLiteral("a"));
        // The reader already stands on a start tag. The call moves on before it looks, otherwise
        // it would stay on a for ever.
        QVERIFY(reader.readToStartElement());
        QCOMPARE(reader.name().toString(), QStringLiteral("b"));
        // Passes over the end tag of b on its way to the text.
        QVERIFY(reader.readTo(QXmlStreamReader::Characters));
        QCOMPARE(reader.text().toString(), QStringLiteral("text"));
        QVERIFY(reader.readToStartElement());
        QCOMPARE(reader.name().toString(), QStringLiteral("c"));
        // With no start tag left it reads to the end of the document and returns false.
        QVERIFY(!reader.readToStartElement());
        QVERIFY(reader.atEnd());
    }

    void atEndElement()
    {
        XmlStreamReader reader(QStringLiteral("<x:a xmlns:x=\"u\"></x:a>"));
        reader.readToStartElement();
        // The name fits, but the reader is on the start tag.
        QVERIFY(!reader.atEndElement(QStringLiteral("x:a")));
        reader.readNext();
        QVERIFY(reader.atEndElement(QStringLiteral("x:a")));
        // The name is compared with its prefix, so the local name alone does not match.
        QVERIFY(!reader.atEndElement(QStringLiteral("a")));
    }

    void nestedText_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("expected");
        // The pieces are " a ", "b" and two blanks. Only the last is all white space and dropped;
        // the blanks around a are kept.
        QTest::newRow("white space pieces dropped") << "<p> a <b>b</b>  </p>"
                                                    << " a b";
        QTest::newRow("entities") << "<p>x &amp; <i>y</i></p>"
                                  << "x & y";
        QTest::newRow("empty") << "<p/>"
                               << "";
        // The document breaks off inside p. The text gathered before the error is returned,
        // without the final c.
        QTest::newRow("premature end") << "<p>a<b>b</b>c"
                                       << "ab";
    }

    void nestedText()
    {
        QFETCH(QString, xml);
        QFETCH(QString, expected);
        XmlStreamReader reader(xml);
        QVERIFY(reader.readToStartElement());
        QCOMPARE(reader.readNestedElementText(true), expected);
        // After a premature end there is no end tag of p to stand on.
        if (!reader.hasError())
            QVERIFY(reader.atEndElement(QStringLiteral("p")));
    }

    void skippingOnlySkips()
    {
        XmlStreamReader reader(QStringLiteral("<p>a<b>b</b></p><q/>"));
        reader.readToStartElement();
        // With false the text is thrown away, but the reader still moves to the end tag of p.
        QVERIFY(reader.readNestedElementText(false).isEmpty());
        QVERIFY(reader.atEndElement(QStringLiteral("p")));
    }

    void childElementsAreDispatched()
    {
        XmlStreamReaderTestRecordReader reader(QStringLiteral(
                "<record><title>T <i>x</i></title><skip><a/></skip><n:odd xmlns:n=\"u\"/>"
                "<skip/><year>2010</year></record><after/>"));
        QVERIFY(reader.readToStartElement());
        // The prefix is handed on to readField with every child.
        reader.readChildElements(&XmlStreamReaderTestRecordReader::readField, QStringLiteral("f:"));
        // title includes the text of its nested i, and the skipped children leave no trace here.
        QCOMPARE(reader.fields, (QStringList {"f:title=T x", "f:year=2010"}));
        // The reader stops at the end of record and has not touched the element after it.
        QVERIFY(reader.atEndElement(QStringLiteral("record")));
        // skip occurs twice but is listed once, as the names are kept in a set. The odd element is
        // listed below without its prefix.
        QCOMPARE(reader.unhandledElements(), QSet<QString> {QStringLiteral("skip")});
        QCOMPARE(reader.unexpectedElements(), QSet<QString> {QStringLiteral("odd")});
    }

    void prettyError_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("atLineStart");
        QTest::newRow("inside a line") << QByteArray("<a>\n  <b></c>\n</a>\n") << false;
        // Column 0: the whole line, caret after 8 spaces.
        QTest::newRow("at a line start") << QByteArray("<a>\n<\nb/></a>") << true;
    }

    void prettyError()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, atLineStart);
        // The reader needs a device here, because the context line of the message is only given
        // with one.
        QBuffer buffer(&xml);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        XmlStreamReader reader(&buffer);
        // atEnd is also true after an error, so the loop ends at the bad tag.
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY(reader.hasError());
        const int line = static_cast<int>(reader.lineNumber());
        const int column = static_cast<int>(reader.columnNumber());
        // Makes sure that the row really produces the column it stands for.
        QCOMPARE(column == 0, atLineStart);
        // Line numbers start at 1, list indexes at 0.
        const QString lineText = QString::fromUtf8(xml.split('\n').at(line - 1));
        // All values go into one arg call, so a percent sign in the error text or the XML is not
        // taken for a placeholder. "Context: " has 9 characters, so column + 8 blanks put the
        // caret under the last character read: at column 7 the text fills positions 9 to 15,
        // counted from 0, and the caret stands at 15.
        const QString expected
                = QStringLiteral("XML parse error at line %1, column %2, character %3.\n"
                                 "Error details: %4\nContext: %5\n%6^")
                          .arg(QString::number(line), QString::number(column),
                               QString::number(reader.characterOffset()), reader.errorString(),
                               column == 0 ? lineText : lineText.left(column),
                               QString(column + 8, QLatin1Char(' ')));
        QCOMPARE(reader.prettyErrorString(), expected);
    }

    void prettyErrorWithoutDevice()
    {
        // Reads from a string, so there is no device to fetch the line from and the context part
        // is left out.
        XmlStreamReader reader(QStringLiteral("<a><b></a>"));
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY(reader.hasError());
        const QString text = reader.prettyErrorString();
        QVERIFY(text.startsWith(QStringLiteral("XML parse error at line 1, column ")));
        QVERIFY(!text.contains(QStringLiteral("Context:")));
    }
};

CORVANTA_TEST_CLASS(XmlStreamReaderTest)
#include "tst_XmlStreamReader.moc"
