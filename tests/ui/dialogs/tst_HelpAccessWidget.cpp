#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "localData/Event.h"
#include "localData/FakeEventLog.h"
#include "shared/settings/Settings.h"
#include "ui/dialogs/HelpAccessWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

class HelpAccessWidgetTest : public QObject
{
    Q_OBJECT

private:
    static QLabel *label(QWidget &dialog, const char *name)
    {
        return dialog.findChild<QLabel *>(QLatin1String(name));
    }

    // The target of the rich-text link shown by a "Learn how" label.
    static QString linkOf(QLabel *label)
    {
        const QString text = label->text();
        const int start = text.indexOf(QLatin1String("href=\"")) + 6;
        QTextDocument doc;
        doc.setHtml(text.mid(start, text.indexOf(QLatin1Char('"'), start) - start));
        return doc.toPlainText();
    }

    // Clicks the link of a label as a user would: on its text.
    static void clickLink(QLabel *label)
    {
        const QPoint textStart(label->contentsRect().left() + 10, label->height() / 2);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, textStart);
    }

    QString m_savedServer;

private slots:
    void init()
    {
        m_savedServer = Settings::global()->value(Settings::CorvantaWeb_Server).toString();
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("web.example.test"));
    }
    void cleanup() { Settings::global()->setValue(Settings::CorvantaWeb_Server, m_savedServer); }

    void formTextsAndSizes()
    {
        HelpAccessWidget dialog(nullptr);
        QCOMPARE(dialog.objectName(), QStringLiteral("helpAccessWidget"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Corvanta Help"));
        QVERIFY(dialog.windowFlags().testFlag(Qt::Tool));
        QCOMPARE(dialog.size(), QSize(665, 563));
        QCOMPARE(label(dialog, "gettingStartedTitle")->text(),
                 QStringLiteral("Getting started guides"));
        QCOMPARE(label(dialog, "gettingStartedTitle")->styleSheet(),
                 QStringLiteral("font: bold 17px;"));
        const QStringList titles = {QStringLiteral("Watch Folder"),
                                    QStringLiteral("Read, highlight & annotate"),
                                    QStringLiteral("Cite"), QStringLiteral("Edit metadata")};
        for (int i = 0; i < 4; ++i) {
            const QByteArray n = QByteArray::number(i + 1);
            QLabel *title = label(dialog, "altContent" + n + "Title");
            QCOMPARE(title->text(), titles.at(i));
            QCOMPARE(title->styleSheet(), QStringLiteral("font: bold 14px;"));
            QLabel *learnHow = label(dialog, "altContent" + n + "LearnHow");
            QTextDocument doc;
            doc.setHtml(learnHow->text());
            QCOMPARE(doc.toPlainText(), QStringLiteral("Learn how"));
            QCOMPARE(learnHow->styleSheet(), QStringLiteral("font: 14px;"));
            QVERIFY(!learnHow->openExternalLinks());
            auto *picture = dialog.findChild<QPushButton *>(
                    QLatin1String("altContent" + n + "TitleImage"));
            QCOMPARE(picture->maximumSize(), QSize(64, 64));
        }
        auto *guides = dialog.findChild<QPushButton *>(QStringLiteral("readOnlineGuidesButton"));
        QCOMPARE(guides->minimumSize(), QSize(181, 32));
        QCOMPARE(guides->maximumSize(), QSize(181, 32));
        QVERIFY(guides->text().isEmpty());
    }

    void guideUrlsUseTheWebHost()
    {
        HelpAccessWidget dialog(nullptr);
        QCOMPARE(linkOf(label(dialog, "altContent1LearnHow")),
                 QStringLiteral("https://web.example.test/guides/dorazer/05-find-import-new-content"
                                "?utm_source=dorazer_help"));
        QCOMPARE(linkOf(label(dialog, "altContent2LearnHow")),
                 QStringLiteral("https://web.example.test/guides/dorazer/04-read-highlight-annotate"
                                "?utm_source=dorazer_help"));
        QCOMPARE(linkOf(label(dialog, "altContent3LearnHow")),
                 QStringLiteral("https://web.example.test/guides/dorazer/06-writing-citing"
                                "?utm_source=dorazer_help"));
        QCOMPARE(linkOf(label(dialog, "altContent4LearnHow")),
                 QStringLiteral("https://web.example.test/guides/using-citation-editor/"
                                "08-editing-citations?utm_source=dorazer_help"));
        QCOMPARE(HelpAccessWidget::guideUrl(QStringLiteral("/guides")).toString(),
                 QStringLiteral("https://web.example.test/guides?utm_source=dorazer_help"));
    }

    void learnHowRecordsOpensAndStaysOpen()
    {
        RecordingDesktopOpener opener;
        FakeEventLog log;
        HelpAccessWidget dialog(&log);
        dialog.setObjectName(QStringLiteral("HelpPageDialog"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));

        QLabel *learnHow = label(dialog, "altContent2LearnHow");
        const QString url = linkOf(learnHow);
        clickLink(learnHow);
        QTRY_COMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened.first(), QUrl(url));
        QCOMPARE(log.count(), 1);
        const Event event = log.fetchEvent(0);
        QCOMPARE(event.type(), Event::UserInteraction);
        QCOMPARE(event.get(Event::Location).toString(), QStringLiteral("HelpPageDialog"));
        QCOMPARE(event.get(Event::Action).toString(), url);
        QCOMPARE(event.get(Event::Method).toString(), QStringLiteral("unverified"));
        QVERIFY(dialog.isVisible());
    }

    void guidesButtonRecordsOpensAndCloses()
    {
        RecordingDesktopOpener opener;
        FakeEventLog log;
        HelpAccessWidget dialog(&log);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("readOnlineGuidesButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(opener.opened.size(), 1);
        const QString guides = QStringLiteral("https://web.example.test/guides?utm_source=dorazer_help");
        QCOMPARE(opener.opened.first(), QUrl(guides));
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.fetchEvent(0).get(Event::Location).toString(),
                 QStringLiteral("helpAccessWidget"));
        QCOMPARE(log.fetchEvent(0).get(Event::Action).toString(), guides);
        QCOMPARE(log.fetchEvent(0).get(Event::Method).toString(), QStringLiteral("unverified"));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void withoutLogLinksOpenAndPicturesDoNothing()
    {
        RecordingDesktopOpener opener;
        HelpAccessWidget dialog(nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        for (int i = 1; i <= 4; ++i)
            QTest::mouseClick(dialog.findChild<QPushButton *>(
                                      QStringLiteral("altContent%1TitleImage").arg(i)),
                              Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(opener.opened.isEmpty());
        QVERIFY(dialog.isVisible());

        clickLink(label(dialog, "altContent4LearnHow"));
        QTRY_COMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened.first(), QUrl(linkOf(label(dialog, "altContent4LearnHow"))));
    }
};

CORVANTA_TEST_CLASS(HelpAccessWidgetTest)
#include "tst_HelpAccessWidget.moc"
