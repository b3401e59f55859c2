/*
 * Checks where a combo box places its text, and that the text's width follows the current item.
 */
#include "common/TestRegistry.h"

#include "ui/widgets/ComboBox.h"

#include <QtTest>

class ComboBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void textSitsFourPixelsInAndCentred()
    {
        ComboBox box;
        box.addItems({QStringLiteral("Journal Article"), QStringLiteral("Book")});
        box.resize(200, 30);
        // Grabbing paints the box without showing it, so textRect() is read after a paint.
        box.grab();
        const QSize textSize
                = box.fontMetrics().size(Qt::TextSingleLine, QStringLiteral("Journal Article"));
        // A text 16 pixels high in the 30-pixel box starts at y = 7.
        QCOMPARE(box.textRect(), QRect(QPoint(4, (30 - textSize.height()) / 2), textSize));

        box.setCurrentIndex(1);
        box.grab();
        QCOMPARE(box.textRect().width(),
                 box.fontMetrics().size(Qt::TextSingleLine, QStringLiteral("Book")).width());
    }
};

CORVANTA_TEST_CLASS(ComboBoxTest)
#include "tst_ComboBox.moc"
