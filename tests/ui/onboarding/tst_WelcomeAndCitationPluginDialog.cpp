/*
 * Builds the two dialogs directly, clicks their child widgets and compares the result with plain
 * strings. What a card displays and what the log holds are each flattened to text by small
 * helpers, and sister helpers build the expected text, so one comparison covers several
 * properties. The tests with a matching _data slot run once per row. Global settings are the state
 * shared between tests, and cleanup() resets the two keys written here. A dialog has to be shown
 * through open() before its cards are read with look() or clicked.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/FormField.h"
#include "ui/StoredGlobalSetting.h"

#include "localData/Event.h"
#include "localData/FakeEventLog.h"
#include "shared/settings/Settings.h"
#include "ui/onboarding/DocImportWidget.h"
#include "ui/onboarding/PluginInstalledDialog.h"
#include "ui/onboarding/WelcomeAndCitationPluginDialog.h"
#include "ui/onboarding/WelcomeAndCitationPluginWidget.h"
#include "ui/onboarding/WordPluginWidget.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

// The welcome dialog and the plug-in installed dialog driven with clicks
// offscreen: the cards shown for each answer about the word processors, the
// "do not show again" box against the settings file in the test's home, and
// the usage events in an in-memory log.
class WelcomeAndCitationPluginDialogTest : public QObject
{
    Q_OBJECT

    static QList<WordPluginWidget *> cards(QWidget *dialog)
    {
        // The search covers all descendants and includes hidden widgets, so a count of one also
        // proves that no second card is kept out of sight. Callers use first(), which needs a
        // non-empty list.
        return dialog->findChildren<WordPluginWidget *>();
    }

    // Turns each event into one line, in log order: the type number, then name=value pairs in the
    // order the event holds them, separated by spaces. Comparing the whole list therefore also
    // catches extra, missing or reordered events.
    static QStringList recorded(const FakeEventLog &log)
    {
        QStringList lines;
        for (int i = 0; i < log.count(); ++i) {
            const Event event = log.fetchEvent(i);
            QStringList parts {QString::number(event.type())};
            for (const auto &attribute : event.attributes())
                parts.append(Event::attributeName(attribute.first) + QLatin1Char('=')
                             + attribute.second.toString());
            lines.append(parts.join(QLatin1Char(' ')));
        }
        return lines;
    }

    // Expected line for one click, in the format recorded() produces. The parameters come action
    // first, but the text has the location first: click("guidesButton",
    // "WelcomeAndCitationPluginWidget") ends in "Location=WelcomeAndCitationPluginWidget
    // Action=guidesButton Method=Unverified".
    static QString click(const char *action, const char *location)
    {
        // The event type fills %1, then the two-string arg() fills %2 and %3 in a single pass, so
        // the location must be passed before the action.
        return QStringLiteral("%1 Location=%2 Action=%3 Method=Unverified")
                .arg(int(Event::UserInteraction))
                .arg(QLatin1String(location), QLatin1String(action));
    }

    // What a card shows: title, state, whether it offers the installation
    // and whether it shows its image.
    static QString look(WordPluginWidget *card)
    {
        // isVisible() is true only when the parents are shown too, so on a dialog that was never
        // opened both flags would read "-". An opened card without its plug-in gives title|NOT
        // INSTALLED|install|-.
        return QStringList {formField<QLabel>(card, "pluginTitle")->text(),
                            formField<QPushButton>(card, "pluginStatusButton")->text(),
                            formField<QPushButton>(card, "pluginInstallButton")->isVisible()
                                    ? QStringLiteral("install")
                                    : QStringLiteral("-"),
                            formField<QPushButton>(card, "pluginImageButton")->isVisible()
                                    ? QStringLiteral("image")
                                    : QStringLiteral("-")}
                .join(QLatin1Char('|'));
    }

    // Counterpart of look() for a card whose plug-in is present: no install button, image shown.
    // The title comes from the parameters the widget class publishes, while the state word is
    // fixed here, so changing that word fails the tests.
    static QString installedLook(const WordPluginWidget::PluginParams &params)
    {
        return QStringList {QLatin1String(params.title), QStringLiteral("INSTALLED"),
                            QStringLiteral("-"), QStringLiteral("image")}
                .join(QLatin1Char('|'));
    }
    // The reverse of installedLook(): the install button is offered and the image button stays
    // hidden.
    static QString notInstalledLook(const WordPluginWidget::PluginParams &params)
    {
        return QStringList {QLatin1String(params.title), QStringLiteral("NOT INSTALLED"),
                            QStringLiteral("install"), QStringLiteral("-")}
                .join(QLatin1Char('|'));
    }

    // Shows the dialog without blocking, so the test keeps control and can send clicks. It returns
    // void because QVERIFY leaves the function with a bare return; on failure that ends this
    // helper and not the calling test.
    static void open(QDialog *dialog)
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog, TestTime::scaled(5000)));
    }

private slots:
    // QtTest calls this after each test function and each data row, also after a failed one.
    // Without it a stored false would leak into the next row, and the "defaults" row of
    // showingDialogNeeded relies on both keys being absent.
    void cleanup()
    {
        Settings::global()->remove(Settings::Feature_WelcomeAndCitationPluginDialog);
        Settings::global()->remove(Settings::General_WelcomeAndCitationPluginDialogShowAgain);
    }

    // The four flags stand in the order of the dialog's constructor arguments: both "found" flags
    // first, then both "installed" flags.
    void cardsFollowThePluginStates_data()
    {
        QTest::addColumn<bool>("wordFound");
        QTest::addColumn<bool>("libreOfficeFound");
        QTest::addColumn<bool>("wordInstalled");
        QTest::addColumn<bool>("libreOfficeInstalled");
        QTest::addColumn<QString>("card"); // empty: no plug-in card

        QTest::newRow("none") << false << false << false << false << QString();
        // An installed flag counts only together with its found flag: here the dialog must show no
        // card and report state 0.
        QTest::newRow("installed without found") << false << false << true << true << QString();
        QTest::newRow("word installed")
                << true << false << true << false << installedLook(WordPluginWidget::wordParams);
        QTest::newRow("word not installed") << true << false << false << false
                                            << notInstalledLook(WordPluginWidget::wordParams);
        QTest::newRow("libreoffice installed")
                << false << true << false << true
                << installedLook(WordPluginWidget::writerOfficeParams);
        QTest::newRow("libreoffice not installed")
                << false << true << false << false
                << notInstalledLook(WordPluginWidget::writerOfficeParams);
        // With both word processors found, Word gets the single card, and its own installed flag
        // decides the look.
        QTest::newRow("both present")
                << true << true << true << false << installedLook(WordPluginWidget::wordParams);
    }

    void cardsFollowThePluginStates()
    {
        QFETCH(bool, wordFound);
        QFETCH(bool, libreOfficeFound);
        QFETCH(bool, wordInstalled);
        QFETCH(bool, libreOfficeInstalled);
        QFETCH(QString, card);
        WelcomeAndCitationPluginDialog dialog(wordFound, libreOfficeFound, wordInstalled,
                                              libreOfficeInstalled, nullptr);
        open(&dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Welcome to Corvanta"));
        QCOMPARE(dialog.findChildren<DocImportWidget *>().size(), 1);
        auto *panel = dialog.findChild<WelcomeAndCitationPluginWidget *>();
        QVERIFY(panel);
        // The vertical rule between the cards is the only one of its kind.
        int verticalLines = 0;
        // QLabel and other widgets derive from QFrame, so the search returns them as well; the
        // frame shape picks out the real vertical rules.
        for (QFrame *frame : panel->findChildren<QFrame *>())
            verticalLines += frame->frameShape() == QFrame::VLine ? 1 : 0;

        // Without a card the rule and the state flags must be absent too, and the import text is
        // left to set the width of the dialog.
        if (card.isEmpty()) {
            QVERIFY(cards(&dialog).isEmpty());
            QCOMPARE(verticalLines, 0);
            QCOMPARE(int(dialog.getPluginStates()), 0);
            auto *text = formField<QLabel>(&dialog, "importTextlLabel");
            QVERIFY(text->width() >= 400);
            // The dialog is as wide as its text: none of it is cut off.
            const QRect shown(text->mapTo(&dialog, QPoint(0, 0)), text->size());
            // The label's rectangle is mapped into dialog coordinates first, because its own
            // position is relative to its direct parent.
            QVERIFY(dialog.rect().contains(shown));
            // heightForWidth() gives the height the wrapped text needs at the current width; a
            // smaller label would lose its last lines.
            QVERIFY(text->height() >= text->heightForWidth(text->width()));
            return;
        }
        QCOMPARE(cards(&dialog).size(), 1);
        QCOMPARE(verticalLines, 1);
        WordPluginWidget *shown = cards(&dialog).first();
        QCOMPARE(look(shown), card);
        auto *state = formField<QPushButton>(shown, "pluginStatusButton");
        // look() has just matched the state text against the row, so it can now choose which style
        // and icon to expect.
        const bool installed = state->text() == QLatin1String("INSTALLED");
        QCOMPARE(state->styleSheet(),
                 WelcomeAndCitationPluginWidget::getStateButtonStyle(installed));
        QCOMPARE(state->icon().isNull(), !installed);
        if (installed) {
            // The green is written out because the comparison above takes its expected value from
            // the same class and would still pass if the colour changed there.
            QVERIFY(state->styleSheet().contains(QLatin1String("rgb(38, 153, 21)")));
            // The citation picture, not the preview behind the install button.
            const QImage image = formField<QPushButton>(shown, "pluginImageButton")
                                         ->icon()
                                         .pixmap(272, 104)
                                         .toImage();
            // The expected picture is looked up from the state flags the dialog reports, which
            // ties the flags to the image. Both sides are rendered at 272 by 104, since images of
            // different sizes never compare equal.
            const QImage expected
                    = QIcon(QLatin1String(WordPluginWidget::pluginParamsForPluginState(
                                                  dialog.getPluginStates())
                                                  .image))
                              .pixmap(272, 104)
                              .toImage();
            // Two null images compare equal, so a picture missing from the resources would
            // otherwise pass the comparison below.
            QVERIFY(!expected.isNull());
            QCOMPARE(image, expected);
        }
    }

    // Compares the style sheets character by character, so even a changed space fails. The dialog
    // is not shown, as texts and style sheets can be read without that.
    void styleTexts()
    {
        QCOMPARE(WelcomeAndCitationPluginWidget::getStateButtonStyle(true),
                 QStringLiteral("QPushButton {background: rgb(38, 153, 21);border: 0px;"
                                "border-radius: 7px;color: white;font: 9px;}"));
        QCOMPARE(WelcomeAndCitationPluginWidget::getStateButtonStyle(false),
                 QStringLiteral("QPushButton {background: grey;border: 0px;border-radius: 7px;"
                                "color: white;font: 9px;}"));
        // Word found but not installed, the state in which the card carries the preview image and
        // the text checked below.
        WelcomeAndCitationPluginDialog dialog(true, false, false, false, nullptr);
        QCOMPARE(formField<QPushButton>(&dialog, "importButton")->styleSheet(),
                 QStringLiteral("QPushButton {background: rgb(12, 96, 133);border: 1px;"
                                "border-radius: 5px;font: 12px;color: white}"
                                "QPushButton:pressed {background: grey;}"));
        QCOMPARE(formField<QPushButton>(&dialog, "guidesButton")->styleSheet(),
                 QStringLiteral("QPushButton {background: white;border: 1px solid rgb(12, 96, "
                                "133);border-radius: 5px;color: rgb(12, 96, 133);}"
                                "QPushButton:pressed {background: grey;}"));
        QCOMPARE(formField<QPushButton>(&dialog, "guidesButton")->text(),
                 QStringLiteral("Read online help guides"));
        // The description comes from wordNotInstallParams, although the title of the same card
        // matches wordParams; the two parameter sets have to stay in step.
        QCOMPARE(formField<QLabel>(&dialog, "pluginText")->text(),
                 QLatin1String(WordPluginWidget::wordNotInstallParams.description));
        QCOMPARE(formField<QWidget>(&dialog, "pluginImageWidget")->styleSheet(),
                 QStringLiteral("QWidget {background-image: "
                                "url(:/images/onboarding/wordPlugin/word-preview.png); "
                                "border: none}"));
        // The expected colour is read from the widget's own palette, so the check does not depend
        // on the platform theme.
        QCOMPARE(formField<QWidget>(&dialog, "bottomWidget")->styleSheet(),
                 QStringLiteral("background-color:%1;")
                         .arg(formField<QWidget>(&dialog, "bottomWidget")
                                      ->palette()
                                      .color(QPalette::Window)
                                      .name()));
    }

    // Follows one card through two installation reports. The pointer fetched at the start is used
    // to the end, so the dialog must update that card in place and not replace it.
    void installReportsSwitchTheLook()
    {
        FakeEventLog log;
        WelcomeAndCitationPluginDialog dialog(true, false, false, false, &log);
        open(&dialog);
        WordPluginWidget *card = cards(&dialog).first();
        QCOMPARE(look(card), notInstalledLook(WordPluginWidget::wordParams));

        // The install button asks for Word's plug-in once and records it.
        QSignalSpy word(&dialog, &WelcomeAndCitationPluginDialog::wordPlugin);
        // The second spy shows that the request goes to Word alone.
        QSignalSpy libreOffice(&dialog, &WelcomeAndCitationPluginDialog::libreOfficePlugin);
        QTest::mouseClick(formField<QPushButton>(card, "pluginInstallButton"), Qt::LeftButton);
        QTRY_COMPARE(word.count(), 1);
        QCOMPARE(libreOffice.count(), 0);
        // The location names the card's class and not the dialog, because the click is logged for
        // the widget that owns the button.
        QCOMPARE(recorded(log), QStringList {click("pluginInstallButton", "WordPluginWidget")});

        dialog.onPluginInstalled(WordProcessorPluginInstaller::MSOffice);
        QCOMPARE(look(card), installedLook(WordPluginWidget::wordParams));
        QCOMPARE(card->pluginStates(),
                 WordPluginWidget::WordFound | WordPluginWidget::WordPluginInstalled);
        // The latest report wins: the card switches to LibreOffice although Word is already
        // installed and LibreOffice was not found at construction. This differs from the "both
        // present" row, where Word is preferred.
        dialog.onPluginInstalled(WordProcessorPluginInstaller::LibreOffice);
        QCOMPARE(look(card), installedLook(WordPluginWidget::writerOfficeParams));
        QCOMPARE(cards(&dialog).size(), 1);
    }

    void showingDialogNeeded_data()
    {
        // QVariant columns allow a third case beside true and false: an invalid value means the
        // key is not written at all.
        QTest::addColumn<QVariant>("feature");
        QTest::addColumn<QVariant>("showAgain");
        QTest::addColumn<bool>("needed");
        // With neither key stored the dialog is wanted, so both settings must count as on by
        // default.
        QTest::newRow("defaults") << QVariant() << QVariant() << true;
        QTest::newRow("both on") << QVariant(true) << QVariant(true) << true;
        QTest::newRow("feature off") << QVariant(false) << QVariant(true) << false;
        QTest::newRow("not again") << QVariant(true) << QVariant(false) << false;
        QTest::newRow("both off") << QVariant(false) << QVariant(false) << false;
    }

    void showingDialogNeeded()
    {
        QFETCH(QVariant, feature);
        QFETCH(QVariant, showAgain);
        QFETCH(bool, needed);
        // Settings are written before the dialog is built, because the initial state of its check
        // box is compared with them below.
        if (feature.isValid())
            Settings::global()->setValue(Settings::Feature_WelcomeAndCitationPluginDialog, feature);
        if (showAgain.isValid())
            Settings::global()->setValue(Settings::General_WelcomeAndCitationPluginDialogShowAgain,
                                         showAgain);
        QCOMPARE(WelcomeAndCitationPluginDialog::showingDialogNeeded(), needed);
        WelcomeAndCitationPluginDialog dialog(false, false, false, false, nullptr);
        // The box mirrors the combined answer and not just its own key: in the "feature off" row
        // showAgain is true, yet the box must be ticked.
        QCOMPARE(formField<QCheckBox>(&dialog, "dontShowAgainCheckBox")->isChecked(), !needed);
    }

    void dontShowAgainReachesTheSettingsFile()
    {
        WelcomeAndCitationPluginDialog dialog(false, true, false, false, nullptr);
        open(&dialog);
        auto *box = formField<QCheckBox>(&dialog, "dontShowAgainCheckBox");
        QVERIFY(!box->isChecked());
        // Clicks 5 pixels from the left edge, on the tick box itself. The widget can be wider than
        // its box and label, and a click in the empty part, such as the centre, would not toggle
        // it.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
        QVERIFY(box->isChecked());
        // The stored value is the inverse of the box: ticked means false. The key is spelled out,
        // so renaming it, which would lose the choices users have already stored, fails here.
        QCOMPARE(storedGlobalSetting("General/welcomeAndCitationPluginDialogShowAgain"),
                 QVariant(false));
        QVERIFY(!WelcomeAndCitationPluginDialog::showingDialogNeeded());
        // Unticking must write true explicitly; removing the key would not satisfy the comparison.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
        QCOMPARE(storedGlobalSetting("General/welcomeAndCitationPluginDialogShowAgain"),
                 QVariant(true));
    }

    void closingIsRecordedOnce_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<QString>("event");
        QTest::newRow("Close") << true
                               << click("closePushButton", "WelcomeAndCitationPluginDialog");
        QTest::newRow("title bar")
                << false << click("titleBarCloseIcon", "WelcomeAndCitationPluginDialog");
    }

    // Both ways of closing must hide the dialog and leave exactly one event, each with its own
    // action name. Comparing the full list fails if the Close button also records the title bar's
    // event.
    void closingIsRecordedOnce()
    {
        QFETCH(bool, byButton);
        QFETCH(QString, event);
        FakeEventLog log;
        WelcomeAndCitationPluginDialog dialog(true, true, false, false, &log);
        open(&dialog);
        if (byButton)
            QTest::mouseClick(formField<QPushButton>(&dialog, "closePushButton"), Qt::LeftButton);
        else
            dialog.close();
        // Lets queued work run first, so that a late second event would be in the log before it is
        // compared.
        QApplication::processEvents();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(recorded(log), QStringList {event});
    }

    void importButtonAsksForFiles()
    {
        FakeEventLog log;
        WelcomeAndCitationPluginDialog dialog(false, false, false, false, &log);
        open(&dialog);
        QSignalSpy import(&dialog, &WelcomeAndCitationPluginDialog::importFiles);
        // The icon and the logo are push buttons too, but clicking them must not start an import.
        // Events are processed before the zero is checked, so a queued signal would be noticed.
        QTest::mouseClick(formField<QPushButton>(&dialog, "importIconButton"), Qt::LeftButton);
        QTest::mouseClick(formField<QPushButton>(&dialog, "corvantaLogoButton"), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(import.count(), 0);
        QTest::mouseClick(formField<QPushButton>(&dialog, "importButton"), Qt::LeftButton);
        QCOMPARE(import.count(), 1);
        QCOMPARE(import.first(), (QVariantList {QString(), QStringLiteral("DocImportWidget")}));
        // An empty and a null QString compare equal, so the line above cannot tell them apart;
        // this one requires the null string.
        QVERIFY(import.first().first().toString().isNull());
        // Asking for files leaves no usage event in this dialog's log, unlike the guides and
        // install buttons.
        QCOMPARE(log.count(), 0);
    }

    void guidesButtonOpensTheGuides()
    {
        FakeEventLog log;
        // Has to exist before the click, as it collects the address the button opens.
        RecordingDesktopOpener opener;
        WelcomeAndCitationPluginDialog dialog(false, false, false, false, &log);
        open(&dialog);
        QTest::mouseClick(formField<QPushButton>(&dialog, "guidesButton"), Qt::LeftButton);
        QTRY_COMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened.first().path(), QStringLiteral("/guides"));
        // The host is compared with the configured server, so the test holds for whichever server
        // the settings name.
        QCOMPARE(opener.opened.first().host(),
                 Settings::global()->value(Settings::CorvantaWeb_Server).toString());
        QTRY_COMPARE(recorded(log),
                     QStringList {click("guidesButton", "WelcomeAndCitationPluginWidget")});
    }

    void pluginInstalledDialog_data()
    {
        // Enum values travel through the table as int, which QtTest handles without a registered
        // type, and are cast back when the row is used.
        QTest::addColumn<int>("suite");
        QTest::addColumn<int>("states");
        QTest::addColumn<QString>("card");
        QTest::newRow("Word") << int(WordProcessorPluginInstaller::MSOffice)
                              << int(WordPluginWidget::WordFound
                                     | WordPluginWidget::WordPluginInstalled)
                              << installedLook(WordPluginWidget::wordParams);
        QTest::newRow("LibreOffice") << int(WordProcessorPluginInstaller::LibreOffice)
                                     << int(WordPluginWidget::LibreOfficeFound
                                            | WordPluginWidget::LibreOfficePluginInstalled)
                                     << installedLook(WordPluginWidget::writerOfficeParams);
        // OpenOffice shares the LibreOffice flags and card, so this row expects the same result as
        // the one before it.
        QTest::newRow("OpenOffice") << int(WordProcessorPluginInstaller::OpenOffice)
                                    << int(WordPluginWidget::LibreOfficeFound
                                           | WordPluginWidget::LibreOfficePluginInstalled)
                                    << installedLook(WordPluginWidget::writerOfficeParams);
    }

    void pluginInstalledDialog()
    {
        QFETCH(int, suite);
        QFETCH(int, states);
        QFETCH(QString, card);
        // The dialog deletes itself once it is dismissed, so it lives on the heap, and the
        // QPointer turns null at that moment. On the stack it would be destroyed twice.
        QPointer<PluginInstalledDialog> dialog(new PluginInstalledDialog);
        // No state is set until setupDialog() has been told which suite was installed.
        QCOMPARE(int(dialog->pluginState()), 0);
        dialog->setupDialog(WordProcessorPluginInstaller::WordProcessorsSuites(suite));
        open(dialog.data());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Plugin Installed"));
        QCOMPARE(int(dialog->pluginState()), states);
        QCOMPARE(cards(dialog.data()).size(), 1);
        QCOMPARE(look(cards(dialog.data()).first()), card);
        // Its card has no log: a click on the hidden install button records
        // nowhere and asks for nothing.
        QSignalSpy word(cards(dialog.data()).first(), &WordPluginWidget::wordPlugin);
        // click() triggers the button directly and so works while it is hidden, where a simulated
        // mouse click would not.
        formField<QPushButton>(dialog.data(), "pluginInstallButton")->click();
        QApplication::processEvents();
        QCOMPARE(word.count(), 0);

        QTest::mouseClick(formField<QPushButton>(dialog.data(), "pushButton"), Qt::LeftButton);
        // Waits with the event loop running, because a deferred deletion takes place only there.
        QTRY_VERIFY(dialog.isNull());
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file: it
// supplies the meta-object code, through which QtTest also finds the private slots to run.
CORVANTA_TEST_CLASS(WelcomeAndCitationPluginDialogTest)
#include "tst_WelcomeAndCitationPluginDialog.moc"
