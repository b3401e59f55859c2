/*
 * Checks completion in a text field that holds a single value, from typing a prefix through
 * choosing in the popup to the text left in the field. The completer is attached to the field by a
 * helper object, and keys go to the popup while it shows and to the field afterwards.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/details/ExpandingTextEdit.h"
#include "ui/details/TextEditCompleter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QtTest>

class TextEditCompleterTest : public QObject
{
    Q_OBJECT

private slots:
    // The whole field is one value: the text up to the cursor is completed
    // and the popup, while shown, takes Return from the field.
    void completesTheWholeField()
    {
        QStringListModel model(
                {QStringLiteral("Nature"), QStringLiteral("Neuron"), QStringLiteral("Science")});
        QCompleter completer(&model);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new ExpandingTextEdit(&window);
        layout->addWidget(field);
        // Declared after the window and the completer, so it is destroyed before the field and the
        // completer it was given.
        TextEditCompleter textEditCompleter(field, &completer);
        field->setCompleter(&textEditCompleter);
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        QTest::keyClicks(field, QStringLiteral("Neu"));
        QTRY_VERIFY(completer.popup()->isVisible());
        // "Neu" leaves "Neuron" as the only match, so Down is sure to land on it.
        QCOMPARE(completer.completionPrefix(), QStringLiteral("Neu"));
        QTest::keyClick(completer.popup(), Qt::Key_Down);
        QTest::keyClick(completer.popup(), Qt::Key_Return);
        QTRY_VERIFY(!completer.popup()->isVisible());
        QCOMPARE(field->text(), QStringLiteral("Neuron"));
        QCOMPARE(field->textCursor().position(), 6);

        // Without the popup Return reaches the field.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("Neuron\n"));
    }
};

CORVANTA_TEST_CLASS(TextEditCompleterTest)
#include "tst_TextEditCompleter.moc"
