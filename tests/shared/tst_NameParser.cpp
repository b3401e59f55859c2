/*
 * Checks the parser and writer of personal names. A parsed name is a string list with the given
 * names first and the whole surname, with its particles and suffix, as the last element; the
 * formatting calls take the same kind of list, so the tests can feed one into the other. Two input
 * forms are covered, BibTeX's and a looser comma-separated one, which split initials and place
 * suffixes differently. Most tests come in pairs, a table of rows and the method that QTest runs
 * for each row.
 */
#include "common/TestRegistry.h"

#include "shared/text/NameParser.h"

#include <QtTest>

class NameParserTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        // Formats travel through the table as int and are cast back in parse(), which also lets
        // the last row pass a number that names no format.
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("expected");
        const int bibtex = NameParser::BibtexInput;
        const int comma = NameParser::CommaSeparatedInput;

        // The first word in small letters opens the surname, so everything from "van" on is one
        // element and "Ida" remains as the given name.
        QTest::newRow("bibtex first von last")
                << "Ida van Holt" << bibtex << QStringList {"Ida", "van Holt"};
        QTest::newRow("bibtex von last, first")
                << "van Holt, Ida" << bibtex << QStringList {"Ida", "van Holt"};
        // The particles end at the capital of "La", but particles and surname are joined again in
        // the result, so the list shows "de La Roche" whole.
        QTest::newRow("bibtex von run ends at capital")
                << "Anne de La Roche" << bibtex << QStringList {"Anne", "de La Roche"};
        // With two commas the suffix stands in the middle. It is put behind the surname with a
        // blank, and the given name still comes first.
        QTest::newRow("bibtex jr")
                << "Smith, Jr., John" << bibtex << QStringList {"John", "Smith Jr."};
        // The braces make this one word, so there is no given name to split off. They are not part
        // of the result.
        QTest::newRow("bibtex braces group words")
                << "{Miller and Sons}" << bibtex << QStringList {"Miller and Sons"};
        QTest::newRow("bibtex braced last name")
                << QString::fromUtf8("{P\xc3\xa9rez Ortega}, In\xc3\xa9s") << bibtex
                << QStringList {QString::fromUtf8("In\xc3\xa9s"),
                                QString::fromUtf8("P\xc3\xa9rez Ortega")};
        QTest::newRow("bibtex initials")
                << "J. R. R. Holt" << bibtex << QStringList {"J.", "R.", "R.", "Holt"};
        // With no capital anywhere there is no given name to find, and the whole text becomes the
        // surname.
        QTest::newRow("bibtex all lower case")
                << "anne de la roche" << bibtex << QStringList {"anne de la roche"};
        // Empty text gives a list holding one empty string, whereas an unknown format gives a list
        // with no elements.
        QTest::newRow("bibtex empty") << "" << bibtex << QStringList {""};
        // A suffix after the surname stays with it.
        QTest::newRow("bibtex suffix after the surname")
                << "William J. Hansen Jr" << bibtex << QStringList {"William", "J.", "Hansen Jr"};
        QTest::newRow("bibtex numbered suffix after von and surname")
                << "Ida van Holt III" << bibtex << QStringList {"Ida", "van Holt III"};
        // A suffix needs a surname before it and a given name before that. With one name in front,
        // "Jr." itself takes the surname's place.
        QTest::newRow("bibtex suffix alone after one name")
                << "Holt Jr." << bibtex << QStringList {"Holt", "Jr."};
        // A braced run of given names is one given name, kept whole.
        QTest::newRow("bibtex braced given names before the surname")
                << "{W.M.P. van der} Aalst" << bibtex << QStringList {"W.M.P. van der", "Aalst"};
        // The braces keep "van der" from being read as particles of the surname.
        QTest::newRow("bibtex braced given names after the comma")
                << "Aalst, {W.M.P. van der}" << bibtex << QStringList {"W.M.P. van der", "Aalst"};
        QTest::newRow("bibtex braced and plain given names")
                << "Aalst, Wil {M.P. van} J." << bibtex
                << QStringList {"Wil", "M.P. van", "J.", "Aalst"};

        // The comma form splits joined initials into elements, each with its full stop.
        QTest::newRow("comma initials")
                << "Smith, J.R." << comma << QStringList {"J.", "R.", "Smith"};
        // Four capitals in a row are taken for a word, while a shorter run such as "HC" is split
        // into letters.
        QTest::newRow("comma four capitals")
                << "Smith, ABCD" << comma << QStringList {"ABCD", "Smith"};
        QTest::newRow("comma given names")
                << "Smith, John Robert" << comma << QStringList {"John", "Robert", "Smith"};
        // Without a comma, a long first piece followed by single letters is taken for the surname
        // and moved to the end.
        QTest::newRow("surname moved last")
                << "Smith J R" << comma << QStringList {"J", "R", "Smith"};
        QTest::newRow("initial first") << "J. Smith" << comma << QStringList {"J.", "Smith"};
        // "J.R." in one piece does not count as an initial here, so nothing is moved or split, and
        // it ends up in the surname's place.
        QTest::newRow("two long pieces keep order")
                << "Smith J.R." << comma << QStringList {"Smith", "J.R."};
        // In this form the suffix comes after the given name, not between surname and given name
        // as in BibTeX's.
        QTest::newRow("comma suffix")
                << "Smith, John, Jr." << comma << QStringList {"John", "Smith Jr."};
        QTest::newRow("suffix after the surname")
                << "William J. Hansen Jr" << comma << QStringList {"William", "J.", "Hansen Jr"};
        QTest::newRow("suffix in small letters")
                << "William J. Hansen jr." << comma << QStringList {"William", "J.", "Hansen jr."};
        // The suffix must be set aside before the surname is looked for, then rejoined: "Hansen"
        // moves behind "W" and "J" and takes "Sr." along.
        QTest::newRow("suffix after a surname moved last")
                << "Hansen W J Sr." << comma << QStringList {"W", "J", "Hansen Sr."};
        // The blank at the end opens one more, empty piece, which becomes the last element and so
        // stands where the surname is expected.
        QTest::newRow("trailing blank")
                << "John Smith " << comma << QStringList {"John", "Smith", ""};
        QTest::newRow("hyphenated initials stay")
                << "Sartre, J-P" << comma << QStringList {"J-P", "Sartre"};

        QTest::newRow("unknown format") << "Smith, John" << 7 << QStringList();
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(QStringList, expected);
        QCOMPARE(NameParser::parseName(text, NameParser::InputFormat(format)), expected);
    }

    // Initials keep the full stops they were written with, in both input
    // forms, and every output form writes them back.
    void initialsKeepTheirFullStops_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("lastFirst");
        QTest::addColumn<QString>("bibtex");
        QTest::addColumn<QString>("initialsLast");
        const int bibtex = NameParser::BibtexInput;
        const int comma = NameParser::CommaSeparatedInput;

        QTest::newRow("bibtex given name and initial")
                << "Davidson, Eric A." << bibtex << QStringList {"Eric", "A.", "Davidson"}
                << "Davidson, Eric A." << "Davidson, Eric A." << "EA Davidson";
        QTest::newRow("bibtex two initials")
                << "Crick, Francis H. C." << bibtex << QStringList {"Francis", "H.", "C.", "Crick"}
                << "Crick, Francis H. C." << "Crick, Francis H. C." << "FHC Crick";
        QTest::newRow("bibtex first last")
                << "Eric A. Davidson" << bibtex << QStringList {"Eric", "A.", "Davidson"}
                << "Davidson, Eric A." << "Davidson, Eric A." << "EA Davidson";
        QTest::newRow("comma given name and initial")
                << "Davidson, Eric A." << comma << QStringList {"Eric", "A.", "Davidson"}
                << "Davidson, Eric A." << "Davidson, Eric A." << "EA Davidson";
        // The split initials are written back with a blank between them, so "H.C." returns as "H.
        // C." and the output differs from the input.
        QTest::newRow("comma joined initials")
                << "Crick, Francis H.C." << comma << QStringList {"Francis", "H.", "C.", "Crick"}
                << "Crick, Francis H. C." << "Crick, Francis H. C." << "FHC Crick";
        // No full stops are added to initials that were written without them.
        QTest::newRow("comma initials without stops")
                << "Crick, F HC" << comma << QStringList {"F", "H", "C", "Crick"}
                << "Crick, F H C" << "Crick, F H C" << "FHC Crick";
    }

    void initialsKeepTheirFullStops()
    {
        QFETCH(QString, text);
        QFETCH(int, format);
        QFETCH(QStringList, parts);
        QFETCH(QString, lastFirst);
        QFETCH(QString, bibtex);
        QFETCH(QString, initialsLast);
        // The outputs below are made from this parsed list and not from the table's parts, so they
        // cover reading and writing together.
        const QStringList name = NameParser::parseName(text, NameParser::InputFormat(format));
        QCOMPARE(name, parts);
        QCOMPARE(NameParser::formatName(name, NameParser::LastFirstOutput), lastFirst);
        QCOMPARE(NameParser::formatName(name, NameParser::BibtexOutput), bibtex);
        // The short form still runs the initials' letters together.
        QCOMPARE(NameParser::formatName(name, NameParser::InitialsLastOutput), initialsLast);
    }

    void normalizeCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // "JOHN" has four capitals and is lowered as a word; "JO" in the next row is short enough
        // to be split into initials.
        QTest::newRow("long given name") << "SMITH, JOHN" << QStringList {"John", "Smith"};
        QTest::newRow("short given name is initials")
                << "SMITH, JO" << QStringList {"J", "O", "Smith"};
        // The surname is treated as one string: its first letter is raised and the rest lowered,
        // which gives "Van der berg".
        QTest::newRow("particles") << "van der BERG, ANNA" << QStringList {"Anna", "Van der berg"};
        // This row and the two after it have capitals inside a word but no word written wholly in
        // capitals, and they must come back unchanged.
        QTest::newRow("a hyphened given name as written")
                << "Lam, Kit-Ying" << QStringList {"Kit-Ying", "Lam"};
        QTest::newRow("a capital after an apostrophe")
                << "O\u2019Brien, Deborah" << QStringList {"Deborah", "O\u2019Brien"};
        QTest::newRow("a capital inside a family name")
                << "McDonald, Ann" << QStringList {"Ann", "McDonald"};
    }

    void normalizeCase()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(NameParser::parseName(text, NameParser::CommaSeparatedInput,
                                       NameParser::NormalizeCase),
                 expected);
    }

    void bibtexNameFields()
    {
        // This call keeps the four fields apart, where parseName() would join particles, surname
        // and suffix into the last element.
        const NameParser::BibtexName name
                = NameParser::parseBibtexName(QStringLiteral("de la Fontaine, Jr., Jean"));
        QCOMPARE(name.first, QStringLiteral("Jean"));
        QCOMPARE(name.von, QStringLiteral("de la"));
        QCOMPARE(name.last, QStringLiteral("Fontaine"));
        QCOMPARE(name.jr, QStringLiteral("Jr."));
    }

    void formatName_data()
    {
        QTest::addColumn<QStringList>("name");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        const QStringList john {"John", "Robert", "Smith"};
        const QStringList surnameOnly {"Smith"};
        const QStringList lowerGiven {"john", "Smith"};
        QTest::newRow("bibtex") << john << int(NameParser::BibtexOutput) << "Smith, John Robert";
        QTest::newRow("last first")
                << john << int(NameParser::LastFirstOutput) << "Smith, John Robert";
        QTest::newRow("first last")
                << john << int(NameParser::FirstLastOutput) << "John Robert Smith";
        QTest::newRow("initials last") << john << int(NameParser::InitialsLastOutput) << "JR Smith";
        QTest::newRow("bibtex surname only")
                << surnameOnly << int(NameParser::BibtexOutput) << "Smith";
        QTest::newRow("last first surname only")
                << surnameOnly << int(NameParser::LastFirstOutput) << "Smith";
        QTest::newRow("first last surname only")
                << surnameOnly << int(NameParser::FirstLastOutput) << "Smith";
        // The initials form writes its blank even when there are no given names, so the result
        // starts with one; the other three forms give just "Smith".
        QTest::newRow("initials surname only")
                << surnameOnly << int(NameParser::InitialsLastOutput) << " Smith";
        // Initials are made from capitals. A given name without any is written out in full, so
        // that it does not vanish.
        QTest::newRow("initials keep a lower-case name")
                << lowerGiven << int(NameParser::InitialsLastOutput) << "john Smith";
        QTest::newRow("empty name") << QStringList() << int(NameParser::LastFirstOutput) << "";
        // An unknown output format yields empty text, just as an unknown input format yields an
        // empty list.
        QTest::newRow("unknown format") << john << 9 << "";
    }

    void formatName()
    {
        QFETCH(QStringList, name);
        QFETCH(int, format);
        QFETCH(QString, expected);
        QCOMPARE(NameParser::formatName(name, NameParser::OutputFormat(format)), expected);
        // The appending form adds to what is there.
        QString out = QStringLiteral(">");
        NameParser::formatName(&out, name, NameParser::OutputFormat(format));
        QCOMPARE(out, QLatin1Char('>') + expected);
    }

    void formatBibtexName_data()
    {
        QTest::addColumn<QStringList>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringList {"John", "Smith"} << "Smith, John";
        // A word in small letters at the end of the given names goes in front of the surname,
        // provided another given name is left.
        QTest::newRow("von from given names")
                << QStringList {"Ida", "van", "Holt"} << "van Holt, Ida";
        // A lone small given name stays one: in front it would read back as
        // part of the surname.
        QTest::newRow("lower-case given name only")
                << QStringList {"van", "Holt"} << "Holt, van";
        // Without braces or a comma, "National" would read back as a given name and the rest as
        // the surname.
        QTest::newRow("several words, not particles before one")
                << QStringList {"National institute of health"}
                << "{National institute of health}";
        // Particles followed by a single capitalised word read back correctly as they are, so no
        // braces are added.
        QTest::newRow("particles before one last word")
                << QStringList {"Johannes", "van der Waals"} << "van der Waals, Johannes";
        QTest::newRow("two capitalised words braced")
                << QStringList {QString::fromUtf8("In\xc3\xa9s"),
                                QString::fromUtf8("P\xc3\xa9rez Ortega")}
                << QString::fromUtf8("{P\xc3\xa9rez Ortega}, In\xc3\xa9s");
        // Bare, the small first letter would make this word look like a particle.
        QTest::newRow("lower-case surname kept in braces")
                << QStringList {"Ali", "al-Hasan"} << "{al-Hasan}, Ali";
        // BibTeX separates the names of a list with the word "and", so a surname that contains it
        // would otherwise fall apart into two people.
        QTest::newRow("surname holding the word and braced")
                << QStringList {"a and b"} << "{a and b}";
        // This is the counterpart of the parse row for "Aalst, {W.M.P. van der}": the braces bring
        // it back as one given name.
        QTest::newRow("given name of several words braced")
                << QStringList {"W.M.P. van der", "Aalst"} << "Aalst, {W.M.P. van der}";
        // Unlike the single "van" above, a given name of several words is not moved to the
        // surname, even in small letters.
        QTest::newRow("small given name of several words stays a given name")
                << QStringList {"Ann", "de la", "Cruz"} << "Cruz, Ann {de la}";
        // Parts as the writer hands them over, no-break spaces as ties.
        QTest::newRow("surname holding ties braced")
                << QStringList {"Scholia~in~Oppianum"} << "{Scholia~in~Oppianum}";
        // BibTeX reads a bare tilde as a blank, so "Ann~Marie" counts as two words and needs
        // braces like any other group.
        QTest::newRow("given name holding a tie braced")
                << QStringList {"Ann~Marie", "Lee"} << "Lee, {Ann~Marie}";
        QTest::newRow("small given name holding a tie stays a given name")
                << QStringList {"Bo", "de~la", "Ek"} << "Ek, Bo {de~la}";
        // A tilde after a backslash is an accent on the next letter, so the surname is still one
        // word and stays bare.
        QTest::newRow("tilde accent is no tie")
                << QStringList {"Ann", "Mu\\~noz"} << "Mu\\~noz, Ann";
        // The given name has a closing brace without its partner; the one opening brace put in
        // front makes the pair complete.
        QTest::newRow("given name braces balanced")
                << QStringList {"Jo}n", "Smith"} << "Smith, {Jo}n";
        // BibTeX's readers take a suffix apart only after its own comma.
        QTest::newRow("suffix after the surname")
                << QStringList {"Martin", "Luther", "King Jr."} << "King, Jr., Martin Luther";
        // Surname, suffix and given names form the three-part shape. The particle stays with the
        // surname in the first part.
        QTest::newRow("suffix after a surname with a particle")
                << QStringList {"Ura", "Ru", "von Juan Sr"} << "von Juan, Sr, Ura Ru";
        // The braces go round the two-word surname alone, since a suffix inside them would not be
        // recognised.
        QTest::newRow("suffix after a braced surname")
                << QStringList {"Ann", "Mary Smith III"} << "{Mary Smith}, III, Ann";
        // Written as "Smith, Jr." with no given name to follow, the suffix would read back as the
        // given name.
        QTest::newRow("suffix of a name without given names stays in braces")
                << QStringList {"Smith Jr."} << "{Smith Jr.}";
        // The surname brings a comma of its own, which the braces keep from splitting the name.
        QTest::newRow("suffix after a comma stays in braces")
                << QStringList {"John", "Smith, Jr."} << "{Smith, Jr.}, John";
        // With no surname no comma is written, and just the blank before the given name remains.
        QTest::newRow("empty surname") << QStringList {"John", ""} << " John";
        QTest::newRow("empty") << QStringList() << "";
    }

    void formatBibtexName()
    {
        QFETCH(QStringList, name);
        QFETCH(QString, expected);
        QCOMPARE(NameParser::formatBibtexName(name), expected);
    }

    void bibtexRoundTrip()
    {
        // Parsing removes these braces, so the writer has to see from the two capitalised words
        // that they are needed again.
        const QString text = QString::fromUtf8("{P\xc3\xa9rez Ortega}, In\xc3\xa9s");
        const QStringList name = NameParser::parseName(text, NameParser::BibtexInput);
        QCOMPARE(NameParser::formatName(name, NameParser::BibtexOutput), text);
    }

    void nameLists()
    {
        // The doubled semicolon encloses an empty entry, which is skipped: four pieces give three
        // names.
        const QList<QStringList> names
                = NameParser::parseNameList(QStringLiteral("Smith, John;;Holt, Ida R.;Doe, Jane"),
                                            NameParser::CommaSeparatedInput, QLatin1Char(';'));
        QCOMPARE(names.size(), 3);
        QCOMPARE(names.at(1), (QStringList {"Ida", "R.", "Holt"}));

        QString out;
        // The last argument limits how many names are written. Two of three fit, so " et al."
        // stands for the third.
        NameParser::formatNameList(&out, names, NameParser::InitialsLastOutput,
                                   QStringLiteral(", "), 2);
        QCOMPARE(out, QStringLiteral("J Smith, IR Holt et al."));

        out.clear();
        // A limit equal to the number of names leaves none out, so nothing is added at the end.
        NameParser::formatNameList(&out, names, NameParser::LastFirstOutput, QStringLiteral("; "),
                                   3);
        QCOMPARE(out, QStringLiteral("Smith, John; Holt, Ida R.; Doe, Jane"));

        out.clear();
        // With a limit of zero only the ending is written, including its leading blank.
        NameParser::formatNameList(&out, names, NameParser::LastFirstOutput, QStringLiteral("; "),
                                   0);
        QCOMPARE(out, QStringLiteral(" et al."));

        out.clear();
        // The ending depends on names having been left out, so an empty list gives empty text even
        // at a limit of zero.
        NameParser::formatNameList(&out, QList<QStringList>(), NameParser::LastFirstOutput,
                                   QStringLiteral("; "), 0);
        QVERIFY(out.isEmpty());
    }

    void helpers()
    {
        // "Berg" and "2nd" are the two: a word that starts with a digit counts as well, and only
        // the words in small letters do not.
        QCOMPARE(NameParser::countUpperCaseWords(QStringLiteral("van der Berg 2nd")), 2);
        // "J.R." gives two elements that keep their stops, ".." leaves nothing behind, and "ABC"
        // becomes three letters. "ABCD" and "x" pass through whole.
        QCOMPARE(NameParser::splitInitials(QStringList {"J.R.", "..", "ABC", "ABCD", "x"}, 0, 3),
                 (QStringList {"J.", "R.", "A", "B", "C", "ABCD", "x"}));
        const NameParser::NameParts parts
                = NameParser::extractNameParts(QStringLiteral("{de la} Cruz, Juan"));
        QCOMPARE(parts.parts, (QStringList {"de la", "Cruz", "Juan"}));
        // Each part has the character that ended it. Nothing follows the last part, so its own
        // final letter, the "n" of "Juan", fills the place and both lists stay equally long.
        QCOMPARE(parts.terminators,
                 (QVector<QChar> {QLatin1Char(' '), QLatin1Char(','), QLatin1Char('n')}));
        // The range includes its start and excludes its end: 1 to 3 joins "Cruz" and "Juan", and 2
        // to 2 is empty.
        QCOMPARE(NameParser::namePartsJoin(parts.parts, 1, 3), QStringLiteral("Cruz Juan"));
        QVERIFY(NameParser::namePartsJoin(parts.parts, 2, 2).isEmpty());
    }
};

CORVANTA_TEST_CLASS(NameParserTest)
#include "tst_NameParser.moc"
