/*
 * Builds documents inside a test library, has the BibTeX export plug-in write them into memory and
 * compares the text with what each case expects. A case describes its document as a map of short
 * names; libraryDocument turns the map into a stored document, exported turns documents into text,
 * and bibtexWrittenEntries takes that text apart into entry type, key and fields. Settings and
 * folders belong to the library in m_library, which init builds anew for every test function and
 * data row, so a change made in one can't reach the next. A test has to make such changes before
 * it calls exported.
 */
#include "common/TestRegistry.h"
#include "data/DocumentFile.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "importExport/BibtexExportPlugin.h"
#include "importExport/BibtexWritten.h"
#include "importExport/ImportJob.h"
#include "importExport/OpenTestLibrary.h"
#include "shared/settings/Settings.h"

#include <QBuffer>
#include <QMetaEnum>
#include <QtTest>

// Documents of a real library store written by the BibTeX export plug-in,
// its output read back by its layout.
class BibtexExportPluginTest : public QObject
{
    Q_OBJECT

    QScopedPointer<OpenTestLibrary> m_library;

    // Applies "Field" names (without the suffix) and the special keys type,
    // importer, sourceType, keywords and tags.
    Document::Pointer libraryDocument(const QVariantMap &values)
    {
        // The map is sorted by key, so fields are set in that order and not as a row lists them:
        // capitals come before small letters, which puts Month before Year and both before
        // importer and type.
        Document::Pointer document = Document::create();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key() == QLatin1String("type")) {
                document->setType(
                        DocumentEnums::Type(QMetaEnum::fromType<DocumentEnums::Type>().keyToValue(
                                it.value().toString().toLatin1().constData())));
            } else if (it.key() == QLatin1String("importer")) {
                // The key alone marks the document as a BibTeX import; the value beside it is not
                // looked at.
                document->setFieldValue(DocumentEnums::ImporterField,
                                        QVariant::fromValue(DocumentEnums::BibTeXImporter));
            } else if (it.key() == QLatin1String("keywords")) {
                document->setKeywords(it.value().toStringList());
            } else if (it.key() == QLatin1String("tags")) {
                document->setTags(it.value().toStringList());
            } else {
                // Year becomes YearField here. SourceType, written with a capital S in the rows,
                // takes this branch too and is set as SourceTypeField.
                const int field = QMetaEnum::fromType<DocumentEnums::Field>().keyToValue(
                        (it.key() + QLatin1String("Field")).toLatin1().constData());
                // keyToValue gives -1 for a name it doesn't know. qFatal then ends the whole run,
                // so a mistyped name can't pass as a document that merely lacks the field.
                if (field < 0)
                    qFatal("no field %s", qPrintable(it.key()));
                document->setFieldValue(DocumentEnums::Field(field), it.value());
            }
        }
        m_library->add(document);
        return document;
    }

    // Lays more over values: insert replaces the value of a key both maps hold, so a row based on
    // bibtexImported can turn its JournalArticle into a WebPage. The first map is taken by value,
    // which leaves the shared base unchanged for later rows.
    static QVariantMap with(QVariantMap values, const QVariantMap &more)
    {
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            values.insert(it.key(), it.value());
        return values;
    }

    // The library's settings and folders are not among the arguments; a test changes those on
    // m_library. Without a job argument the plug-in gets a null job and has to write all the same.
    // A plug-in object made for each call keeps the header of one export out of the next.
    static QString exported(const QList<Document::Pointer> &documents,
                            const QHash<QString, QString> &abbreviations = {},
                            WorkerJob::Pointer job = {}, const QString &header = {})
    {
        QByteArray bytes;
        // QBuffer writes straight into bytes, so the text is complete there once exportDocuments
        // returns, without closing the buffer. Declared first, bytes also outlives the buffer that
        // points to it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BibtexExportPlugin plugin;
        plugin.setHeader(header);
        plugin.exportDocuments(job, &buffer, documents, abbreviations);
        return QString::fromUtf8(bytes);
    }

