/*
 * Drives JSCitations by hand, calling its setters directly and then reading back the stored
 * citations, the joined bibliography and the emitted signals. Citations are stored by position,
 * one at a time through setCitation or in bulk through setResults, and the bibliography call ends
 * an answer by emitting bibliographySet. The numbers given to clean and setRequest decide whether
 * an answer counts: it is stored only while both agree. Tests that call neither still have their
 * answers accepted. Each test builds its own bridge, so no state passes from one to the next.
 */
#include "common/TestRegistry.h"

#include "citationFormat/JSCitations.h"

#include <QSignalSpy>
#include <QtTest>

class JSCitationsTest : public QObject
{
    Q_OBJECT

private slots:
    // An id ending in "-deleted" turns the citation at that position into the placeholder text.
    // The placeholder sticks: the plain id sent for position 0 afterwards does not bring the
    // citation back. Position 1 has no such mark, so its second text simply replaces the first.
    void citationsOfMissingDocuments()
    {
        JSCitations bridge;
        bridge.setCitation(0, QStringLiteral("(Lopes 2019)"), QStringLiteral("CITATION-0-deleted"));
        bridge.setCitation(0, QStringLiteral("(Lopes 2019)"), QStringLiteral("CITATION-0"));
        bridge.setCitation(1, QStringLiteral("(Okafor 2020)"), QStringLiteral("CITATION-1"));
        bridge.setCitation(1, QStringLiteral("(Okafor 2021)"), QStringLiteral("CITATION-1"));
        // The bibliography is the last element of the list, here empty because none was set.
        QCOMPARE(bridge.citationsAndBibliography(),
                 (QStringList {"{Document not in library}", "(Okafor 2021)", ""}));
    }

    void bibliographyWithoutOne()
    {
        JSCitations bridge;
        QSignalSpy set(&bridge, &JSCitations::bibliographySet);
        // Positions arrive out of order and position 1 is never filled. The result follows the
        // position, not the order of arrival, and the gap adds no element: "A", "C".
        bridge.setCitation(2, QStringLiteral("C"), QStringLiteral("CITATION-2"));
        bridge.setCitation(0, QStringLiteral("A"), QStringLiteral("CITATION-0"));
        // The last argument says whether the style has a bibliography. With false the entries
        // passed in are ignored and the citations joined by <p> take their place, yet
        // bibliographySet is still emitted.
        bridge.setBibliography({QStringLiteral("ignored")}, false, false);
        QCOMPARE(set.count(), 1);
        QCOMPARE(bridge.bibliography(), QStringLiteral("A<p>C"));
        QCOMPARE(bridge.citationsAndBibliography(), (QStringList {"A", "C", "A<p>C"}));
    }

    void htmlBibliography()
    {
        JSCitations bridge;
        bridge.setBibliographyFormat(JSCitations::Html);
        // The second argument asks for a hanging indent, which in HTML wraps the joined entries as
        // a whole rather than each one.
        bridge.setBibliography({QStringLiteral("A"), QStringLiteral("B")}, true, true);
        QCOMPARE(bridge.bibliography(), QStringLiteral("<hanging-indent>A<p>B</hanging-indent>"));
        bridge.setBibliography({QStringLiteral("A"), QStringLiteral("B")}, false, true);
        QCOMPARE(bridge.bibliography(), QStringLiteral("A<p>B"));
    }

