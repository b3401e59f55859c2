/*
 * Checks how fillDocumentActionPanel() turns selection counts and two file flags into the label
 * and button of a DocumentSimpleActionPanel. Each row of the table is one selection with its
 * expected texts. The panel is filled twice per row, first with a fixed offer to save and then
 * with the row's values, so anything left over from the first call shows up.
 */
#include "common/TestRegistry.h"

#include "ui/CustomDocumentsViewPresenter.h"
#include "ui/DocumentSimpleActionPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class CustomDocumentsViewPresenterTest : public QObject
{
    Q_OBJECT

private slots:
    void actionPanelTexts_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("notInLibrary");
        QTest::addColumn<bool>("allHaveFiles");
        QTest::addColumn<bool>("noneHaveFiles");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");

        // The count is spelled out only when part of the selection is missing from the library,
        // here 2 of 3; when all of it is missing the text says "These documents" or "This
        // document".
        QTest::newRow("two of three, both with PDFs")
                << 3 << 2 << true << false << "2 of 3 documents are not in your library"
                << "Save PDF";
        // Both flags false means a mixture, so the button promises neither a PDF nor references.
        QTest::newRow("one with and one without a file")
                << 2 << 2 << false << false << "These documents are not in your library"
                << "Save";
        QTest::newRow("neither with a file")
                << 2 << 2 << false << true << "These documents are not in your library"
                << "Save References";
        QTest::newRow("one without files")
                << 1 << 1 << false << true << "This document is not in your library"
                << "Save Reference";
        QTest::newRow("one with a PDF")
                << 1 << 1 << true << false << "This document is not in your library"
                << "Save PDF";
        // Nothing to save: the flags stay as they start.
        QTest::newRow("all saved") << 2 << 0 << true << true << "Saved to library" << QString();
    }

    // The panel tells how many selected documents are not in the library
    // and offers the button that fits their files; with nothing left to
    // save the button goes.
    void actionPanelTexts()
    {
        QFETCH(int, selected);
        QFETCH(int, notInLibrary);
        QFETCH(bool, allHaveFiles);
        QFETCH(bool, noneHaveFiles);
        QFETCH(QString, text);
        QFETCH(QString, button);

        DocumentSimpleActionPanel panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The children are found by object name, so renaming either one breaks this test.
        QLabel *label = panel.findChild<QLabel *>(QStringLiteral("actionLabel"));
        QPushButton *action = panel.findChild<QPushButton *>(QStringLiteral("actionButton"));
        QVERIFY(label);
        QVERIFY(action);
        // A panel that offered a save before.
        fillDocumentActionPanel(&panel, 1, 1, true, false);
        QVERIFY(action->isVisible());

        fillDocumentActionPanel(&panel, selected, notInLibrary, allHaveFiles, noneHaveFiles);
        QCOMPARE(label->text(), text);
        // An empty button text in the row means that the button must be hidden. isVisible() also
        // needs a shown parent, which is why the panel is exposed first.
        QCOMPARE(action->isVisible(), !button.isEmpty());
        // Hiding is not enough: the "Save PDF" left by the first call has to be cleared as well.
        QCOMPARE(action->text(), button);
    }
};

CORVANTA_TEST_CLASS(CustomDocumentsViewPresenterTest)
#include "tst_CustomDocumentsViewPresenter.moc"
