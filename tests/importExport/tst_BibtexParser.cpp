/*
 * Feeds short BibTeX texts to the parser and compares what comes out with literal values. Texts go
 * through readBibtexEntries(), which gives a list of entries, or to a BibtexParser over a buffer
 * where only hasNext() matters. The accessors of an entry, such as authors(), month() and pages(),
 * are mostly tested on entries filled by hand, so that a fault there is told apart from one in
 * reading. Functions ending in _data fill a table, and Qt Test runs the slot of the same name once
 * for each row. The default locale is the one global state changed here, and it is put back.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "importExport/BibtexParser.h"
#include "importExport/BibtexReading.h"

#include <QLocale>
#include <QtTest>

// Qt Test runs the private slots as tests, so the two helpers above them stay outside that
// section. A slot ending in _data is called for its rows and is not a test itself.
class BibtexParserTest : public QObject
{
    Q_OBJECT

    static QString str(const char *utf8) { return QString::fromUtf8(utf8); }

    // Fills an entry without the parser, so values arrive exactly as written, with no white space
    // or brace handling. Names are taken as Latin-1 and values as UTF-8. The fields container
    // holds several values under one name, so a name listed twice would add a second value and not
    // replace the first.
    static BibtexParser::Entry entryWith(const QList<QPair<const char *, const char *>> &fields)
    {
        BibtexParser::Entry entry;
        for (const auto &field : fields)
            entry.fields.insert(QLatin1String(field.first), str(field.second));
        return entry;
    }

private slots:
    // Each text holds exactly one entry to report, whatever else surrounds it, and the row names
    // the one field to look at.
    void readsEntries_data()
    {
        QTest::addColumn<QByteArray>("bibtex");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");

        // The type and the field name are expected in small letters, @Article as "article" and
        // Title as "title", while the key keeps its case.
        QTest::newRow("braces") << QByteArray("@Article{Key1, Title = {A}}") << "article"
                                << "Key1"
                                << "title"
                                << "A";
        QTest::newRow("parentheses") << QByteArray("@Article(Key1, Title = {A})") << "article"
                                     << "Key1"
                                     << "title"
                                     << "A";
        // The closing sign need not match the opening one.
        QTest::newRow("brace closed by a parenthesis")
                << QByteArray("@Article{Key1, Title = {A})") << "article"
                << "Key1"
                << "title"
                << "A";
        QTest::newRow("text around entries is ignored")
                << QByteArray("Header text\n\n@Book{B2,\n  title = \"T\"\n}\ntrailing words")
                << "book"
                << "B2"
                << "title"
                << "T";
        // The blanks inside { and } must live until the parts are joined: "Jo" + " and " + "Al"
        // gives "Jo and Al", where trimming each part first would give "JoandAl".
        QTest::newRow("macro and concatenation")
                << QByteArray("@string{me = {Jo}}\n@article{K, author = me # { and } # {Al}}")
                << "article"
                << "K"
                << "author"
                << "Jo and Al";
        QTest::newRow("macro name in another case")
                << QByteArray("@string{me = {Jo}}\n@article{K, author = Me}") << "article"
                << "K"
                << "author"
                << "Jo";
        // A bare word is a macro, and this one has no @string in the text, so the parser must know
        // the months itself.
        QTest::newRow("predefined month") << QByteArray("@misc{K, month = jan}") << "misc"
                                          << "K"
                                          << "month"
                                          << "January";
        // Only the outer pair delimits the value. The pair around "Deep" covers a part of it and
        // stays.
        QTest::newRow("inner braces kept")
                << QByteArray("@misc{K, title = {{Deep} Learning}}") << "misc"
                << "K"
                << "title"
                << "{Deep} Learning";
        // Here the second pair encloses the whole value, so it goes as well.
        QTest::newRow("double braces stripped")
                << QByteArray("@misc{K, title = {{Deep Learning}}}") << "misc"
                << "K"
                << "title"
                << "Deep Learning";
        // The value begins with { and ends with }, but these two do not belong together. Looking
        // at the ends alone would leave "Smith} and {Jones".
        QTest::newRow("two braced parts keep their braces")
                << QByteArray("@misc{K, title = {{Smith} and {Jones}}}") << "misc"
                << "K"
                << "title"
                << "{Smith} and {Jones}";
        // Unlike a title, an author keeps the pair around the whole value, because without it
        // "Barnes and Noble" would be split into two names at the "and".
        QTest::newRow("braced corporate author")
                << QByteArray("@misc{K, author = {{Barnes and Noble}}}") << "misc"
                << "K"
                << "author"
                << "{Barnes and Noble}";
        // A note keeps its line breaks, blank line included. Runs of blanks shrink to one and the
        // indent of a line goes.
        QTest::newRow("note keeps a blank line")
                << QByteArray("@misc{K, note = {First  line\n\n    second line}}") << "misc"
                << "K"
                << "note"
                << "First line\n\nsecond line";
        // The same text in a title: line breaks count as white space too, and each run becomes one
        // blank.
        QTest::newRow("title becomes one line")
                << QByteArray("@misc{K, title = {First  line\n\n    second line}}") << "misc"
                << "K"
                << "title"
                << "First line second line";
        // With CRLF the blank line must neither vanish nor double, and no carriage return may be
        // left in the value.
        QTest::newRow("note with CRLF")
                << QByteArray("@misc{K,\r\n note = {First  line\r\n\r\n    second line}\r\n}")
                << "misc"
                << "K"
                << "note"
                << "First line\n\nsecond line";
        QTest::newRow("title with CRLF")
                << QByteArray("@misc{K,\r\n title = {First  line\r\n\r\n    second line}\r\n}")
                << "misc"
                << "K"
                << "title"
                << "First line second line";
        // The blank after \ss only ends the command and is swallowed, so "Stra\ss e" is one word.
        // The accent command \'e becomes a single letter.
        QTest::newRow("LaTeX decoded")
                << QByteArray("@misc{K, title = {Caf\\'e Stra\\ss e}}") << "misc"
                << "K"
                << "title" << str("Café Straße");
        // A quote after a backslash does not close the value, and the backslash stays in the text
        // that is read.
        QTest::newRow("escaped quote inside quotes")
                << QByteArray("@misc{K, title = \"say \\\"hi\\\" now\"}") << "misc"
                << "K"
                << "title"
                << "say \\\"hi\\\" now";
        QTest::newRow("number") << QByteArray("@misc{K, year = 2010}") << "misc"
                                << "K"
                                << "year"
                                << "2010";
        QTest::newRow("UTF-8 name and key") << QByteArray("@misc{Müller2010, title = {Ü}}")
                                            << "misc" << str("Müller2010") << "title" << str("Ü");
        // The @ inside the comment must not open an entry, and neither the comment nor the
        // preamble may be handed out as one.
        QTest::newRow("comment and preamble skipped")
                << QByteArray("@comment{ignored @ nothing}\n@preamble{\"\\newcommand\"}\n"
                              "@misc{K, title = {T}}")
                << "misc"
                << "K"
                << "title"
                << "T";
    }

    // The size is checked first because first() needs a list that is not empty, and a failing
    // QCOMPARE leaves the function. A missing field reads as an empty string, which no row
    // expects, so it fails as well.
    void readsEntries()
    {
        QFETCH(QByteArray, bibtex);
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, field);
        QFETCH(QString, value);
        const QList<BibtexParser::Entry> entries = readBibtexEntries(bibtex);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().type, type);
        QCOMPARE(entries.first().key, key);
        QCOMPARE(entries.first().fields.value(field), value);
    }

    // An unknown macro costs neither the entry nor the fields after it: month is there with an
    // empty value and title is still read.
    void undefinedMacroIsLogged()
    {
        LogCapture log;
        const QList<BibtexParser::Entry> entries
                = readBibtexEntries("@misc{K, month = foo, title = {T}}");
        QCOMPARE(entries.size(), 1);
        // value() also gives an empty string for a field that is absent, so only contains() shows
        // that the field was kept.
        QVERIFY(entries.first().fields.contains(QStringLiteral("month")));
        QCOMPARE(entries.first().fields.value(QStringLiteral("month")), QString());
        QCOMPARE(entries.first().fields.value(QStringLiteral("title")), QStringLiteral("T"));
        QVERIFY2(log.text().contains(QStringLiteral("String entry foo has not been defined")),
                 qPrintable(log.text()));
    }

    // Keywords add up when the field is repeated, while a title is kept once.
    void repeatedFields()
    {
        const QList<BibtexParser::Entry> entries = readBibtexEntries(
                "@misc{K, keywords = {one}, title = {First}, keywords = {two}, title = {Last}}");
        QCOMPARE(entries.size(), 1);
        QStringList keywords = entries.first().fields.values(QStringLiteral("keywords"));
        // The order in which a container with several values per name returns them is not the
        // point here, so it is evened out before comparing.
        keywords.sort();
        QCOMPARE(keywords, QStringList({QStringLiteral("one"), QStringLiteral("two")}));
        // The first, as BibTeX takes it; the import names the other.
        QCOMPARE(entries.first().fields.values(QStringLiteral("title")),
                 QStringList({QStringLiteral("First")}));
    }

    // After the last comma the parser finds the closing brace where a name should be. It logs
    // that, stores no field without a name (the size stays 2), and still takes the brace as the
    // end of the entry, so no missing brace is reported.
    void trailingCommaIsLogged()
    {
        LogCapture log;
        const QList<BibtexParser::Entry> entries
                = readBibtexEntries("@misc{K, title = {T}, year = 2001,\n}");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().fields.size(), 2);
        QCOMPARE(entries.first().fields.value(QStringLiteral("year")), QStringLiteral("2001"));
        QVERIFY(log.text().contains(QStringLiteral("Empty field name")));
        QVERIFY(!log.text().contains(QStringLiteral("Expected right brace")));
    }

    // The names column is the full list in order, so a lost, extra or swapped name fails.
    void splitsNames_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("names");
        // The separating word counts in small and in capital letters.
        QTest::newRow("three, mixed case") << "Smith, J. and Doe, A. AND Roe, B."
                                           << QStringList({"Smith, J.", "Doe, A.", "Roe, B."});
        // "Anderson" starts with the letters of the separator, which counts only as a word of its
        // own.
        QTest::newRow("and inside a name") << "Anderson, K." << QStringList({"Anderson, K."});
        // A separator with nothing after it must not yield an empty last name.
        QTest::newRow("and at the end") << "Smith and" << QStringList({"Smith"});
        QTest::newRow("braced corporate author")
                << "{Barnes and Noble}" << QStringList({"{Barnes and Noble}"});
        QTest::newRow("braced name then another") << "{Barnes and Noble} and Doe, A."
                                                  << QStringList({"{Barnes and Noble}", "Doe, A."});
        // Each "and" inside the braces is skipped without rescanning the
        // value from its start.
        const QString longCorporate = QLatin1Char('{')
                + QString(QStringLiteral("a and ")).repeated(50000) + QLatin1Char('}');
        // The value has 50000 * 6 + 2 = 300002 characters. Going back to the start at each "and"
        // would cost about 150000 steps on average, or 7.5 billion in all, against one pass over
        // the text.
        QTest::newRow("long braced value") << longCorporate << QStringList({longCorporate});
    }

    // The value goes straight into the fields, so the braces seen by authors() are exactly those
    // of the row.
    void splitsNames()
    {
        QFETCH(QString, value);
        QFETCH(QStringList, names);
        BibtexParser::Entry entry;
        entry.fields.insert(QStringLiteral("author"), value);
        QCOMPARE(entry.authors(), names);
    }

    // Joins the two halves tested apart above: reading has to leave the inner braces in place, and
    // authors() has to respect them. If either one fails, two names come out.
    void corporateAuthorReadFromFileIsOneName()
    {
        const QList<BibtexParser::Entry> entries
                = readBibtexEntries("@misc{K, author = {{Barnes and Noble}}}");
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().authors(), QStringList({QStringLiteral("{Barnes and Noble}")}));
    }

    // In the expected columns 0 means that no year or no month could be read.
    void yearAndMonth_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("expectedYear");
        QTest::addColumn<int>("expectedMonth");
        QTest::newRow("plain") << "2010"
                               << "January" << 2010 << 1;
        QTest::newRow("in press") << "in press"
                                  << "Jan" << 0 << 1;
        // The digits at the start make the year, "2010a" giving 2010, and the month is found
        // although a year follows it.
        QTest::newRow("letter after the year") << "2010a"
                                               << "June 2010" << 2010 << 6;
        // The first year of a range counts. "ju" fits both June and July, and the earlier month,
        // 6, is taken.
        QTest::newRow("range of years, prefix of two months") << "2009-2010"
                                                              << "ju" << 2009 << 6;
        // "Jan" is read as 1 above, but with a full stop it matches no month name and gives 0.
        QTest::newRow("full stop") << ""
                                   << "Jan." << 0 << 0;
        QTest::newRow("number") << "1999"
                                << "3" << 1999 << 3;
        // A number above 12 gives no month; it is not cut down to 12.
        QTest::newRow("month out of range") << "1999"
                                            << "13" << 1999 << 0;
        // Two digits are taken as they stand, with no century added.
        QTest::newRow("two-digit year") << "99"
                                        << "" << 99 << 0;
    }

    void yearAndMonth()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(int, expectedYear);
        QFETCH(int, expectedMonth);
        // A QLocale made without arguments is a copy of the current default. It is kept so that
        // the tests after this one find the default unchanged, while the month names here do not
        // depend on the machine.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        BibtexParser::Entry entry;
        entry.fields.insert(QStringLiteral("year"), year);
        entry.fields.insert(QStringLiteral("month"), month);
        // All results are read before the first check, since a failing QCOMPARE returns at once
        // and would skip restoring the locale.
        const int readYear = entry.year();
        const int readMonth = entry.month();
        const QDateTime date = entry.dateTime();
        QLocale::setDefault(previous);
        QCOMPARE(readYear, expectedYear);
        QCOMPARE(readMonth, expectedMonth);
        // A date needs both parts: 1999 with month 13 has a year but no valid date. With both
        // known the day is the first, so 2010 and "June 2010" give 1 June 2010.
        QCOMPARE(date.isValid(), expectedYear != 0 && expectedMonth != 0);
        if (date.isValid())
            QCOMPARE(date.date(), QDate(expectedYear, expectedMonth, 1));
    }

    // The joined text takes annote, note and comment in this order, with a line break only between
    // parts that have text.
    void noteAndPages_data()
    {
        QTest::addColumn<QString>("annote");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("joined");
        QTest::newRow("note and comment") << ""
                                          << "a"
                                          << "b"
                                          << "a\nb";
        QTest::newRow("all three") << "x"
                                   << "a"
                                   << "b"
                                   << "x\na\nb";
        QTest::newRow("only comment") << ""
                                      << ""
                                      << "b"
                                      << "b";
        QTest::newRow("none") << ""
                              << ""
                              << ""
                              << "";
    }

    void noteAndPages()
    {
        QFETCH(QString, annote);
        QFETCH(QString, note);
        QFETCH(QString, comment);
        QFETCH(QString, joined);
        // All three fields are inserted even when the row leaves them empty, so an empty field
        // must add no line break either.
        BibtexParser::Entry entry;
        entry.fields.insert(QStringLiteral("annote"), annote);
        entry.fields.insert(QStringLiteral("note"), note);
        entry.fields.insert(QStringLiteral("comment"), comment);
        QCOMPARE(entry.note(), joined);
    }

    void pages_data()
    {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("expected");
        // Both ends have two digits, so 45-12 is simply turned round.
        QTest::newRow("reversed") << "45-12"
                                  << "12-45";
        // An end with fewer digits than the start borrows the leading ones: 45 after 123 means
        // 145. Turning the range round would give 45-123 instead.
        QTest::newRow("abbreviated end") << "123-45"
                                         << "123-145";
        // Ranges are ordered by number, 3 before 10, where an order by text would put "10" first.
        // The blank after the comma goes.
        QTest::newRow("ranges sorted") << "10-12, 3"
                                       << "3,10-12";
        // Text that does not parse as page numbers comes back unchanged.
        QTest::newRow("not numbers") << "pp. 5-7"
                                     << "pp. 5-7";
        // An empty input here means that the field is not inserted at all.
        QTest::newRow("missing") << "" << QString();
    }

    void pages()
    {
        QFETCH(QString, pages);
        QFETCH(QString, expected);
        BibtexParser::Entry entry;
        if (!pages.isEmpty())
            entry.fields.insert(QStringLiteral("pages"), pages);
        QCOMPARE(entry.pages(), expected);
        // QCOMPARE takes a null and an empty string as equal, so a missing field giving null needs
        // this check of its own.
        QCOMPARE(entry.pages().isNull(), expected.isNull());
    }

    // The receiving entry wins: its own title stays, and only names it lacks are taken over from
    // the other entry.
    void importFieldsFillsOnlyWhatIsMissing()
    {
        BibtexParser::Entry entry = entryWith({{"title", "Chapter"}, {"crossref", "Book1"}});
        BibtexParser::Entry book
                = entryWith({{"title", "The Book"}, {"booktitle", "The Book"}, {"publisher", "P"}});
        // Two values under one name, to see what a repeated field of the other entry brings along.
        // Only the one inserted last is expected.
        book.fields.insert(QStringLiteral("keywords"), QStringLiteral("first"));
        book.fields.insert(QStringLiteral("keywords"), QStringLiteral("last"));
        entry.importFields(book);
        QCOMPARE(entry.fields.value(QStringLiteral("title")), QStringLiteral("Chapter"));
        // value() shows one of several values, so the count proves that no second title was added
        // beside the first.
        QCOMPARE(entry.fields.values(QStringLiteral("title")).size(), 1);
        QCOMPARE(entry.fields.value(QStringLiteral("booktitle")), QStringLiteral("The Book"));
        QCOMPARE(entry.fields.value(QStringLiteral("publisher")), QStringLiteral("P"));
        QCOMPARE(entry.fields.value(QStringLiteral("crossref")), QStringLiteral("Book1"));
        QCOMPARE(entry.fields.values(QStringLiteral("keywords")),
                 QStringList({QStringLiteral("last")}));
    }

    // The text stops inside the second entry, right after a number. The missing brace is logged,
    // yet the entry is handed out with the fields read so far, the number at the very end
    // included.
    void truncatedLastEntryIsHandedOut()
    {
        LogCapture log;
        const QList<BibtexParser::Entry> entries = readBibtexEntries(
                "@article{A, title = {One}}\n@article{B, title = {Two}, year = 2010");
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).key, QStringLiteral("A"));
        QCOMPARE(entries.at(1).key, QStringLiteral("B"));
        QCOMPARE(entries.at(1).fields.value(QStringLiteral("title")), QStringLiteral("Two"));
        QCOMPARE(entries.at(1).year(), 2010);
        QVERIFY(log.text().contains(QStringLiteral("Expected right brace")));
    }

    // Without its closing sign a value runs to the end of the text and swallows what looks like
    // the next entry. In the brace row the depth is 1 after "inner", climbs to 3 at "y" and is
    // back at 1 when the text ends, so it never closes.
    void unterminatedValuesReadToTheEnd_data()
    {
        QTest::addColumn<QByteArray>("bibtex");
        QTest::addColumn<QString>("title");
        QTest::newRow("brace") << QByteArray("@misc{A, title = {Open {inner} text\n@misc{B, x={y}}")
                               << "Open {inner} text @misc{B, x={y}}";
        QTest::newRow("quote") << QByteArray("@misc{A, title = \"Open {text\n@misc{B, x={y}}")
                               << "Open {text @misc{B, x={y}}";
    }

    void unterminatedValuesReadToTheEnd()
    {
        QFETCH(QByteArray, bibtex);
        QFETCH(QString, title);
        const QList<BibtexParser::Entry> entries = readBibtexEntries(bibtex);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().key, QStringLiteral("A"));
        QCOMPARE(entries.first().fields.value(QStringLiteral("title")), title);
    }

    // Taking the @ in the first line for the start of an entry would make the parser search on for
    // an opening brace and use up the one of entry A. Both titles are therefore checked.
    void atSignInHeaderOpensNoEntry()
    {
        const QList<BibtexParser::Entry> entries
                = readBibtexEntries("% Written by jo@example.org\n"
                                    "@article{A, title = {First}}\n"
                                    "@article{B, title = {Second}}\n");
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).fields.value(QStringLiteral("title")), QStringLiteral("First"));
        QCOMPARE(entries.at(1).fields.value(QStringLiteral("title")), QStringLiteral("Second"));
    }

    void crlfReadsLikeLf()
    {
        // Puts line breaks where they could matter: between entries, inside a title, as a blank
        // line in a note, around a macro and before the "and" of an author list.
        const QByteArray lf = "@string{pub = {Press}}\n"
                              "@book{K1,\n  title = {A long\n   title},\n"
                              "  note = {line one\n\n  line two},\n  publisher = pub # { Ltd}\n}\n"
                              "@misc{K2, author = {Doe, J.\n and Roe, B.}}\n";
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        const QList<BibtexParser::Entry> expected = readBibtexEntries(lf);
        const QList<BibtexParser::Entry> read = readBibtexEntries(crlf);
        QCOMPARE(read.size(), 2);
        QVERIFY(sameBibtexEntries(read, expected));
        // Comparing the two results alone would pass if both were wrong in the same way, so two
        // values are also checked against literals.
        QCOMPARE(read.at(0).fields.value(QStringLiteral("note")),
                 QStringLiteral("line one\n\nline two"));
        QCOMPARE(read.at(1).authors().size(), 2);
    }

    void nothingToRead_data()
    {
        QTest::addColumn<QByteArray>("bibtex");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("white space") << QByteArray(" \n\r\n\t");
        QTest::newRow("comments") << QByteArray("% a comment\nSome words\n@comment{x}\n");
        QTest::newRow("strings and preamble") << QByteArray("@string{a = {b}}\n@preamble{\"p\"}\n");
        QTest::newRow("stray at sign at the end") << QByteArray("see @");
    }

    // hasNext() has to look past comments, macros and stray signs. Answering from the bytes that
    // are left would promise an entry that never comes.
    void nothingToRead()
    {
        QFETCH(QByteArray, bibtex);
        // The buffer reads from the byte array itself and the parser from the buffer, so they are
        // declared in this order and destroyed in reverse.
        QBuffer buffer(&bibtex);
        buffer.open(QIODevice::ReadOnly);
        BibtexParser parser(&buffer);
        QVERIFY(!parser.hasNext());
    }

    // Inputs of extreme depth or length. The column counts the entries that must come back with at
    // least one field.
    void hostileInputIsBounded_data()
    {
        QTest::addColumn<QByteArray>("bibtex");
        QTest::addColumn<int>("entries");
        // None of the 200000 braces is closed. One nested call for each of them could use up the
        // stack.
        QTest::newRow("deep braces") << "@misc{K, title = " + QByteArray(200000, '{') << 1;
        // Each # grows into "# {b} ", which makes 100001 parts to join into one value.
        QTest::newRow("long concatenation")
                << "@misc{K, title = {a}" + QByteArray(100000, '#').replace("#", "# {b} ") + "}"
                << 1;
        QTest::newRow("many at signs") << QByteArray(200000, '@') << 0;
        // 100000 accent commands, each applied to the next, with a single letter at the end.
        QTest::newRow("deep accents")
                << "@misc{K, title = {" + QByteArray(100000, '\\').replace("\\", "\\'") + "e}}"
                << 1;
    }

    // Sets no time limit of its own: a crash or a run without end is what would show. Entries
    // without fields are not counted, so the row of at signs demands no field, not an empty list.
    void hostileInputIsBounded()
    {
        QFETCH(QByteArray, bibtex);
        QFETCH(int, entries);
        LogCapture log;
        int withFields = 0;
        for (const BibtexParser::Entry &entry : readBibtexEntries(bibtex))
            withFields += entry.fields.isEmpty() ? 0 : 1;
        QCOMPARE(withFields, entries);
    }
};

CORVANTA_TEST_CLASS(BibtexParserTest)

#include "tst_BibtexParser.moc"
