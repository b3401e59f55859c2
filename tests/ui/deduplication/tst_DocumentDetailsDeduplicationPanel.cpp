/*
 * Checks the panel that guides the user through merging duplicates: its texts and buttons in each
 * state, its signals and its help link. DedupPanelForm creates the panel and looks up its widgets
 * by object name, and tests that click or check visibility must call show() first. The state test
 * is driven by a table of short coded strings that are turned into calls on the panel. The link
 * tests share one expected address, written out in full.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "shared/settings/Settings.h"
#include "ui/deduplication/DocumentDetailsDeduplicationPanel.h"
#include "ui/widgets/LabelLinkNoUnderlined.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The widgets belong to the panel, so these pointers are valid only as long as this object.
struct DedupPanelForm
{
    DedupPanelForm()
    {
        // A fixed starting size keeps the text layout independent of the panel's size hint.
        panel.resize(379, 120);
        // A lookup yields null if the name or type does not match; formAsDrawn checks all four
        // pointers.
        title = panel.findChild<QLabel *>(QStringLiteral("titleLabel"));
        details = panel.findChild<LabelLinkNoUnderlined *>(QStringLiteral("detailsLabel"));
        confirmation = panel.findChild<QPushButton *>(QStringLiteral("confirmation"));
        notADuplicate = panel.findChild<QPushButton *>(QStringLiteral("notADuplicate"));
    }

    // isVisible() is true for a child only when its parents are shown too, and clicks need an
    // exposed window, so tests must verify this result before either.
    bool show()
    {
        panel.show();
        return QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000));
    }

    DocumentDetailsDeduplicationPanel panel;
    QLabel *title = nullptr;
    LabelLinkNoUnderlined *details = nullptr;
    QPushButton *confirmation = nullptr;
    QPushButton *notADuplicate = nullptr;
};

// Spelled out instead of taken from moreInformationUrl(), so that the function is compared with an
// independent value.
const char dedupPanelArticle[]
        = "https://support.corvanta.com/app/answers/detail/a_id/19611/kw/duplicates/supporthub/"
          "corvanta/";

} // namespace

class DocumentDetailsDeduplicationPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void formAsDrawn()
    {
        DedupPanelForm form;
        // Checked first, because the lines below use these pointers directly.
        QVERIFY(form.title && form.details && form.confirmation && form.notADuplicate);
        QCOMPARE(form.panel.objectName(), QStringLiteral("deduplicationPane"));
        QCOMPARE(form.panel.windowTitle(), QStringLiteral("Form"));
        QCOMPARE(form.confirmation->text(),
                 QStringLiteral("Yes, the details below are correct -default"));
        QCOMPARE(form.notADuplicate->text(), QStringLiteral("Not a Duplicate"));
        QVERIFY(form.title->font().bold());
        QVERIFY(form.details->wordWrap());
        QVERIFY(form.details->openExternalLinks());
        QVERIFY(form.title->openExternalLinks());
        auto *icon = form.panel.findChild<QLabel *>(QStringLiteral("icon"));
        // pixmap() gives a null pointer if the label has none, and isNull() catches a picture that
        // failed to load.
        QVERIFY(icon && icon->pixmap() && !icon->pixmap()->isNull());
    }

    void states_data()
    {
        // A state is a name followed by its arguments, separated by colons. "cluster:1:0:3"
        // becomes setClusterSelected(true, false, 3), and "candidate:2:4" becomes
        // setDuplicateCandidateSelected(2, 4).
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("notADuplicate"); // 1 shown, 0 hidden, -1 unchanged
        QTest::addColumn<bool>("enabled");
        const QString link = QStringLiteral("<a style='color:#025b90' href='%1'>More info...</a>")
                                     .arg(QLatin1String(dedupPanelArticle));
        QTest::newRow("set, no conflicts")
                << "cluster:1:0:3" << "No conflicting fields"
                << "You can safely merge the 3 duplicates in this set. " + link << "Confirm Merge"
                << 0 << true;
        // The flags act separately: the first, 0, selects the text about conflicting fields, and
        // the second, 1, appends the paragraph about files. The count of 2 does not appear in this
        // wording.
        QTest::newRow("set, conflicts, restricted file")
                << "cluster:0:1:2" << "Duplicates have conflicting fields"
                << "Unchecked boxes indicate fields where the duplicates conflict. Please review "
                   "these fields before merging. "
                        + link
                        + "<p>Some files cannot be merged because they are not available for "
                          "download."
                << "Confirm Merge" << 0 << true;
        QTest::newRow("document 2 of 4")
                << "candidate:2:4" << "Duplicate document 2 of 4"
                << "Tick the boxes next to the fields you know are correct."
                << "Merge Documents" << 1 << true;
        // The download states say nothing about the "Not a Duplicate" button, so -1 demands that
        // it stay as it was.
        QTest::newRow("downloading") << "downloading" << "Downloading Attached Files"
                                     << "The files are being downloaded." << "Cancel Merge" << -1
                                     << true;
        QTest::newRow("download failed")
                << "failed" << "Download Failed"
                << "Some files in this cluster cannot be downloaded." << "OK" << -1 << true;
        // The only row with a disabled confirmation button: a cancellation under way cannot be
        // confirmed again.
        QTest::newRow("canceling") << "canceling" << "Canceling Merge"
                                   << "Canceling file downloads..." << "Canceling..." << -1
                                   << false;
    }

    void states()
    {
        QFETCH(QString, state);
        QFETCH(QString, title);
        QFETCH(QString, details);
        QFETCH(QString, confirmation);
        QFETCH(int, notADuplicate);
        QFETCH(bool, enabled);
        DedupPanelForm form;
        QVERIFY(form.show());
        // From a cancelled merge: the next state enables the button again.
        form.panel.setCanceling();
        // Each row runs with the second button hidden and then shown. A single run could not tell
        // a state that leaves the button alone from one that happens to set the same value.
        for (const bool before : {false, true}) {
            // Puts the panel into a common state before each run. It also shows the second button,
            // so the visibility under test has to be set after it.
            form.panel.setDuplicateCandidateSelected(1, 2);
            form.notADuplicate->setVisible(before);
            // A state without arguments, such as "downloading", gives a single part, so the first
            // part is always there to compare.
            const QStringList parts = state.split(QLatin1Char(':'));
            if (parts.first() == QLatin1String("cluster"))
                form.panel.setClusterSelected(parts.at(1) == "1", parts.at(2) == "1",
                                              parts.at(3).toInt());
            else if (parts.first() == QLatin1String("candidate"))
                form.panel.setDuplicateCandidateSelected(parts.at(1).toInt(), parts.at(2).toInt());
            else if (state == QLatin1String("downloading"))
                form.panel.setDownloading();
            else if (state == QLatin1String("failed"))
                form.panel.setDownloadFailed();
            else
                form.panel.setCanceling();
            QCOMPARE(form.title->text(), title);
            QCOMPARE(form.details->text(), details);
            QCOMPARE(form.confirmation->text(), confirmation);
            QCOMPARE(form.confirmation->isEnabled(), enabled);
            // For -1 the expected value is whatever was set before; 1 expects the button shown and
            // 0 hidden, in both passes. With before true, "downloading" must leave it visible.
            QCOMPARE(form.notADuplicate->isVisible(),
                     notADuplicate < 0 ? before : notADuplicate == 1);
            QVERIFY(form.panel.isVisible());
        }
    }

    void buttonsAndLinks()
    {
        // Records the addresses that would be opened, so the test can check them.
        RecordingDesktopOpener opener;
        DedupPanelForm form;
        QVERIFY(form.show());
        QSignalSpy confirmed(&form.panel, &DocumentDetailsDeduplicationPanel::confirmationClicked);
        QSignalSpy notDuplicate(&form.panel,
                                &DocumentDetailsDeduplicationPanel::notADuplicateClicked);
        // This state comes first because it shows the "Not a Duplicate" button, which the cluster
        // state below hides.
        form.panel.setDuplicateCandidateSelected(1, 3);
        QTest::mouseClick(form.notADuplicate, Qt::LeftButton);
        QCOMPARE(notDuplicate.count(), 1);
        QVERIFY(confirmed.isEmpty());

        form.panel.setClusterSelected(true, false, 3);
        QTest::mouseClick(form.confirmation, Qt::LeftButton);
        QCOMPARE(confirmed.count(), 1);
        // Still 1 from the earlier click, so confirming does not send the other signal as well.
        QCOMPARE(notDuplicate.count(), 1);

        // The link starts the details' second sentence: the user clicks
        // along the line until it opens.
        const int y = form.details->fontMetrics().height() / 2
                + form.details->contentsRect().top();
        // The position of the link depends on the font, so the clicks go along the middle of the
        // first line in steps of 3 pixels. The loop stops at the first opened address, so a second
        // click cannot record it twice.
        for (int x = 1; x < form.details->width() && opener.opened.isEmpty(); x += 3)
            QTest::mouseClick(form.details, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QCOMPARE(opener.opened, QList<QUrl> {QUrl(QLatin1String(dedupPanelArticle))});
    }

    void articleHostIsASetting()
    {
        // The default is checked before the setting is changed, since the override below would
        // replace it.
        QCOMPARE(DocumentDetailsDeduplicationPanel::moreInformationUrl(),
                 QLatin1String(dedupPanelArticle));
        Settings::global()->setValue(Settings::Debug_SupportLink,
                                     QStringLiteral("https://help.example.org"),
                                     Settings::RunOnlyStorage);
        // The result is stored so that the setting can be removed before comparing. A failing
        // QCOMPARE returns at once, and the changed host would then remain for later tests.
        const QString url = DocumentDetailsDeduplicationPanel::moreInformationUrl();
        Settings::global()->remove(Settings::Debug_SupportLink);
        // Only the host comes from the setting; the path after it is the same as in the default
        // address.
        QCOMPARE(url, QStringLiteral("https://help.example.org/app/answers/detail/a_id/19611/kw/"
                                     "duplicates/supporthub/corvanta/"));
    }
};

// The .moc include after this line is needed because a class with Q_OBJECT is defined in a source
// file, where no header supplies its meta-object code.
CORVANTA_TEST_CLASS(DocumentDetailsDeduplicationPanelTest)
#include "tst_DocumentDetailsDeduplicationPanel.moc"
