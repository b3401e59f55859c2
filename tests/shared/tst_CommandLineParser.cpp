#include "common/TestRegistry.h"

#include "shared/commandline/CommandLineParser.h"

#include <QTextStream>
#include <QtTest>

class CommandLineParserTest : public QObject
{
    Q_OBJECT

private:
    static CommandLineParser makeParser()
    {
        CommandLineParser parser;
        parser.addOption(QStringLiteral("-a"), QStringLiteral("--account [email address]"),
                         QStringLiteral("Changes the account"), CommandLineParser::Internal);
        parser.addOption(QStringLiteral("--override-version [version]"),
                         QStringLiteral("Set the version"));
        parser.addOption(QStringLiteral("-s"), QStringLiteral("--setting [key:value]"),
                         QStringLiteral("Set a setting"));
        parser.addOption(QStringLiteral("--server [server]"), QStringLiteral("Server"));
        parser.addOption(QStringLiteral("--verbose-log"), QStringLiteral("Verbose"));
        return parser;
    }

    static QString help(const CommandLineParser &parser)
    {
        QString text;
        QTextStream stream(&text);
        parser.printHelp(stream);
        stream.flush();
        return text;
    }

private slots:
    void declaration()
    {
        const CommandLineParser parser = makeParser();
        const CommandLineParser::OptionInfo account = parser.findOption(QChar(), "account");
        QCOMPARE(account.spec, QStringLiteral("--account [email address]"));
        QCOMPARE(account.shortName, QChar('a'));
        QVERIFY(account.flags.testFlag(CommandLineParser::TakesValue));
        QVERIFY(account.flags.testFlag(CommandLineParser::Internal));
        QCOMPARE(parser.findOption(QChar('a'), QString()).name, QStringLiteral("account"));
        const CommandLineParser::OptionInfo verbose = parser.findOption(QChar(), "verbose-log");
        QVERIFY(!verbose.flags.testFlag(CommandLineParser::TakesValue));
        QVERIFY(verbose.shortName.isNull());
        QVERIFY(parser.findOption(QChar(), "nothing").name.isNull());
        QCOMPARE(parser.findOption(QChar('h'), QString()).name, QStringLiteral("help"));
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<QStringList>("notSet");
        QTest::addColumn<QString>("valueName");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("unknown");
        QTest::addColumn<QStringList>("nonOptions");

        const QStringList none;
        QTest::newRow("short with value")
                << QStringList {"prog", "-a", "x"} << QStringList {"account"} << none << "account"
                << "x" << none << none;
        QTest::newRow("short last, empty value")
                << QStringList {"prog", "-a"} << QStringList {"account"} << none << "account"
                << "" << none << none;
        QTest::newRow("value consumes an option")
                << QStringList {"prog", "--server", "--verbose-log"} << QStringList {"server"}
                << QStringList {"verbose-log"} << "server"
                << "--verbose-log" << none << none;
        QTest::newRow("group") << QStringList {"prog", "-hv"} << QStringList {"help"} << none
                               << "help"
                               << "" << QStringList {"v"} << none;
        QTest::newRow("group gives no value")
                << QStringList {"prog", "-ha", "x"} << QStringList {"help", "account"} << none
                << "account"
                << "" << none << QStringList {"x"};
        QTest::newRow("unknown short")
                << QStringList {"prog", "-q"} << QStringList {"q"} << none << "q"
                << "" << QStringList {"q"} << none;
        QTest::newRow("unknown long")
                << QStringList {"prog", "--foo"} << QStringList {"foo"} << none << "foo"
                << "" << QStringList {"foo"} << none;
        QTest::newRow("no name=value form")
                << QStringList {"prog", "--server=x"} << QStringList {"server=x"}
                << QStringList {"server"} << "server" << QString() << QStringList {"server=x"}
                << none;
        QTest::newRow("no terminator") << QStringList {"prog", "--", "x"} << none << none << ""
                                       << QString() << QStringList {"-"} << QStringList {"x"};
        QTest::newRow("case-sensitive")
                << QStringList {"prog", "--Server", "x"} << none << QStringList {"server"}
                << "server" << QString() << QStringList {"Server"} << QStringList {"x"};
        QTest::newRow("non-options") << QStringList {"prog", "link1", "link2"} << none << none << ""
                                     << QString() << none << QStringList {"link1", "link2"};
        QTest::newRow("lone dash")
                << QStringList {"prog", "-"} << none << none << "" << QString() << none << none;
        QTest::newRow("option at index 0") << QStringList {"--verbose-log", "x"}
                                           << QStringList {"verbose-log"} << none << "verbose-log"
                                           << "" << none << QStringList {"x"};
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, set);
        QFETCH(QStringList, notSet);
        QFETCH(QString, valueName);
        QFETCH(QString, value);
        QFETCH(QStringList, unknown);
        QFETCH(QStringList, nonOptions);

