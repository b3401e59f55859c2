#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowImportFixture.h"

#include "organizer/Organizer.h"
#include "ui/notifications/NotificationBar.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QtTest>

// A library worked through the window on a fourth day: a new home whose
// organiser folder cannot be made.
class MainWindowFourthDayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // "Organize my files" on over a folder that cannot be made (a file has
    // its parent's name): a dropped PDF is imported, stays where it is, and
    // the notice bar names it.
    void fileTheOrganiserCannotPlaceIsNamed()
    {
        MainWindowImportFixture f;
        const QString taken = f.writeFile(QStringLiteral("taken"), "a file");
        {
            Organizer organizer(f.fixture.synced()->settings());
            organizer.setOrganizerLocation(taken + QStringLiteral("/Papers"));
            organizer.setCopyToCollectionEnabled(true);
        }
        const QString pdf = f.writePdf(QStringLiteral("reef survey.pdf"));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        QAbstractItemView *list = MainWindowImportFixture::visibleDocumentList(window);
        QVERIFY(list);

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(pdf)});
        MainWindowImportFixture::dropOn(list, &data);
        QVERIFY(f.waitForImports());

        auto *bar = f.fixture.find<NotificationBar>("notificationBar");
        QVERIFY(bar);
        const auto shown = [bar] {
            return bar->currentNotification() ? bar->currentNotification()->text() : QString();
        };
        QTRY_VERIFY2_WITH_TIMEOUT(shown().contains(QLatin1String("\"reef survey.pdf\"")),
                                  qPrintable(shown()), TestTime::scaled(10000));
        QVERIFY2(shown().contains(QLatin1String("could not be organized")), qPrintable(shown()));
        QVERIFY(QFileInfo::exists(pdf));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            window->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + "/organiser-notice.png");
    }
};

CORVANTA_TEST_CLASS(MainWindowFourthDayTest)
#include "tst_MainWindowFourthDay.moc"
