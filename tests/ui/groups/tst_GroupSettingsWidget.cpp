/*
 * Drives the collection header through a fixture that holds a library, a shared group, a window
 * and its page stack. Each test builds its own fixture, hands a filter to the header, then reads
 * back the title markup, the text on the name label, the edit button and the current page of the
 * stack. Expected widths come from the label's own font, so they hold on machines with other
 * fonts. Tests that click, press keys or ask for visibility first show the window and wait until
 * it is exposed.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/CollectionsFixture.h"
#include "ui/GroupHeaderFixture.h"

#include "data/MyPublicationsFilter.h"
#include "data/NoOpFilter.h"
#include "ui/lists/AllDocSettingsWidget.h"
#include "ui/groups/FolderSettingsWidget.h"
#include "ui/groups/GroupSettingsWidget.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

class GroupSettingsWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void theHeaderNamesTheCollection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("shown");
        // Names are escaped for HTML, so an ampersand becomes &amp; in both text and link. The
        // double quote in the address has to arrive as %22, since a raw one would end the href
        // attribute early.
        QTest::newRow("subscribed")
                << "subscribed"
                << "<b>Data &amp; &lt;Notes&gt;</b>, created by <a "
                   "href=\"https://example.org/people/ann?x=1&amp;y=%222\">Ann &amp; &lt;Bo&gt;</a>"
                << "Data & <Notes>, created by Ann & <Bo>";
        // The same names with a javascript: address: the creator is still named, but no href is
        // written.
        QTest::newRow("unsafe creator link")
                << "script"
                << "<b>Data &amp; &lt;Notes&gt;</b>, created by Ann &amp; &lt;Bo&gt;</a>"
                << "Data & <Notes>, created by Ann & <Bo>";
        QTest::newRow("group folder") << "group folder"
                                      << "<b>Papers</b> in <b>Lab &amp; Co</b>"
                                      << "Papers in Lab & Co";
        // Empty strings tell the test to work out both expectations itself, because where the name
        // is cut depends on the font.
        QTest::newRow("long group folder") << "long group folder" << QString() << QString();
    }

    void theHeaderNamesTheCollection()
    {
        QFETCH(QString, kind);
        QFETCH(QString, markup);
        QFETCH(QString, shown);
        HeaderFixture f;
        Folder *folder = nullptr;
        if (kind == QLatin1String("subscribed") || kind == QLatin1String("script")) {
            folder = f.collections.addFolder(f.collections.library,
                                             QStringLiteral("Data & <Notes>"));
            folder->setAccessType(SyncedFilter::SubscribedAccess);
            folder->setCreatorName(QStringLiteral("Ann & <Bo>"));
            folder->setCreatorProfileUrl(
                    kind == QLatin1String("script")
                            ? QUrl(QStringLiteral("javascript:alert(1)"))
                            : QUrl(QStringLiteral("https://example.org/people/ann?x=1&y=\"2")));
        } else {
            f.collections.shared->setName(QStringLiteral("Lab & Co"));
            // Sixty capital W are wide enough to pass 349 px in ordinary fonts; the check below
            // fails the row if they are not.
            const QString name = kind == QLatin1String("group folder")
                    ? QStringLiteral("Papers")
                    : QString(QStringLiteral("W")).repeated(60);
            folder = f.collections.addFolder(f.collections.shared.data(), name);
            if (markup.isEmpty()) {
                // More than 349 px of name leaves no room for the group.
                QVERIFY(QFontMetrics(f.nameLabel()->font()).horizontalAdvance(name) > 349);
                // The group part is dropped and the name alone is cut to 400 px. It needs no
                // escaping in the markup, as it holds nothing but W and the ellipsis.
                shown = QFontMetrics(f.nameLabel()->font()).elidedText(name, Qt::ElideRight, 400);
                markup = QStringLiteral("<b>%1</b>").arg(shown);
            }
        }
        f.header->setFilter(folder);
        // The markup shows whether names were escaped; the shown text shows whether the label
        // turns that markup back into the original characters.
        QCOMPARE(f.header->titleText(), markup);
        QCOMPARE(f.shownText(), shown);
    }

    void aLongNameIsCutAt400Pixels()
    {
        HeaderFixture f;
        // Twenty repeats of ten characters give 200 characters, far beyond 400 px.
        Folder *folder = f.collections.addFolder(
                f.collections.library, QString(QStringLiteral("Long name ")).repeated(20));
        f.header->setFilter(folder);
        const QString shown = f.shownText();
        // U+2026 is the single ellipsis character, not three dots. The width below is measured
        // with it included.
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(f.nameLabel()->font()).horizontalAdvance(shown) <= 400);
    }

    void onlyAWebCreatorLinkOpens_data()
    {
        QTest::addColumn<QUrl>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QUrl(QStringLiteral("https://example.org/p/ann")) << true;
        QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/passwd")) << false;
        QTest::newRow("corvanta") << QUrl(QStringLiteral("corvanta://remove")) << false;
    }

    void onlyAWebCreatorLinkOpens()
    {
        QFETCH(QUrl, link);
        QFETCH(bool, opens);
        RecordingDesktopOpener desktop;
        HeaderFixture f;
        Folder *folder = f.collections.addFolder(f.collections.library, QStringLiteral("Shared"));
        folder->setAccessType(SyncedFilter::SubscribedAccess);
        folder->setCreatorName(QStringLiteral("Ann"));
        folder->setCreatorProfileUrl(link);
        f.header->setFilter(folder);
        // A widget has to be in a shown window to take the focus and keys used further down.
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        // A refused scheme is already stopped in the markup: the title then has no anchor for the
        // keyboard to reach.
        QCOMPARE(f.header->titleText().contains(QLatin1String("<a href")), opens);

        // The user reaches the link with the keyboard and follows it.
        f.nameLabel()->setFocus();
        QTest::keyClick(f.nameLabel(), Qt::Key_Tab);
        QTest::keyClick(f.nameLabel(), Qt::Key_Return);
        // Gives a link that opens late the time to be recorded; without the wait the rows that
        // expect nothing could pass too early.
        QTest::qWait(50);
        QCOMPARE(desktop.opened, opens ? QList<QUrl> {link} : QList<QUrl>());
    }

    void aPlaceholderShowsItsParentsHeader()
    {
        HeaderFixture f;
        Filter *all = f.collections.library->allDocumentsFilter();
        f.header->setFilter(all);
        // The header swaps the placeholder for the library it belongs to, so filter() does not
        // return what setFilter() was given.
        QCOMPARE(f.header->filter(), static_cast<Filter *>(f.collections.library));
        QCOMPARE(f.header->titleText(),
                 QStringLiteral("<b>%1</b>").arg(all->data(Qt::DisplayRole).toString()));
        // The window is not shown in this test, so isVisible() would be false whatever the header
        // did. isHidden() tells whether the button itself was hidden.
        QVERIFY(!f.header->editSettingsButton()->isHidden());
        const QIcon icon = all->data(Qt::DecorationRole).value<QIcon>();
        const QPixmap shown
                = *f.header->findChild<QLabel *>(QStringLiteral("collectionIcon"))->pixmap();
        // Compares the pixels of the icon drawn at 16 by 16, the size the header has to use for
        // the images to match.
        QCOMPARE(shown.toImage(), icon.pixmap(16, 16).toImage());
    }

    void editSettingsShowsThePageOfTheCollection()
    {
        HeaderFixture f;
        Folder *top = f.collections.addFolder(f.collections.library, QStringLiteral("Top"));
        Folder *sub = f.collections.addFolder(f.collections.library, QStringLiteral("Sub"), top);
        Folder *groupFolder
                = f.collections.addFolder(f.collections.shared.data(), QStringLiteral("In group"));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        QPushButton *button = f.header->editSettingsButton();

        f.header->setFilter(f.collections.library);
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.stack->currentWidget(), static_cast<QWidget *>(f.header->allDocSettings()));
        QCOMPARE(button->text(), QStringLiteral("Hide Settings"));
        // The button toggles: a second click brings back the views and the first caption.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.stack->currentWidget(), f.viewsPage);
        QCOMPARE(button->text(), QStringLiteral("Edit Settings"));

        f.header->setFilter(top);
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        // A top-level folder of the library gets the folder page, while the library itself got the
        // page for all documents.
        QCOMPARE(f.stack->currentWidget(), static_cast<QWidget *>(f.header->folderSettings()));
        // Choosing another collection closes the settings.
        f.header->setFilter(sub);
        QCOMPARE(f.stack->currentWidget(), f.viewsPage);
        // Neither a subfolder nor a folder inside a group offers settings here. The window is
        // shown, so isVisible() is a real answer.
        QVERIFY(!button->isVisible());
        f.header->setFilter(groupFolder);
        QVERIFY(!button->isVisible());

        // My Publications has the folder page.
        f.header->setFilter(f.collections.library->myPublicationsFilter());
        // The group folder before it left the button hidden, so this also checks that the button
        // comes back.
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.stack->currentWidget(), static_cast<QWidget *>(f.header->folderSettings()));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included after it;
// otherwise its meta-object would not be defined.
CORVANTA_TEST_CLASS(GroupSettingsWidgetTest)
#include "tst_GroupSettingsWidget.moc"
