/*
 * Renders short texts with a fixed set of values and compares the results. The rows of render_data
 * all run through render against one Template, while the last two methods build their own, for an
 * unclosed tag and for changed markers. A name without a value gives empty text and no failure; an
 * unclosed tag costs the whole result.
 */
#include "common/TestRegistry.h"

#include "shared/text/Template.h"

#include <QtTest>

class TemplateTest : public QObject
{
    Q_OBJECT

private slots:
    void render_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known and missing") << "Hello {{name}}, {{missing}}!"
                                           << "Hello Ann, !";
        QTest::newRow("blanks belong to the name") << "{{ name }}"
                                                   << "";
        QTest::newRow("value not expanded again") << "{{nested}}/{{name}}"
                                                  << "{{name}}/Ann";
        QTest::newRow("number") << "{{count}} items"
                                << "3 items";
        // The tag runs from the first open marker to the first close marker, so the name is
        // "a{{b", which has no value.
        QTest::newRow("no nesting") << "{{a{{b}}"
                                    << "";
        QTest::newRow("no tags") << "plain } { text"
                                 << "plain } { text";
        QTest::newRow("adjacent tags") << "{{name}}{{name}}"
                                       << "AnnAnn";
    }

    void render()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const Template tmpl({{QStringLiteral("name"), QStringLiteral("Ann")},
                             {QStringLiteral("nested"), QStringLiteral("{{name}}")},
                             {QStringLiteral("count"), 3}});
        QCOMPARE(tmpl.render(text), expected);
    }

    void unclosedTagWarnsAndGivesNull()
    {
        const Template tmpl({{QStringLiteral("name"), QStringLiteral("Ann")}});
        // Must come before render: it announces the warning, and the test fails if that warning
        // never arrives.
        QTest::ignoreMessage(QtWarningMsg, "Invalid template. Missing close tag: {{name...");
        const QString result = tmpl.render(QStringLiteral("{{name}} ab {{name"));
        // Null, not merely empty: the first tag and " ab " were fine, yet no partial text is
        // returned.
        QVERIFY(result.isNull());
    }

    void otherMarkers()
    {
        Template tmpl({{QStringLiteral("name"), QStringLiteral("Ann")}});
        tmpl.setTagMarkers(QStringLiteral("<%"), QStringLiteral("%>"));
        QCOMPARE(tmpl.render(QStringLiteral("<%name%> {{name}}")), QStringLiteral("Ann {{name}}"));
    }
};

CORVANTA_TEST_CLASS(TemplateTest)
#include "tst_Template.moc"
