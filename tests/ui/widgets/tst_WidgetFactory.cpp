/*
 * Checks which factory, application style and search field come out of three stylings. The factory
 * is created once per process, so the test method starts a child process for its row. The child
 * runs widgetFactoryReport, which prints its findings and returns 0 whatever they are. The parent
 * turns the output into a map with factsOf and does the judging.
 */
#include "common/TestRegistry.h"

#include "shared/system/Platform.h"
#include "ui/chrome/SearchField.h"
#include "ui/widgets/WidgetFactory.h"
#include "ui/widgets/WidgetFactory_mac.h"
#include "ui/widgets/WidgetFactory_windows.h"

#include <QApplication>
#include <QStyle>
#include <QtTest>

#include <cstdio>

// What a fresh process makes of the factory under one styling, one fact a
// line ("key=value") on standard output: the factory is process-wide, so
// each styling needs a process of its own.
static int widgetFactoryReport(Platform::OperatingSystem styling)
{
    // Read before the factory exists, because creating it may replace the application style.
    // Reporting the style relative to this one keeps the expected value independent of the
    // machine's default style.
    const QString styleBefore = QLatin1String(QApplication::style()->metaObject()->className());
    // Has to come before the first instance() call, which settles the choice for the process.
    Platform::setStylingOperatingSystem(styling);
    WidgetFactory *factory = WidgetFactory::instance();
    QStringList facts;
    QString kind = QStringLiteral("plain");
    if (dynamic_cast<WidgetFactory_mac *>(factory))
        kind = QStringLiteral("mac");
    else if (dynamic_cast<WidgetFactory_windows *>(factory))
        kind = QStringLiteral("windows");
    facts << QStringLiteral("factory=") + kind;
    const QString style = QLatin1String(QApplication::style()->metaObject()->className());
    facts << QStringLiteral("style=")
                    + (style == styleBefore ? QStringLiteral("unchanged") : style);

    QWidget parent;
    SearchField *field = factory->createSearchField(&parent);
    facts << QStringLiteral("searchField=") + QLatin1String(field->metaObject()->className());
    facts << QStringLiteral("searchFieldParent=")
                    + (field->parent() == &parent ? QStringLiteral("given")
                                                  : QStringLiteral("other"));

    // Later stylings change nothing.
    Platform::setStylingOperatingSystem(styling == Platform::Windows ? Platform::Mac
                                                                     : Platform::Windows);
    // The styling set just before differs from the one under test: Windows turns to Mac, while Mac
    // and Linux turn to Windows.
    facts << QStringLiteral("sameInstance=")
                    + (WidgetFactory::instance() == factory ? QStringLiteral("yes")
                                                            : QStringLiteral("no"));
    std::printf("%s\n", qPrintable(facts.join(QLatin1Char('\n'))));
    std::fflush(stdout);
    return 0;
}

// The names given here are the strings that the child column passes to runChild().
CORVANTA_TEST_CHILD(widgetFactoryMac, [] { return widgetFactoryReport(Platform::Mac); })
CORVANTA_TEST_CHILD(widgetFactoryWindows, [] { return widgetFactoryReport(Platform::Windows); })
CORVANTA_TEST_CHILD(widgetFactoryLinux, [] { return widgetFactoryReport(Platform::Linux); })

class WidgetFactoryTest : public QObject
{
    Q_OBJECT

    static QMap<QString, QString> factsOf(const QByteArray &output)
    {
        QMap<QString, QString> facts;
        for (const QByteArray &line : output.split('\n')) {
            // Cuts at the first equals sign, so a value may contain others; "style=unchanged" is
            // cut at index 5. Lines without a key are dropped, among them the empty one after the
            // last newline, and a repeated key keeps its last value.
            const int equals = line.indexOf('=');
            if (equals > 0)
                facts.insert(QString::fromUtf8(line.left(equals)),
                             QString::fromUtf8(line.mid(equals + 1)));
        }
        return facts;
    }

private slots:
    void eachStylingHasItsFactory_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("factory");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("searchField");
        QTest::newRow("macOS") << "widgetFactoryMac"
                               << "mac"
                               << "Corvanta::MacStyle"
                               << "SearchField_mac";
        QTest::newRow("windows") << "widgetFactoryWindows"
                                 << "windows"
                                 << "unchanged"
                                 << "SearchField_qt";
        // Differs from the Windows row in the factory alone.
        QTest::newRow("linux") << "widgetFactoryLinux"
                               << "plain"
                               << "unchanged"
                               << "SearchField_qt";
    }

    void eachStylingHasItsFactory()
    {
        QFETCH(QString, child);
        QFETCH(QString, factory);
        QFETCH(QString, style);
        QFETCH(QString, searchField);
        QByteArray errors;
        QByteArray output;
        QCOMPARE(TestRegistry::runChild(child, &errors, &output), 0);
        const QMap<QString, QString> facts = factsOf(output);
        // Shows the child's error output when nothing could be parsed. A single missing fact reads
        // as an empty string and fails its own comparison below.
        QVERIFY2(!facts.isEmpty(), errors.constData());
        QCOMPARE(facts.value("factory"), factory);
        QCOMPARE(facts.value("style"), style);
        QCOMPARE(facts.value("searchField"), searchField);
        QCOMPARE(facts.value("searchFieldParent"), QStringLiteral("given"));
        QCOMPARE(facts.value("sameInstance"), QStringLiteral("yes"));
    }
};

CORVANTA_TEST_CLASS(WidgetFactoryTest)
#include "tst_WidgetFactory.moc"
