/*
 * Sends names with set parts out through the BibTeX, RIS and EndNote exports and back through the
 * imports, and checks that what the citation processor gets has not changed. Each _data function
 * fills a table, and the function of the same name without the suffix fetches it row by row. The
 * two round trips build a book with two authors in an open library, take its people as citation
 * data, export, import and take them again. The last pair needs no library: it checks when
 * SpelledNames accepts parts for a name at all.
 */
#include "common/TestRegistry.h"
#include "importExport/FormatExport.h"
#include "importExport/OpenTestLibrary.h"

#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/NameSpellings.h"
#include "importExport/SpelledNames.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// The people of the document's item as the citation processor gets them.
QVariant itemPeople(const Document::Pointer &document, const QString &role)
{
    // Only the one role is handed back, so the fixed id and the other fields of the item play no
    // part when an exported document and its re-read copy are compared.
    return DocumentToCiteprocJson::convert(document, QStringLiteral("ITEM-1"), false).value(role);
}

} // namespace

// The bibliography file exports write the parts a name was given in their
// own syntax, and the imports read them back into the same parts.
class ExportedNamePartsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the class set-up is done before
    // any Document::create() below.
    void initTestCase() { Document::initClass(); }

    void partsGoOutAndComeBack_data()
    {
        QTest::addColumn<QString>("format");
        // The person's plain text, given names and family name by "/".
        QTest::addColumn<QString>("person");
        // A JSON object with the name's parts under the keys of citation data. A row may leave
        // parts out: the test fills in the missing ones as empty strings.
        QTest::addColumn<QString>("parts");
        // A piece of the exported text, not the whole of it. Where it ends in "and" or in a line's
        // end it also pins what follows the name.
        QTest::addColumn<QString>("written");
        // Shared by three rows. The plain text keeps "Doe Esq." as one last element, while the
        // parts tell "Doe" from "Esq.", which the text alone does not do without a comma.
        const QString esquire
                = QStringLiteral(R"({"family": "Doe", "given": "John", "suffix": "Esq."})");
        // BibTeX's form with two commas puts the suffix in the middle: family name, suffix, given
        // names.
        QTest::newRow("bibtex, a suffix") << "bibtex"
                                          << "John/Doe Esq." << esquire << "{Doe, Esq., John and";
        // BibTeX takes words in lower case for particles, so "La" before "Fontaine" would not be
        // read as one. The key=value form names the part outright, and useprefix=true marks it as
        // the non-dropping kind.
        QTest::newRow("bibtex, a capitalised particle")
                << "bibtex"
                << "Jean/La Fontaine"
                << R"({"family": "Fontaine", "given": "Jean", "non-dropping-particle": "La"})"
                << "family=Fontaine, given=Jean, prefix=La, useprefix=true";
        // One word splits into a list of one element. Written plainly, BibTeX would read a single
        // word as a family name, so the export has to say "given=".
        QTest::newRow("bibtex, given names alone") << "bibtex"
                                                   << "Madonna"
                                                   << R"({"family": "", "given": "Madonna"})"
                                                   << "{given=Madonna and";
        // The inner braces keep "van" inside the family name. Without them the lower-case word
        // would come back as a particle and the parts would differ.
        QTest::newRow("bibtex, a family name kept whole")
                << "bibtex"
                << "Theo/van Gogh"
                << R"({"family": "van Gogh", "given": "Theo"})"
                << "{{van Gogh}, Theo and";
        // The particle is an element of its own here ("Walter", "De", "Mare"), unlike "La
        // Fontaine" above, and useprefix=false tells the dropping kind from the non-dropping one.
        QTest::newRow("bibtex, a dropping particle")
                << "bibtex"
                << "Walter/De/Mare"
                << R"({"family": "Mare", "given": "Walter", "dropping-particle": "De"})"
                << "family=Mare, given=Walter, prefix=De, useprefix=false";
        // Parts set by hand go out with the suffix last, after the given names. A suffix found by
        // the rules goes before them, as the next table shows, so the place of the suffix tells
        // the two cases apart.
        QTest::newRow("ris, a suffix") << "ris"
                                       << "John/Doe Esq." << esquire << "A1  - Doe, John, Esq.\n";
        QTest::newRow("endnote, a suffix")
                << "endnote"
                << "John/Doe Esq." << esquire << "<author>Doe, John, Esq.</author>";
    }

    // Checks the same name at four points: as sent before the export, as written in the file, as
    // read back, and as written a second time.
    void partsGoOutAndComeBack()
    {
        QFETCH(QString, format);
        QFETCH(QString, person);
        QFETCH(QString, parts);
        QFETCH(QString, written);
        OpenTestLibrary library;
        const Document::Pointer document = Document::create();
        document->setType(DocumentEnums::Book);
        document->setFieldValue(DocumentEnums::CitationKeyField, QStringLiteral("Key2001"));
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Letters"));
        // The last element is the family name: "John/Doe Esq." gives "John" and "Doe Esq.". The
        // second author makes the exports write a separator after the first.
        const QList<QStringList> authors {person.split('/'), {"Ann", "Lee"}};
        document->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
        QVariantMap given = QJsonDocument::fromJson(parts.toUtf8()).toVariant().toMap();
        // The maps are compared as a whole further down, so parts that a row leaves out must be
        // present as empty strings. The suffix rows, for example, get two empty particles here.
        for (const char *key :
             {"family", "given", "non-dropping-particle", "dropping-particle", "suffix"}) {
            if (!given.contains(QLatin1String(key)))
                given.insert(QLatin1String(key), QString());
        }
        given.insert(QStringLiteral("parse-names"), false);
        NameSpellings spellings;
        // One spelling for two authors: the first name gets set parts, the second is left to its
        // plain text.
        spellings.setList(DocumentEnums::AuthorsField, authors, {given});
        document->setNameSpellings(spellings);
        library.add(document);
        const QVariant sent = itemPeople(document, QStringLiteral("author"));
        // Checked before anything is exported, so a failure here lies in the conversion and not in
        // a file format.
        QCOMPARE(sent.toList().value(0).toMap(), given);

        const QByteArray text = exportedInFormat(format, {document});
        QVERIFY2(QString::fromUtf8(text).contains(written), text.constData());
        const QList<Document::Pointer> read = importedFromFormat(format, text);
        QCOMPARE(read.size(), 1);
        // The plain text has to survive next to the parts: "Doe Esq." must still be one element
        // after the import.
        QCOMPARE(read.at(0)->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField), authors);
        // Compares the whole list, so the second author, who has no set parts, must come back
        // unchanged too.
        QCOMPARE(itemPeople(read.at(0), QStringLiteral("author")), sent);
        // What was read is written the same way again.
        QCOMPARE(exportedInFormat(format, read), text);
    }

    // A suffix the library's rules read (as the people editor stores
    // "King, Martin Luther, Jr."): written before the given names, as other
    // readers of these formats take it, and read back into the same name.
    void suffixByTheRulesGoesOutAndComesBack_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("written");
        // The suffix stands in the family element after a comma, as in "King, Jr.". The three
        // elements "Martin", "Luther" and "King, Jr." go out as "King, Jr., Martin Luther".
        QTest::newRow("ris, Jr.") << "ris"
                                  << "Martin/Luther/King, Jr."
                                  << "A1  - King, Jr., Martin Luther\n";
        QTest::newRow("ris, III") << "ris"
                                  << "John/Smith, III"
                                  << "A1  - Smith, III, John\n";
        QTest::newRow("ris, Esq.") << "ris"
                                   << "John/Doe, Esq."
                                   << "A1  - Doe, Esq., John\n";
        QTest::newRow("endnote, Jr.") << "endnote"
                                      << "Martin/Luther/King, Jr."
                                      << "<author>King, Jr., Martin Luther</author>";
        QTest::newRow("endnote, III") << "endnote"
                                      << "John/Smith, III"
                                      << "<author>Smith, III, John</author>";
        QTest::newRow("endnote, Esq.") << "endnote"
                                       << "John/Doe, Esq."
                                       << "<author>Doe, Esq., John</author>";
    }

    // No spellings are set in this test, so family name, suffix and given names have to be worked
    // out from the text alone, both before the export and after the import.
    void suffixByTheRulesGoesOutAndComesBack()
    {
        QFETCH(QString, format);
        QFETCH(QString, person);
        QFETCH(QString, written);
        OpenTestLibrary library;
        const Document::Pointer document = Document::create();
        document->setType(DocumentEnums::Book);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Letters"));
        const QList<QStringList> authors {person.split('/'), {"Ann", "Lee"}};
        document->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
        library.add(document);
        const QVariant sent = itemPeople(document, QStringLiteral("author"));
        const QByteArray text = exportedInFormat(format, {document});
        QVERIFY2(QString::fromUtf8(text).contains(written), text.constData());
        const QList<Document::Pointer> read = importedFromFormat(format, text);
        QCOMPARE(read.size(), 1);
        // Compared as JSON text, where two variants of different C++ types count as equal if they
        // give the same JSON.
        const auto json = [](const QVariant &people) {
            return QJsonDocument::fromVariant(people).toJson(QJsonDocument::Compact);
        };
        QCOMPARE(json(itemPeople(read.at(0), QStringLiteral("author"))), json(sent));
    }

    // Tells when parts may be attached to a name that was read: joined by spaces, they must give
    // the same words as the name's elements.
    void partsOnlyForTheNameTheyMake_data()
    {
        // The person read, by "/"; the parts read with it.
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("kept");
        // The elements "J." and "A." joined by a space are "J. A.", the given part word for word,
        // so the parts are kept.
        QTest::newRow("given names as its words") << "J./A./de la Fontaine"
                                                  << "J. A."
                                                  << "de la Fontaine" << "" << true;
        // "J.A." is one word where the name has two, so these parts would print another text and
        // are refused.
        QTest::newRow("given names of other words") << "J./A./de la Fontaine"
                                                    << "J.A."
                                                    << "de la Fontaine" << "" << false;
        QTest::newRow("given names with one word more") << "J./A./Fontaine"
                                                        << "J. A. B."
                                                        << "Fontaine" << "" << false;
        // The name's last element is "La Fontaine" but the part says "Fontaine": "La" would be
        // lost.
        QTest::newRow("another family name") << "Jean/La Fontaine"
                                             << "Jean"
                                             << "Fontaine" << "" << false;
        QTest::newRow("a suffix, given names of other words") << "J./A./Doe Esq."
                                                              << "J.A."
                                                              << "Doe" << "Esq." << false;
        // Family name and suffix joined by a space give "Doe Esq.", the name's last element. The
        // row above has the same suffix and fails on its given names alone.
        QTest::newRow("a suffix, the same words") << "J./A./Doe Esq."
                                                  << "J. A."
                                                  << "Doe" << "Esq." << true;
    }

    // A name is kept its parts only where they make the text it was read
    // as, word for word: parts of other words would print another name.
    void partsOnlyForTheNameTheyMake()
    {
        QFETCH(QString, person);
        QFETCH(QString, given);
        QFETCH(QString, family);
        QFETCH(QString, suffix);
        QFETCH(bool, kept);
        SpelledNames::NameParts parts;
        parts.given = given;
        parts.family = family;
        parts.suffix = suffix;
        // An empty map is the answer for parts that do not fit the name, and the next check relies
        // on it.
        const QVariantMap spelled = SpelledNames::spellingOf(person.split('/'), parts);
        QCOMPARE(!spelled.isEmpty(), kept);
        if (!kept)
            return;
        // Reads the parts back out of the stored map, so spellingOf and partsOf must agree on how
        // each part is kept.
        const SpelledNames::NameParts back = SpelledNames::partsOf(spelled);
        QCOMPARE(back.given, given);
        QCOMPARE(back.family, family);
        QCOMPARE(back.suffix, suffix);
    }
};

CORVANTA_TEST_CLASS(ExportedNamePartsTest)
#include "tst_ExportedNameParts.moc"
