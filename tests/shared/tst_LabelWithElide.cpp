/*
 * Holds a label to set widths and compares the text it shows with the full text it was given, to
 * check that it shortens, grows back and asks for no width.
 */
#include "common/TestRegistry.h"

#include <QtTest>

#include "ui/widgets/LabelWithElide.h"

class LabelWithElideTest : public QObject
{
    Q_OBJECT

private:
    const QString m_text
            = QStringLiteral("Importing file 12 of 345 from a folder with a long name");

private slots:
    void elidesToItsWidthAndGrowsBack()
    {
        LabelWithElide label;
        label.resize(60, 20);
        // A hidden widget gets its resize events only when shown.
        label.show();
        label.setText(m_text);
        QVERIFY(label.text() != m_text);
        QVERIFY(label.text().endsWith(QChar(0x2026)));
        QVERIFY(label.fontMetrics().horizontalAdvance(label.text()) <= 60);
        const QString narrow = label.text();

        // Half the full width holds more than the 60 pixels did but not everything, so the label
        // has to shorten the full text anew and not the piece it shows.
        label.resize(label.fontMetrics().horizontalAdvance(m_text) / 2, 20);
        QVERIFY(label.text().length() > narrow.length());

        label.resize(label.fontMetrics().horizontalAdvance(m_text) + 10, 20);
        QCOMPARE(label.text(), m_text);
    }

    void textGivenAtConstructionIsShownWhole()
    {
        LabelWithElide label(m_text);
        QCOMPARE(label.text(), m_text);
    }

    void takesNoWidthOfItsOwn()
    {
        LabelWithElide label;
        label.setText(m_text);
        // A least width of zero lets a layout make the label narrower than its text.
        QCOMPARE(label.minimumSizeHint().width(), 0);
        QVERIFY(label.minimumSizeHint().height() > 0);
    }
};

CORVANTA_TEST_CLASS(LabelWithElideTest)
#include "tst_LabelWithElide.moc"