        CommandLineParser parser = makeParser();
        parser.parse(arguments);
        for (const QString &name : set)
            QVERIFY2(parser.isSet(name), qPrintable(name));
        for (const QString &name : notSet)
            QVERIFY2(!parser.isSet(name), qPrintable(name));
        if (!valueName.isEmpty()) {
            QCOMPARE(parser.value(valueName), value);
            QCOMPARE(parser.value(valueName).isNull(), value.isNull());
        }
        QCOMPARE(parser.unknownOptions(), unknown);
        QCOMPARE(parser.nonOptionArguments(), nonOptions);
        QCOMPARE(parser.arguments(), arguments);
    }

    void repeatedValues()
    {
        CommandLineParser parser = makeParser();
        parser.parse({"prog", "--setting", "a:1", "-s", "b:2"});
        QCOMPARE(parser.values("setting"), QStringList({"a:1", "b:2"}));
        QCOMPARE(parser.value("setting"), QStringLiteral("b:2"));
        QVERIFY(parser.values("server").isEmpty());
        QVERIFY(parser.value("server").isNull());
    }

    void secondParseAppendsNonOptions()
    {
        CommandLineParser parser = makeParser();
        parser.parse({"prog", "a", "--foo"});
        parser.parse({"prog", "b"});
        QCOMPARE(parser.nonOptionArguments(), QStringList({"a", "b"}));
        QVERIFY(parser.unknownOptions().isEmpty());
        QVERIFY(!parser.isSet("foo"));
    }

    void helpText()
    {
        CommandLineParser parser = makeParser();
        parser.parse({"prog"});
        QString nothing;
        QTextStream silent(&nothing);
        QVERIFY(!parser.printHelpIfRequested(silent));
        silent.flush();
        QVERIFY(nothing.isEmpty());
        const QString text = help(parser);
        const QString program = parser.applicationName();
        QVERIFY(text.startsWith("Usage: " + program + " [options]\n\n"));
        QVERIFY(text.endsWith("\n\n"));
        // Internal options are hidden; the rest come in long-name order.
        QVERIFY(!text.contains("--account"));
        QVERIFY(!text.contains("--show-internal"));
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.at(2),
                 QString("    --help" + QString(20, ' ') + "Show list of available commands"));
        QCOMPARE(lines.at(3), QString("    --override-version [version]"));
        QCOMPARE(lines.at(4), QString(30, ' ') + "Set the version");
        QCOMPARE(lines.at(5), QString("    --server [server]" + QString(9, ' ') + "Server"));
        QCOMPARE(lines.at(6), QString("    --setting [key:value]     Set a setting"));
        QCOMPARE(lines.at(7), QString("    --verbose-log             Verbose"));

        parser.parse({"prog", "--show-internal", "-h"});
        QString requested;
        QTextStream stream(&requested);
        QVERIFY(parser.printHelpIfRequested(stream));
        stream.flush();
        QVERIFY(requested.contains("\n    --account [email address] Changes the account\n"));
        QVERIFY(requested.contains(
                "\n    --show-internal           Show help for internal commands\n"));
    }

    void banners()
    {
        CommandLineParser parser = makeParser();
        parser.setBanners({"[options] link", "--help"});
        const QString program = parser.applicationName();
        QVERIFY(help(parser).startsWith("Usage: " + program + " [options] link\n" + program
                                        + " --help\n\n"));
    }

    void suggestion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("spec");
        QTest::newRow("acount") << "acount"
                                << "--account [email address]";
        QTest::newRow("verbose") << "verbose"
                                 << "--verbose-log";
        QTest::newRow("settings") << "settings"
                                  << "--setting [key:value]";
        QTest::newRow("srever") << "srever"
                                << "--server [server]";
    }

    void suggestion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, spec);
        QCOMPARE(makeParser().suggestOption(typed).spec, spec);
    }

    void editDistanceOrder()
    {
        QVERIFY(editDistanceLessThan("acount", "account", "help"));
        QVERIFY(!editDistanceLessThan("acount", "help", "account"));
        QVERIFY(!editDistanceLessThan("x", "a", "b"));
        // Case counts.
        QVERIFY(editDistanceLessThan("Help", "Help", "help"));
    }
};

CORVANTA_TEST_CLASS(CommandLineParserTest)
#include "tst_CommandLineParser.moc"
