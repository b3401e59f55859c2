/*
 * Checks DocumentListEdit, a line edit that shows cited documents as tokens separated by
 * semicolons, followed by a search hint. Short specs such as "Lee/2001" are turned into citations,
 * reset() puts them into the edit, and the tests then send keys and read back text(), citations()
 * and the searchQueryChanged signal. A token stands for its document as long as its text is
 * intact; once a character is deleted, the rest becomes a search query. The last test covers two
 * small widgets that report mouse presses.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "data/Document.h"
#include "wordProcessorIntegration/ClickableWidget.h"
#include "wordProcessorIntegration/DocumentListEdit.h"
#include "wordProcessorIntegration/NonResponsiveCheckBox.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// "Surname/year" makes a document; an empty surname leaves the authors out.
Document::Pointer documentListEditDocument(const QString &spec)
{
    const QStringList parts = spec.split(QLatin1Char('/'));
    Document::Pointer document = Document::create();
    if (!parts.value(0).isEmpty())
        document->setFieldValue(DocumentEnums::AuthorsField,
                                QVariant::fromValue(QList<QStringList> {
                                        {QStringLiteral("Ann"), parts.value(0)}}));
    document->setFieldValue(DocumentEnums::YearField, parts.value(1).toInt());
    return document;
}

// Every spec gets a document of its own, even when two specs are equal. The tests rely on this
// when they compare pointers to see that similar labels still lead back to the right documents.
QList<CitationCluster::Citation> documentListEditCitations(const QStringList &specs)
{
    QList<CitationCluster::Citation> citations;
    for (const QString &spec : specs) {
        CitationCluster::Citation citation;
        citation.document = documentListEditDocument(spec);
        citations.append(citation);
    }
    return citations;
}

const QString documentListEditAdditionalHint = QStringLiteral("Search for additional reference");

} // namespace

class DocumentListEditTest : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data()
    {
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QString>("shown");

        QTest::newRow("no author") << QStringList {"/2001"} << "No Author 2001";
        // Year 0 counts as no year and is left out of the token.
        QTest::newRow("no year") << QStringList {"Lee/0"} << "Lee";
        // A semicolon ends a token, so one inside a surname has to be dropped from the label.
        QTest::newRow("separator in surname") << QStringList {"Le;e/1999"} << "Lee 1999";
        // Equal labels are numbered from the second on, which keeps the three tokens distinct:
        // plain, then (1), then (2).
        QTest::newRow("one surname and year, three documents")
                << QStringList {"Lee/2001", "Lee/2001", "Lee/2001"}
                << "Lee 2001;Lee 2001 (1);Lee 2001 (2)";
        QTest::newRow("different years") << QStringList {"Lee/2001", "Lee/2002"}
                                         << "Lee 2001;Lee 2002";
    }

    void tokens()
    {
        QFETCH(QStringList, documents);
        QFETCH(QString, shown);

        DocumentListEdit edit;
        const QList<CitationCluster::Citation> cited = documentListEditCitations(documents);
        // reset() returns false when it was given citations and true for an empty list, as
        // emptyResetShowsSearchHint() checks.
        QVERIFY(!edit.reset(cited, QStringLiteral("My Library")));
        QCOMPARE(edit.text(), shown + QLatin1Char(';') + documentListEditAdditionalHint);
        // The hint is selected, so typing replaces it.
        QCOMPARE(edit.selectedText(), documentListEditAdditionalHint);
        // The hint after the last separator must not come back as a citation. Sizes are compared
        // first because at() needs a valid index.
        const QList<CitationCluster::Citation> back = edit.citations();
        QCOMPARE(back.size(), cited.size());
        for (int i = 0; i < cited.size(); ++i)
            QCOMPARE(back.at(i).document, cited.at(i).document);
    }

    void emptyResetShowsSearchHint()
    {
        DocumentListEdit edit;
        QSignalSpy searches(&edit, &DocumentListEdit::searchQueryChanged);
        QVERIFY(edit.reset({}, QStringLiteral("Physics Group")));
        QCOMPARE(edit.text(), QStringLiteral("Search by author, title or year in Physics Group"));
        QCOMPARE(edit.selectedText(), edit.text());
        // A hint is never searched.
        QCOMPARE(searches.size(), 1);
        QCOMPARE(searches.first().first().toString(), QString());
    }

    void deletingOneCharacterDropsTheDocument()
    {
        DocumentListEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit, TestTime::scaled(5000)));
        edit.reset(documentListEditCitations({"Lee/2001", "Kim/1999"}), QStringLiteral("Lib"));
        // Home enters the first token, which selects it as a whole; Left
        // stays inside it, before its last character.
        QTest::keyClick(&edit, Qt::Key_Home);
        QCOMPARE(edit.selectedText(), QStringLiteral("Lee 2001"));
        QTest::keyClick(&edit, Qt::Key_Left);
        QCOMPARE(edit.cursorPosition(), 7);
        QVERIFY(!edit.hasSelectedText());
        // Created after reset() and the cursor keys, so it records only what Delete causes.
        QSignalSpy searches(&edit, &DocumentListEdit::searchQueryChanged);
        QTest::keyClick(&edit, Qt::Key_Delete);

        QVERIFY(edit.text().startsWith(QStringLiteral("Lee 200;Kim 1999")));
        const QList<CitationCluster::Citation> cited = edit.citations();
        // "Lee 200" no longer names a document, so only Kim is left as a citation and the
        // remaining text is searched for.
        QCOMPARE(cited.size(), 1);
        QCOMPARE(cited.first().document->fieldValue<int>(DocumentEnums::YearField), 1999);
        QVERIFY(!searches.isEmpty());
        QCOMPARE(searches.last().first().toString(), QStringLiteral("Lee 200"));
        QCOMPARE(edit.mostRecentSearchQuery(), QStringLiteral("Lee 200"));
    }

    void semicolonReplacesSelection()
    {
        DocumentListEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit, TestTime::scaled(5000)));
        edit.setText(QStringLiteral("smith jones"));
        // Position 5 is the space, and with length 1 it is all that is selected.
        edit.setSelection(5, 1);
        QTest::keyClick(&edit, Qt::Key_Semicolon, Qt::NoModifier);
        QCOMPARE(edit.text(), QStringLiteral("smith;jones"));
    }

    void twoSeparatorsKeepBothDocuments()
    {
        DocumentListEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit, TestTime::scaled(5000)));
        const QList<CitationCluster::Citation> cited =
                documentListEditCitations({"Lee/2001", "Kim/1999"});
        edit.reset(cited, QStringLiteral("Lib"));
        // At the end of the first token, a second separator.
        QTest::keyClick(&edit, Qt::Key_Home);
        // Left and Right drop the selection that Home made and end behind the 8 characters of "Lee
        // 2001". With the token still selected, the semicolon would replace it.
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClick(&edit, Qt::Key_Right);
        QCOMPARE(edit.cursorPosition(), 8);
        QTest::keyClick(&edit, Qt::Key_Semicolon);
        QVERIFY2(edit.text().startsWith(QStringLiteral("Lee 2001;;Kim 1999")),
                 qPrintable(edit.text()));
        const QList<CitationCluster::Citation> back = edit.citations();
        // The empty token between the two separators adds no citation and does not shift the
        // others.
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).document, cited.at(0).document);
        QCOMPARE(back.at(1).document, cited.at(1).document);
    }

    void verticalKeysAndEscapeAreSignalled()
    {
        DocumentListEdit edit;
        edit.setText(QStringLiteral("abc"));
        // From the middle of the text a move in either direction is possible, so the final
        // position check can tell that the keys only signal.
        edit.setCursorPosition(1);
        QSignalSpy moves(&edit, &DocumentListEdit::verticalCursorKeyPress);
        QSignalSpy escapes(&edit, &DocumentListEdit::escapeKeyPressed);
        QTest::keyClick(&edit, Qt::Key_Down);
        QTest::keyClick(&edit, Qt::Key_Up);
        QTest::keyClick(&edit, Qt::Key_Escape);
        QCOMPARE(moves.size(), 2);
        QCOMPARE(moves.at(0).first().toInt(), 1);
        QCOMPARE(moves.at(1).first().toInt(), -1);
        QCOMPARE(escapes.size(), 1);
        QCOMPARE(edit.cursorPosition(), 1);
    }

    void pressOnlyWidgetsReportPresses()
    {
        NonResponsiveCheckBox box(QStringLiteral("Keep"));
        box.resize(120, 30);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box, TestTime::scaled(5000)));
        QSignalSpy boxPresses(&box, &NonResponsiveCheckBox::mousePressed);
        // Inside the indicator, where an ordinary check box would toggle. This one reports the
        // press and leaves its state to setChecked().
        QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(8, 15));
        QCOMPARE(boxPresses.size(), 1);
        QVERIFY(!box.isChecked());
        box.setChecked(true);
        QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(8, 15));
        QVERIFY(box.isChecked());
        QCOMPARE(boxPresses.size(), 2);

        ClickableWidget widget;
        widget.resize(50, 50);
        QSignalSpy widgetPresses(&widget, &ClickableWidget::mousePressed);
        // A press without a release is enough, and the right button counts too.
        QTest::mousePress(&widget, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(widgetPresses.size(), 1);
    }
};

CORVANTA_TEST_CLASS(DocumentListEditTest)
#include "tst_DocumentListEdit.moc"