private slots:
    // Qt Test calls this before each test function and, where there is a data function, before
    // each row. The new library is built before reset drops an old one, so it takes the emptying
    // in cleanup to keep two from existing at once.
    void init() { m_library.reset(new OpenTestLibrary); }

    void cleanup() { m_library.reset(); }

    void registration()
    {
        BibtexExportPlugin plugin;
        QCOMPARE(plugin.formatName(), QStringLiteral("bibtex"));
        QCOMPARE(plugin.title(), QStringLiteral("BibTeX"));
        QCOMPARE(plugin.nameFilter(), QStringLiteral("BibTeX (*.bib)"));
        QVERIFY(plugin.urlPattern().exactMatch(QStringLiteral("Refs.BIB")));
        QVERIFY(plugin.requiresCitationKeys());
    }

    // The expected fields are a selection: whatever else the plug-in writes is not looked at. Rows
    // that give no type expect misc.
    void rules_data()
    {
        QTest::addColumn<QVariantMap>("document");
        QTest::addColumn<QString>("entryType");
        // Each BibTeX field with its value; an empty value: not written.
        QTest::addColumn<QVariantMap>("fields");

        // Base for the rows about stored entry types. SourceType decides the entry type when the
        // document came from the BibTeX importer; without that mark the document type decides, so
        // a Book with the source type inproceedings still goes out as book.
        const QVariantMap bibtexImported {{"importer", true}, {"type", "JournalArticle"}};
        QTest::newRow("source type kept") << with(bibtexImported, {{"SourceType", "inproceedings"}})
                                          << "inproceedings" << QVariantMap();
        QTest::newRow("empty source type") << bibtexImported << "article" << QVariantMap();
        QTest::newRow("source type of another importer")
                << QVariantMap({{"type", "Book"}, {"SourceType", "inproceedings"}}) << "book"
                << QVariantMap();
        QTest::newRow("article writes journal")
                << QVariantMap({{"type", "JournalArticle"}, {"Publication", "J. Phys."}})
                << "article" << QVariantMap({{"journal", "J. Phys."}, {"booktitle", ""}});
        // The stored spelling goes out unchanged, and the choice of field name depends on its
        // case: article takes journal, Article takes booktitle.
        QTest::newRow("Article writes booktitle")
                << with(bibtexImported, {{"SourceType", "Article"}, {"Publication", "J. Phys."}})
                << "Article" << QVariantMap({{"journal", ""}, {"booktitle", "J. Phys."}});
        // Year 0 stands for no year and months run from 1 to 12, so neither value may leave a
        // field behind.
        QTest::newRow("year 0, month 13") << QVariantMap({{"Year", 0}, {"Month", 13}}) << "misc"
                                          << QVariantMap({{"year", ""}, {"month", ""}});
        QTest::newRow("year, month 3") << QVariantMap({{"Year", 2011}, {"Month", 3}}) << "misc"
                                       << QVariantMap({{"year", "2011"}, {"month", "mar"}});
        // The id is split at its slash: hep-th/9901001 gives the class hep-th and the eprint
        // 9901001, while arxivId keeps it whole. With no slash, as in the next row, eprint repeats
        // the whole id and the class is left out.
        QTest::newRow("arXiv id with class")
                << QVariantMap({{"ArxivId", "hep-th/9901001"}}) << "misc"
                << QVariantMap({{"archivePrefix", "arXiv"},
                                {"arxivId", "hep-th/9901001"},
                                {"primaryClass", "hep-th"},
                                {"eprint", "9901001"}});
        QTest::newRow("arXiv id without class")
                << QVariantMap({{"ArxivId", "1501.00001"}}) << "misc"
                << QVariantMap({{"archivePrefix", "arXiv"},
                                {"arxivId", "1501.00001"},
                                {"primaryClass", ""},
                                {"eprint", "1501.00001"}});
        // keywords merges both lists: alpha is in both and goes out once, while Beta and beta
        // differ by case and both stay. The result is sorted with capitals first. The tags go out
        // again in a field of their own, also sorted.
        QTest::newRow("keywords and tags")
                << QVariantMap({{"keywords", QStringList {"alpha", "Beta"}},
                                {"tags", QStringList {"beta", "alpha"}}})
                << "misc"
                << QVariantMap({{"keywords", "Beta,alpha,beta"}, {"corvanta-tags", "alpha,beta"}});
        // number has two sources. A report takes SeriesNumber first, 42 here, and falls back to
        // Issue, 7 in the next row; an article takes Issue even when a series number is present.
        QTest::newRow("report series number")
                << QVariantMap({{"type", "Report"}, {"SeriesNumber", "42"}, {"Issue", "7"}})
                << "techreport" << QVariantMap({{"number", "42"}, {"institution", ""}});
        QTest::newRow("report without series number")
                << QVariantMap({{"type", "Report"}, {"Issue", "7"}}) << "techreport"
                << QVariantMap({{"number", "7"}});
        QTest::newRow("article series number")
                << QVariantMap({{"type", "JournalArticle"}, {"SeriesNumber", "42"}, {"Issue", "7"}})
                << "article" << QVariantMap({{"number", "7"}});
        QTest::newRow("web page access date")
                << QVariantMap({{"type", "WebPage"}, {"DateAccessed", "2020-01-02"}}) << "online"
                << QVariantMap({{"urldate", "2020-01-02"}});
        QTest::newRow("patent") << QVariantMap({{"type", "Patent"}}) << "patent" << QVariantMap();
        QTest::newRow("generic access date")
                << QVariantMap({{"type", "Generic"}, {"DateAccessed", "2020-01-02"}}) << "misc"
                << QVariantMap({{"urldate", "2020-01-02"}});
        // biblatex's own entry types go out as the BibTeX types for them,
        // where one reads back as the same document type.
        QTest::newRow("biblatex online")
                << with(bibtexImported, {{"SourceType", "online"}, {"type", "WebPage"}}) << "online"
                << QVariantMap();
        QTest::newRow("biblatex www")
                << with(bibtexImported, {{"SourceType", "www"}, {"type", "WebPage"}}) << "online"
                << QVariantMap();
        QTest::newRow("biblatex patent")
                << with(bibtexImported, {{"SourceType", "patent"}, {"type", "Patent"}}) << "patent"
                << QVariantMap();
        // Without a UserType a thesis goes out as phdthesis. The text Master's thesis in the next
        // row selects mastersthesis and is still written as the type field.
        QTest::newRow("biblatex thesis")
                << with(bibtexImported,
                        {{"SourceType", "thesis"}, {"type", "Thesis"}, {"Institution", "MIT"}})
                << "phdthesis" << QVariantMap({{"school", "MIT"}});
        QTest::newRow("biblatex master's thesis") << with(
                bibtexImported,
                {{"SourceType", "thesis"}, {"type", "Thesis"}, {"UserType", "Master's thesis"}})
                                                  << "mastersthesis"
                                                  << QVariantMap({{"type", "Master's thesis"}});
        QTest::newRow("biblatex report")
                << with(bibtexImported, {{"SourceType", "report"}, {"type", "Report"}})
                << "techreport" << QVariantMap();
        // The source type matters here: a ConferenceProceedings document without one goes out as
        // inproceedings, as the row "proceedings organization" shows.
        QTest::newRow("biblatex mvproceedings")
                << with(bibtexImported,
                        {{"SourceType", "mvproceedings"}, {"type", "ConferenceProceedings"}})
                << "proceedings" << QVariantMap();
        // The access date isn't tied to online entries: this row and the two after it expect
        // urldate from article, manual and unpublished.
        QTest::newRow("article access date")
                << QVariantMap({{"type", "JournalArticle"}, {"DateAccessed", "2020-01-02"}})
                << "article" << QVariantMap({{"urldate", "2020-01-02"}});
        QTest::newRow("manual access date") << with(
                bibtexImported,
                {{"SourceType", "manual"}, {"type", "Generic"}, {"DateAccessed", "2021-05-06"}})
                                            << "manual" << QVariantMap({{"urldate", "2021-05-06"}});
        QTest::newRow("working paper access date")
                << QVariantMap({{"type", "WorkingPaper"}, {"DateAccessed", "2020-01-02"}})
                << "unpublished" << QVariantMap({{"urldate", "2020-01-02"}});
        QTest::newRow("pmid 0") << QVariantMap({{"Pmid", QVariant::fromValue<qulonglong>(0)}})
                                << "misc" << QVariantMap({{"pmid", ""}});
        QTest::newRow("pmid") << QVariantMap({{"Pmid", QVariant::fromValue<qulonglong>(12345678)}})
                              << "misc" << QVariantMap({{"pmid", "12345678"}});
        // The name Institution goes out under depends on the entry type: school for a thesis,
        // organization for inproceedings and manual, institution for techreport. The empty
        // institution checks that a thesis doesn't get both names.
        QTest::newRow("thesis school")
                << QVariantMap({{"type", "Thesis"}, {"Institution", "MIT"}}) << "phdthesis"
                << QVariantMap({{"school", "MIT"}, {"institution", ""}});
        QTest::newRow("proceedings organization")
                << QVariantMap({{"type", "ConferenceProceedings"}, {"Institution", "IEEE"}})
                << "inproceedings" << QVariantMap({{"organization", "IEEE"}});
        QTest::newRow("manual organization")
                << with(bibtexImported, {{"SourceType", "manual"}, {"Institution", "ACME"}})
                << "manual" << QVariantMap({{"organization", "ACME"}});
        QTest::newRow("report institution")
                << QVariantMap({{"type", "Report"}, {"Institution", "CERN"}}) << "techreport"
                << QVariantMap({{"institution", "CERN"}});
        // One hyphen, two hyphens and an en dash all end up as 7--9, BibTeX's spelling of a range.
        // A stored double hyphen must not be doubled again.
        QTest::newRow("pages") << QVariantMap({{"Pages", "7-9"}}) << "misc"
                               << QVariantMap({{"pages", "7--9"}});
        QTest::newRow("stored double hyphen")
                << QVariantMap({{"Pages", "7--9"}}) << "misc" << QVariantMap({{"pages", "7--9"}});
        QTest::newRow("stored en dash")
                << QVariantMap({{"Pages", "7–9"}}) << "misc" << QVariantMap({{"pages", "7--9"}});
        // Most values keep their name in small letters; City, Medium and UserType become address,
        // howpublished and type. The doi keeps its bare underscore although escaping is on, since
        // a backslash would become part of the identifier.
        QTest::newRow("plain fields") << QVariantMap({{"ShortTitle", "QD"},
                                                      {"Isbn", "978-3"},
                                                      {"Issn", "1234-5678"},
                                                      {"Chapter", "4"},
                                                      {"Volume", "12"},
                                                      {"Series", "LNCS"},
                                                      {"UserType", "Memo"},
                                                      {"City", "Oslo"},
                                                      {"Publisher", "Pub"},
                                                      {"Abstract", "Short"},
                                                      {"Doi", "10.1/x_y"},
                                                      {"Medium", "Online"},
                                                      {"Edition", "2"},
                                                      {"Language", "en"}})
                                      << "misc"
                                      << QVariantMap({{"shorttitle", "QD"},
                                                      {"isbn", "978-3"},
                                                      {"issn", "1234-5678"},
                                                      {"chapter", "4"},
                                                      {"volume", "12"},
                                                      {"series", "LNCS"},
                                                      {"type", "Memo"},
                                                      {"address", "Oslo"},
                                                      {"publisher", "Pub"},
                                                      {"abstract", "Short"},
                                                      {"doi", "10.1/x_y"},
                                                      {"howpublished", "Online"},
                                                      {"edition", "2"},
                                                      {"language", "en"}});
        // Under names of their own: biblatex's origtitle is the original of
        // a translation, the other way round.
        QTest::newRow("fields BibTeX has no name for")
                << QVariantMap({{"InternationalTitle", "A Title"},
                                {"OriginalPublication", "Annalen der Physik, 1905"},
                                {"ReprintEdition", "3"}})
                << "misc"
                << QVariantMap({{"translatedtitle", "A Title"},
                                {"originalpublication", "Annalen der Physik, 1905"},
                                {"reprintedition", "3"},
                                {"origtitle", ""},
                                {"origpublisher", ""}});
        // BibTeX counts braces to find the end of a value, so the brace left open in the
        // identifier gets a partner at its end; without it the value would run on into what
        // follows.
        QTest::newRow("doi with a brace") << QVariantMap({{"Doi", "10.1/a{b_c"}}) << "misc"
                                          << QVariantMap({{"doi", "10.1/a{b_c}"}});
        // Each person is a list with the given name first and the family name last. It is written
        // the other way round with a comma, and people are joined by the word "and".
        QTest::newRow("people") << QVariantMap(
                {{"Authors",
                  QVariant::fromValue(QList<QStringList> {{"John", "Smith"}, {"Ann", "Lee"}})},
                 {"Editors", QVariant::fromValue(QList<QStringList> {{"Eve", "Ng"}})},
                 {"Translators", QVariant::fromValue(QList<QStringList> {{"Tom", "Wu"}})}})
                                << "misc"
                                << QVariantMap({{"author", "Smith, John and Lee, Ann"},
                                                {"editor", "Ng, Eve"},
                                                {"translator", "Wu, Tom"}});
        // The library's escape setting is not stored here, so it is on: the
        // note's text goes out with LaTeX's special characters escaped.
        QTest::newRow("note as plain text") << QVariantMap({{"Note", "a &lt; b &amp; c"}}) << "misc"
                                            << QVariantMap({{"annote", "a {\\textless} b \\& c"}});
        // The stored note is HTML. Its tags are dropped and its entities decoded before the LaTeX
        // escaping; in the reverse order the lt entity of the row above would end as a backslash
        // and a less-than sign, not as \textless.
        QTest::newRow("formatted note as plain text")
                << QVariantMap({{"Note", "<b>Bold</b> &amp; <u>lined</u> note"}}) << "misc"
                << QVariantMap({{"annote", "Bold \\& lined note"}});
    }

    void rules()
    {
        QFETCH(QVariantMap, document);
        QFETCH(QString, entryType);
        QFETCH(QVariantMap, fields);
        const QString text = exported({libraryDocument(document)});
        const QList<BibtexWrittenEntry> entries = bibtexWrittenEntries(text);
        QVERIFY2(entries.size() == 1, qPrintable(text));
        QCOMPARE(entries.at(0).type, entryType);
        // value() gives an empty string for a name that isn't there, which is how an expected
        // empty value matches a field that wasn't written.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            QVERIFY2(entries.at(0).fields.value(it.key()) == it.value().toString(),
                     qPrintable(it.key() + QLatin1String(" in\n") + text));
    }

    void escapeSetting_data()
    {
        // A QVariant and not a bool, since an invalid one stands for a setting without a stored
        // value.
        QTest::addColumn<QVariant>("escape");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        const QString special = QStringLiteral("5% of A & B #1 x_y {z} 10$ ~ ^ <a>");
        // Most of the characters take a backslash in front. The tilde and the caret can't, as
        // LaTeX reads \~ and \^ as accents over the next letter, so they become named commands.
        // The braces round each command keep it apart from the letter that follows, as with the a
        // after \textless.
        QTest::newRow("on") << QVariant(true) << special
                            << QStringLiteral("5\\% of A \\& B \\#1 x\\_y \\{z\\} 10\\$ "
                                              "{\\textasciitilde} {\\textasciicircum} "
                                              "{\\textless}a{\\textgreater}");
        // Off, the user's LaTeX goes out as written; accents are still
        // spelled as commands, a tilde as the math symbol (here within the
        // maths the lone dollar sign opens).
        QTest::newRow("off") << QVariant(false) << special
                             << QStringLiteral("5% of A & B #1 x_y {z} 10$ \\sim ^ <a>");
        // The accented letter becomes a command while the user's backslashes and braces stay, so
        // neither \emph nor the percent sign is escaped a second time.
        QTest::newRow("off, latex kept")
                << QVariant(false) << QStringLiteral("\\emph{caf\u00e9} 50\\%")
                << QStringLiteral("\\emph{caf{\\'{e}}} 50\\%");
        QTest::newRow("never stored reads as on")
                << QVariant() << QStringLiteral("50% & more") << QStringLiteral("50\\% \\& more");
    }

    void escapeSetting()
    {
        QFETCH(QVariant, escape);
        QFETCH(QString, value);
        QFETCH(QString, written);
        if (escape.isValid())
            (*m_library)->settings()->setValue(Settings::Bibtex_EscapeSpecialChars, escape);
        const QString text = exported({libraryDocument({{"City", value}})});
        const QList<BibtexWrittenEntry> entries = bibtexWrittenEntries(text);
        QVERIFY2(entries.size() == 1, qPrintable(text));
        QCOMPARE(entries.at(0).fields.value(QStringLiteral("address")), written);
    }

    void urlsAndFiles()
    {
        const Document::Pointer document = libraryDocument({});
        // A space separates the addresses, which works because a space within one stays encoded as
        // %20. The tilde isn't turned into a LaTeX command, though escaping is on.
        document->setUrls({QUrl(QStringLiteral("https://example.org/a?b=1")),
                           QUrl(QStringLiteral("https://example.org/~ann")),
                           QUrl(QStringLiteral("https://example.org/two%20words"))});
        document->setFiles(
                {DocumentFile(QString(40, QLatin1Char('a')),
                              QUrl::fromLocalFile(QStringLiteral("/Users/ann/Papers/a;b.pdf"))),
                 DocumentFile(QString(40, QLatin1Char('b')),
                              QUrl::fromLocalFile(QStringLiteral("/data/c:d.PDF")))});
        const QList<BibtexWrittenEntry> entries = bibtexWrittenEntries(exported({document}));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).fields.value(QStringLiteral("url")),
                 QStringLiteral("https://example.org/a?b=1 https://example.org/~ann "
                                "https://example.org/two%20words"));
        // Each file is written as description, path and type with colons between them, and
        // semicolons separate the files. The description is empty, hence the colon in front. A
        // semicolon or colon inside a path gets a backslash, or it would read as a separator. The
        // leading slash is dropped, and the type is the extension in its own case, pdf and PDF.
        QCOMPARE(entries.at(0).fields.value(QStringLiteral("file")),
                 QStringLiteral(":Users/ann/Papers/a\\;b.pdf:pdf;:data/c\\:d.PDF:PDF"));

        BibtexExportPlugin plugin;
        // The backslash is doubled too, so that it can be told from one that escapes a separator.
        // Of two leading slashes, as in the next check, just one goes.
        QCOMPARE(plugin.jabRefStyleFilePath(QStringLiteral("/a\\b:c;d")),
                 QStringLiteral("a\\\\b\\:c\\;d"));
        QCOMPARE(plugin.jabRefStyleFilePath(QStringLiteral("//x")), QStringLiteral("/x"));
    }

    void folderPaths()
    {
        Group *library = m_library->group();
        auto *physics = new Folder(QStringLiteral("Physics"), nullptr, library, nullptr, false);
        library->addFolders({physics});
        auto *quantum
                = new Folder(QStringLiteral("Quantum, Dots"), physics, library, nullptr, false);
        library->addFolders({quantum});
        // A folder name made of nothing but the separator: once the comma is taken out, there is
        // no name left to write.
        auto *comma = new Folder(QStringLiteral(","), nullptr, library, nullptr, false);
        library->addFolders({comma});
        const Document::Pointer document = libraryDocument({{"Title", "In folders"}});
        quantum->accept({document});
        physics->accept({document});
        comma->accept({document});
        const Document::Pointer outside = libraryDocument({{"Title", "Outside"}});

        const QList<BibtexWrittenEntry> entries
                = bibtexWrittenEntries(exported({document, outside}));
        QCOMPARE(entries.size(), 2);
        const QStringList paths = entries.at(0)
                                          .fields.value(QStringLiteral("corvanta-groups"))
                                          .split(QLatin1Char(','));
        // Compared as sets, which leaves the order of the paths open. Commas join the paths, so
        // the one in "Quantum, Dots" is removed. split keeps empty parts, so a path written for
        // the folder named with a lone comma would show up as an extra empty string.
        QCOMPARE(QSet<QString>(paths.cbegin(), paths.cend()),
                 QSet<QString>({"Physics/Quantum Dots", "Physics"}));
        QVERIFY(!entries.at(1).fields.contains(QStringLiteral("corvanta-groups")));
    }

    void abbreviations_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("publication");
        QTest::addColumn<QString>("written");
        QTest::newRow("on, in the map") << QVariant(true) << "Marine Geology"
                                        << "Mar. Geol.";
        QTest::newRow("on, not in the map") << QVariant(true) << "Ocean Letters"
                                            << "Ocean Letters";
        QTest::newRow("off") << QVariant(false) << "Marine Geology"
                             << "Marine Geology";
        // Unset counts as off, the opposite of the escape setting, whose unset state counts as on.
        QTest::newRow("never stored") << QVariant() << "Marine Geology"
                                      << "Marine Geology";
    }

    void abbreviations()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, publication);
        QFETCH(QString, written);
        if (setting.isValid())
            (*m_library)
                    ->settings()
                    ->setValue(Settings::Bibtex_UsePublicationAbbreviations, setting);
        const Document::Pointer document
                = libraryDocument({{"type", "JournalArticle"}, {"Publication", publication}});
        const QList<BibtexWrittenEntry> entries
                = bibtexWrittenEntries(exported({document}, {{"Marine Geology", "Mar. Geol."}}));
        // value(0) gives an empty entry when nothing was written, so the comparison fails instead
        // of reaching outside the list.
        QCOMPARE(entries.value(0).fields.value(QStringLiteral("journal")), written);
    }

    void canceledJobLeavesTheHeader()
    {
        const Document::Pointer document = libraryDocument({{"Title", "Never written"}});
        const ImportJob::Pointer job(new ImportJob);
        // Canceled before the export starts, so the plug-in has to look at the job before it
        // writes the first entry. The header is still expected, with the line break it lacks
        // added.
        job->cancel();
        QCOMPARE(exported({document}, {}, WorkerJob::Pointer(job.data()),
                          QStringLiteral("% Exported")),
                 QStringLiteral("% Exported\n"));
    }

    void progressPerEntry()
    {
        QList<Document::Pointer> documents;
        for (int i = 0; i < 3; ++i)
            documents.append(libraryDocument({{"Title", QStringLiteral("T%1").arg(i)}}));
        const ImportJob::Pointer job(new ImportJob);
        QList<int> values;
        // Connected before the export and called directly, as job and receiver live in one thread,
        // so values is filled when exported returns.
        connect(job.data(), &WorkerJob::progressChanged, this,
                [&values](int done, int) { values.append(done); });
        exported(documents, {}, WorkerJob::Pointer(job.data()), QStringLiteral("% h\n"));
        // One whole percentage for each entry, rounded down: 100 / 3 gives 33, 200 / 3 gives 66
        // and 300 / 3 gives 100.
        QCOMPARE(values, QList<int>({33, 66, 100}));
    }

    void generatedKeysAreUnique()
    {
        const auto byStone = [this](const QString &key) {
            QVariantMap values {
                    {"Authors", QVariant::fromValue(QList<QStringList> {{"Ann", "Stone"}})},
                    {"Year", 2004}};
            if (!key.isEmpty())
                values.insert(QStringLiteral("CitationKey"), key);
            return libraryDocument(values);
        };
        const auto byNoOne = [this](int year) {
            return libraryDocument({{"Title", "Scanned pages"}, {"Year", year}});
        };
        // The stored key comes after the unkeyed documents, so only a check
        // against every stored key keeps the generated ones apart from it.
        // A stored key that another document in the file already has gets
        // a suffix in the file; documents naming no author or editor get
        // a key all the same.
        const QList<Document::Pointer> documents {byStone({}),         byStone({}),
                                                  byStone("Stone2004"), byStone("Stone2004"),
                                                  byNoOne(2020),       byNoOne(2020),
                                                  byNoOne(0)};
        const QList<BibtexWrittenEntry> entries = bibtexWrittenEntries(exported(documents));
        QCOMPARE(entries.size(), 7);
        QStringList keys;
        for (const BibtexWrittenEntry &entry : entries)
            keys.append(entry.key);
        // Keys come in document order. Stone2004 is taken by a stored key, so the two unkeyed
        // documents get a and b; the third keeps its key, and the fourth, a repeat, gets c because
        // a and b are in use. Unknown takes the place of a missing name: the second 2020 needs an
        // a, and year 0 adds nothing.
        QCOMPARE(keys,
                 QStringList({"Stone2004a", "Stone2004b", "Stone2004", "Stone2004c",
                              "Unknown2020", "Unknown2020a", "Unknown"}));
        // Keys made for the file are not stored.
        QVERIFY(documents.at(0)->fieldValue<QString>(DocumentEnums::CitationKeyField).isEmpty());
    }

    void generateCitationKeysStoresNewKeys()
    {
        const QVariantMap stone {
                {"Authors", QVariant::fromValue(QList<QStringList> {{"Ann", "Stone"}})},
                {"Year", 2004}};
        const Document::Pointer keyed = libraryDocument(with(stone, {{"CitationKey", "Mine"}}));
        const Document::Pointer first = libraryDocument(stone);
        const Document::Pointer second = libraryDocument(stone);
        // The set works both ways: it brings in a key that is taken although no document here has
        // it, and it receives the keys made.
        QSet<QString> keys {QStringLiteral("Stone2004")};
        BibtexExportPlugin plugin;
        // Unlike the export, this call does store the keys in the documents, and it passes over
        // one that has a key already.
        plugin.generateCitationKeys(&keys, {keyed, first, second});
        QCOMPARE(keyed->fieldValue<QString>(DocumentEnums::CitationKeyField),
                 QStringLiteral("Mine"));
        QCOMPARE(first->fieldValue<QString>(DocumentEnums::CitationKeyField),
                 QStringLiteral("Stone2004a"));
        QCOMPARE(second->fieldValue<QString>(DocumentEnums::CitationKeyField),
                 QStringLiteral("Stone2004b"));
        // Mine is absent: a key found in a document is not added to the set, just the two new ones
        // are.
        QCOMPARE(keys, QSet<QString>({"Stone2004", "Stone2004a", "Stone2004b"}));
    }
};

// A Q_OBJECT class defined in a source file needs its moc output included below, after the class
// is complete; without it the meta-object that names the slots is missing at link time.
CORVANTA_TEST_CLASS(BibtexExportPluginTest)

#include "tst_BibtexExportPlugin.moc"