    void rtfBibliography_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("hanging");
        QTest::addColumn<QString>("text");
        // Paragraph settings that are expected in front of an RTF entry in each row below.
        const QString head = QStringLiteral("\\par\\pard\\sl288\\slmult1\\sb0\\sa140");
        QTest::newRow("plain") << "X" << false << head + " X\n";
        // The indent controls follow the head directly, before the space that ends the control
        // words and starts the text.
        QTest::newRow("hanging") << "X" << true << head + "\\li480\\fi-480 X\n";
        // Both the \line control and the raw CR LF behind it are dropped, so "A" and "B" end up
        // side by side.
        QTest::newRow("line breaks") << "A\\line\r\nB" << false << head + " AB\n";
        // The marker becomes indent controls plus a group around the rest of the entry. The space
        // that followed the marker stays inside the braces, hence "{ A}".
        QTest::newRow("margin") << "\\display-left-margin A" << false
                                << head + " \\li640\\ri0\\lin640\\rin0\\fi-640{ A}\n";
        // A doubled backslash is a literal backslash in RTF, so this is text that only looks like
        // the marker and must pass through unchanged.
        QTest::newRow("escaped margin")
                << "\\\\display-left-margin A" << false << head + " \\\\display-left-margin A\n";
    }

    void rtfBibliography()
    {
        QFETCH(QString, entry);
        QFETCH(bool, hanging);
        QFETCH(QString, text);
        JSCitations bridge;
        bridge.setBibliographyFormat(JSCitations::Rtf);
        bridge.setBibliography({entry}, hanging, true);
        QCOMPARE(bridge.bibliography(), text);
    }

    void formatChangeDropsWhatWasStored()
    {
        JSCitations bridge;
        bridge.setBibliographyFormat(JSCitations::Html);
        bridge.setCitation(0, QStringLiteral("A"), QStringLiteral("CITATION-0"));
        // Setting the format already in use keeps the stored data: the size of 2 is one citation
        // plus the bibliography element.
        bridge.setBibliographyFormat(JSCitations::Html);
        QCOMPARE(bridge.citationsAndBibliography().size(), 2);
        bridge.setBibliographyFormat(JSCitations::Rtf);
        // A real change of format drops the citation, leaving just the empty bibliography element.
        QCOMPARE(bridge.citationsAndBibliography(), QStringList {QString()});
        QCOMPARE(bridge.bibliographyFormat(), JSCitations::Rtf);

        // clean goes further than a format change: it also resets the ready flag and puts the
        // format back to NotSet.
        bridge.setEngineReady(true);
        bridge.clean();
        QVERIFY(!bridge.engineReady());
        QCOMPARE(bridge.bibliographyFormat(), JSCitations::NotSet);
    }

    void answersOfAnEndedRequestAreDropped()
    {
        JSCitations bridge;
        QSignalSpy set(&bridge, &JSCitations::bibliographySet);
        // clean names the request now awaited, setRequest the one whose answer is coming in. Both
        // are 1 here, so the citation is accepted.
        bridge.clean(1);
        bridge.setRequest(1);
        bridge.setCitation(0, QStringLiteral("first"), QStringLiteral("CITATION-0"));

        // Request 1 was given up; its answer comes in while 2 is awaited.
        bridge.clean(2);
        bridge.setCitation(0, QStringLiteral("late"), QStringLiteral("CITATION-0"));
        bridge.setBibliography({QStringLiteral("late entry")}, false, true);
        QCOMPARE(set.count(), 0);
        // The citation "first" is gone as well, because clean(2) dropped what request 1 had
        // stored.
        QCOMPARE(bridge.citationsAndBibliography(), QStringList {QString()});

        // Now both numbers are 2 and the same kind of calls is stored again.
        bridge.setRequest(2);
        bridge.setCitation(0, QStringLiteral("second"), QStringLiteral("CITATION-0"));
        bridge.setBibliography({QStringLiteral("entry")}, false, true);
        QCOMPARE(set.count(), 1);
        QCOMPARE(bridge.citationsAndBibliography(), (QStringList {"second", "entry"}));

        // After the engine has moved on, nothing of request 2 lands either.
        bridge.clean(3);
        bridge.setBibliography({QStringLiteral("again")}, false, true);
        // The count stays at 1: the bridge awaits 3 while the answer still belongs to request 2.
        QCOMPARE(set.count(), 1);
    }

    // The page hands a request's whole answer over at once: the citations by
    // position (a missing document's shown as such), then the bibliography.
    void wholeAnswerInOneHandOver()
    {
        JSCitations bridge;
        QSignalSpy set(&bridge, &JSCitations::bibliographySet);
        bridge.clean(4);
        // Request 3 does not match the awaited 4, so the whole hand-over is discarded and no
        // signal is sent.
        bridge.setRequest(3);
        bridge.setResults({QStringLiteral("stale")}, {QStringLiteral("CITATION-0")},
                          {QStringLiteral("stale entry")}, false, true);
        QCOMPARE(set.count(), 0);

        bridge.setRequest(4);
        // Texts and ids are parallel lists: the id at index 1 ends in "-deleted", so the text at
        // index 1 is replaced by the placeholder while its neighbours keep theirs.
        bridge.setResults({QStringLiteral("(Lopes 2019)"), QStringLiteral("(Okafor 2020)"),
                           QStringLiteral("(Ruiz 2021)")},
                          {QStringLiteral("CITATION-0"), QStringLiteral("CITATION-1-deleted"),
                           QStringLiteral("CITATION-2")},
                          {QStringLiteral("A"), QStringLiteral("B")}, true, true);
        QCOMPARE(set.count(), 1);
        QCOMPARE(bridge.citationsAndBibliography(),
                 (QStringList {"(Lopes 2019)", "{Document not in library}", "(Ruiz 2021)",
                               "<hanging-indent>A<p>B</hanging-indent>"}));

        // A style without a bibliography lists the citations instead.
        bridge.clean(5);
        bridge.setRequest(5);
        bridge.setResults({QStringLiteral("1"), QStringLiteral("2")},
                          {QStringLiteral("CITATION-0"), QStringLiteral("CITATION-1")}, {}, false,
                          false);
        // The spy counts over the whole test: none for the stale answer, one for request 4 and one
        // for request 5.
        QCOMPARE(set.count(), 2);
        QCOMPARE(bridge.citationsAndBibliography(), (QStringList {"1", "2", "1<p>2"}));
    }

    void unitTestsAndCompare()
    {
        JSCitations bridge;
        QSignalSpy passed(&bridge, &JSCitations::unitTestsPassed);
        QSignalSpy failed(&bridge, &JSCitations::unitTestsFailed);
        // Equal counts are a pass only if something ran: 0 and 0 fails, 3 and 3 passes, 2 and 3
        // fails, which gives one pass and two failures.
        bridge.unitTestsFinished(0, 0, QString());
        bridge.unitTestsFinished(3, 3, QString());
        bridge.unitTestsFinished(2, 3, QStringLiteral("one"));
        QCOMPARE(passed.count(), 1);
        QCOMPARE(failed.count(), 2);
        QCOMPARE(bridge.localeAwareCaseInsensitiveStringCompare(QStringLiteral("abc"),
                                                                QStringLiteral("ABC")),
                 0);
        // By character code "B" (66) would sort before "a" (97), so a negative result shows that
        // letters are compared without regard to case.
        QVERIFY(bridge.localeAwareCaseInsensitiveStringCompare(QStringLiteral("a"),
                                                               QStringLiteral("B"))
                < 0);
    }
};

CORVANTA_TEST_CLASS(JSCitationsTest)
#include "tst_JSCitations.moc"
