/*
 * Checks the grey hint, the hover and focus painting and the tracking of unsaved edits of a
 * DetailsLineEdit in a small shown window. Each test builds a DetailsLineEditForm, which starts
 * with the focus on the plain line edit, then moves focus, mouse or text and reads the field's
 * state or its grabbed pixels.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/GreyTextProbe.h"
#include "ui/HintProbe.h"

#include "ui/details/DetailsLineEdit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QtTest>

namespace {

// A field beside a plain line edit that can take the focus away.
struct DetailsLineEditForm
{
    DetailsLineEditForm()
    {
        // The window is the parent of the layout and both edits and deletes them, so the form
        // keeps plain pointers.
        auto *layout = new QHBoxLayout(&window);
        field = new DetailsLineEdit(&window);
        other = new QLineEdit(&window);
        // Its size hint is ignored: a stretch gives it its width.
        layout->addWidget(field, 2);
        layout->addWidget(other, 1);
        window.resize(400, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        focus(other);
    }

    bool greyTextIsShown() const { return ::greyTextIsShown(field); }

    void focus(QWidget *widget)
    {
        widget->setFocus(Qt::MouseFocusReason);
        // Waits for the focus to arrive, so callers can check its effects right away.
        QTRY_VERIFY(widget->hasFocus());
    }

    // Declared before the window, so it exists first and is destroyed last.
    HintProbe steadyCursor;
    QWidget window;
    DetailsLineEdit *field;
    QLineEdit *other;
};

bool isNear(const QColor &actual, const QColor &expected)
{
    // Allows a small rounding difference: 225 matches 223 to 227, in each channel separately.
    return qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.green() - expected.green()) <= 2
            && qAbs(actual.blue() - expected.blue()) <= 2;
}

} // namespace

class DetailsLineEditTest : public QObject
{
    Q_OBJECT

private slots:
    void greyHintShowsWhileEmptyAndUnfocused()
    {
        DetailsLineEditForm form;
        form.field->setGreyText(QStringLiteral("Add URL..."));
        QVERIFY(form.greyTextIsShown());
        form.focus(form.field);
        QVERIFY(!form.greyTextIsShown());
        form.focus(form.other);
        QVERIFY(form.greyTextIsShown());
        // The focus is on the other edit here, so the text alone hides the hint.
        form.field->setText(QStringLiteral("https://example.org"));
        QVERIFY(!form.greyTextIsShown());
    }

    void hoverFillsAndFocusOutlines()
    {
        DetailsLineEditForm form;
        const QColor hover(225, 225, 225);
        const QPoint middle = form.field->rect().center();
        const QPoint topEdge(middle.x(), 0);
        // Baseline without the mouse, so the later match must come from hovering.
        QVERIFY(!isNear(form.field->grab().toImage().pixelColor(middle), hover));

        QTest::mouseMove(form.field, middle);
        QTRY_VERIFY(form.field->isHovered());
        QImage image = form.field->grab().toImage();
        QVERIFY2(isNear(image.pixelColor(middle), hover),
                 qPrintable(image.pixelColor(middle).name()));
        // Rounded: the very corner stays clear.
        QVERIFY(!isNear(image.pixelColor(0, 0), hover));

        // The hover has to end first, or its fill would colour the middle pixel checked below.
        QTest::mouseMove(&form.window, form.other->geometry().center());
        QTRY_VERIFY(!form.field->isHovered());
        form.focus(form.field);
        image = form.field->grab().toImage();
        // darker(200) halves the brightness, so the outline is a grey of about 112.
        QVERIFY2(isNear(image.pixelColor(topEdge), hover.darker(200)),
                 qPrintable(image.pixelColor(topEdge).name()));
        QVERIFY(!isNear(image.pixelColor(middle), hover));
        QVERIFY(!isNear(image.pixelColor(middle), hover.darker(200)));
    }

    void unsavedChangesAreEditsSinceSetText()
    {
        DetailsLineEditForm form;
        form.field->setText(QStringLiteral("10.1000/182"));
        QVERIFY(!form.field->hasUnsavedChanges());
        form.focus(form.field);
        QTest::keyClick(form.field, Qt::Key_End);
        QTest::keyClicks(form.field, QStringLiteral("3"));
        QVERIFY(form.field->hasUnsavedChanges());
        // The text is 10.1000/182 again, so the flag must clear and not merely remember that a key
        // was pressed.
        QTest::keyClick(form.field, Qt::Key_Backspace);
        QVERIFY(!form.field->hasUnsavedChanges());
    }
};

CORVANTA_TEST_CLASS(DetailsLineEditTest)
#include "tst_DetailsLineEdit.moc"
