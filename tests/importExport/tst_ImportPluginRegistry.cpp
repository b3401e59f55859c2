/*
 * Checks the registry that keeps import and export plug-ins in order, and the small helpers the
 * plug-ins share. Plug-ins are handed over as bare pointers and read back as lists, whose order is
 * compared with the order of registration. A counting subclass reports each deletion to an integer
 * of the test, which shows what the registry does with its import plug-ins when it goes. The
 * remaining tests need no registry: they cover name filters, file name patterns and adding a URL
 * to a document.
 */
#include "common/TestRegistry.h"
#include "importExport/BibtexExportPlugin.h"
#include "importExport/DefaultImportPlugin.h"
#include "importExport/ImportJobFixture.h"
#include "importExport/ImportPluginRegistry.h"
#include "importExport/TextImportPlugin.h"

#include <QtTest>

// Counts its deletions, so the registry's ownership shows.
class CountedImportPlugin : public RecordingImportPlugin
{
public:
    // The counter is written to when the plug-in is destroyed, so the integer must outlive the
    // plug-in and with it the registry that holds it.
    CountedImportPlugin(const QString &formatName, int *deletions)
        : RecordingImportPlugin(BibliographyImport, formatName)
        , m_deletions(deletions)
    { }
    ~CountedImportPlugin() override { ++*m_deletions; }

private:
    int *m_deletions;
};

class ImportPluginRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultPluginStaysLast_data()
    {
        // Format names in order of registration; "default" is the catch-all.
        QTest::addColumn<QStringList>("registered");
        // The order expected after all registrations: the catch-all at the end, the others as they
        // came.
        QTest::addColumn<QStringList>("order");

        QTest::newRow("into an empty list") << QStringList({"bibtex"}) << QStringList({"bibtex"});
        QTest::newRow("without the default")
                << QStringList({"bibtex", "ris"}) << QStringList({"bibtex", "ris"});
        // The catch-all is registered second, yet "bibtex" and "ris" end up in front of it and
        // keep their own order.
        QTest::newRow("after the default") << QStringList({"pdf", "default", "bibtex", "ris"})
                                           << QStringList({"pdf", "bibtex", "ris", "default"});
        QTest::newRow("default first")
                << QStringList({"default", "txt"}) << QStringList({"txt", "default"});
        QTest::newRow("default alone") << QStringList({"default"}) << QStringList({"default"});
    }

    void defaultPluginStaysLast()
    {
        QFETCH(QStringList, registered);
        QFETCH(QStringList, order);
        int deletions = 0;
        {
            // The inner block ends the registry's life before the deletions are compared; the
            // counter stands outside it.
            ImportPluginRegistry registry;
            for (const QString &name : registered) {
                if (name == QLatin1String("default"))
                    registry.registerImportPlugin(new DefaultImportPlugin);
                else
                    registry.registerImportPlugin(new CountedImportPlugin(name, &deletions));
            }
            QStringList names;
            // An empty format name marks the catch-all here, so it is written as "default" to
            // match the rows.
            for (ImportPlugin *plugin : registry.importPlugins())
                names.append(plugin->formatName().isEmpty() ? QStringLiteral("default")
                                                            : plugin->formatName());
            QCOMPARE(names, order);
        }
        // The catch-all is not a counting plug-in and is left out: four registered names with one
        // "default" must give three deletions. A lower number means a plug-in was kept alive, a
        // higher one that it was deleted twice.
        QCOMPARE(deletions, registered.size() - registered.count(QStringLiteral("default")));
    }

    void exportPluginsKeepTheirOrder()
    {
        ImportPluginRegistry registry;
        auto *second = new BibtexExportPlugin;
        second->setTitle(QStringLiteral("Second"));
        registry.registerExportPlugin(new BibtexExportPlugin);
        registry.registerExportPlugin(second);
        const QList<ExportPlugin *> plugins = registry.exportPlugins();
        QCOMPARE(plugins.size(), 2);
        QCOMPARE(plugins.at(0)->nameFilter(), QStringLiteral("BibTeX (*.bib)"));
        QCOMPARE(plugins.at(0)->formatName(), QStringLiteral("bibtex"));
        QVERIFY(plugins.at(0)->requiresCitationKeys());
        // An upper-case name must match the pattern too, so the comparison ignores case.
        QVERIFY(plugins.at(0)->urlPattern().exactMatch(QStringLiteral("REFS.BIB")));
        // Both plug-ins are of the same class, so the second is recognised by its pointer.
        QCOMPARE(plugins.at(1), second);
    }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("nameFilter");

        QTest::newRow("plain") << "BibTeX"
                               << "*.bib"
                               << "BibTeX (*.bib)";
        // Parentheses enclose the patterns in a Qt name filter, so those in the title become
        // spaces. The space before "(" and the one put in its place make two before "XML"; the
        // replaced ")" and the separator make two after it.
        QTest::newRow("parentheses in the title") << "EndNote (XML)"
                                                  << "*.xml"
                                                  << "EndNote  XML  (*.xml)";
        QTest::newRow("no pattern") << "Ovid - Reprint, Medlars Format"
                                    << ""
                                    << "Ovid - Reprint, Medlars Format ()";
    }

    void nameFilters()
    {
        QFETCH(QString, title);
        QFETCH(QString, pattern);
        QFETCH(QString, nameFilter);
        RecordingImportPlugin plugin;
        plugin.setTitle(title);
        // For the row without a pattern the setter is not called, so the plug-in's initial pattern
        // is what gets tested.
        if (!pattern.isEmpty())
            plugin.setUrlPattern(QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard));
        QCOMPARE(plugin.nameFilter(), nameFilter);
    }

    // A plug-in that was given no pattern must not claim a file by its name, not even one named
    // with the wildcard character itself.
    void pluginWithoutPatternMatchesNoFileName()
    {
        RecordingImportPlugin plugin;
        for (const QString &name :
             {QStringLiteral("refs.ovid"), QStringLiteral("x"), QStringLiteral("*")})
            QVERIFY2(!plugin.urlPattern().exactMatch(name), qPrintable(name));
    }

    void addUrlToDocument_data()
    {
        QTest::addColumn<QList<QUrl>>("held");
        QTest::addColumn<QUrl>("added");
        QTest::addColumn<QList<QUrl>>("urls");

        const QUrl first(QStringLiteral("https://example.org/a"));
        const QUrl second(QStringLiteral("http://example.net/b"));
        QTest::newRow("empty URL, empty list") << QList<QUrl>() << QUrl() << QList<QUrl>();
        // An empty URL is passed over and adds no blank entry to the list.
        QTest::newRow("empty URL") << QList<QUrl>({first}) << QUrl() << QList<QUrl>({first});
        // A URL already in the list is neither repeated nor moved; a new one, as in the next row,
        // goes to the end.
        QTest::newRow("URL already held")
                << QList<QUrl>({first, second}) << first << QList<QUrl>({first, second});
        QTest::newRow("new URL") << QList<QUrl>({first}) << second << QList<QUrl>({first, second});
    }

    void addUrlToDocument()
    {
        QFETCH(QList<QUrl>, held);
        QFETCH(QUrl, added);
        QFETCH(QList<QUrl>, urls);
        const Document::Pointer document = Document::create();
        document->setUrls(held);
        ImportPlugin::addUrlToDocument(document, added);
        QCOMPARE(document->urls(), urls);
    }
};

CORVANTA_TEST_CLASS(ImportPluginRegistryTest)

#include "tst_ImportPluginRegistry.moc"
