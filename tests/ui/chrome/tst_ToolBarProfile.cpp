#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "shared/settings/Settings.h"
#include "ui/chrome/MainToolBar.h"
#include "ui/chrome/SearchField_qt.h"
#include "ui/chrome/ToolBarProfileHandler.h"
#include "ui/chrome/ToolBarProfileWidget.h"
#include "ui/actions/ActionFactory.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

CorvantaWebProfile::Pointer toolBarTestProfile(const QString &firstName, const QColor &colour)
{
    CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
    profile->setFirstName(firstName);
    QPixmap photo(40, 30);
    photo.fill(colour);
    profile->setPhoto(photo);
    return profile;
}

} // namespace

class ToolBarProfileTest : public QObject
{
    Q_OBJECT

private:
    ProfileServiceSubstitute *m_service = nullptr;

private slots:
    void init()
    {
        Settings::global()->clear();
        m_service = new ProfileServiceSubstitute;
        IProfileService::setOverwritten(IProfileService::Pointer(m_service));
    }
    void cleanup() { IProfileService::setOverwritten(IProfileService::Pointer()); }

    // 100 ms after start, then 15 s after each failure: four attempts, and
    // the last failure goes to the account's event log.
    void failingServiceIsAskedFourTimes()
    {
        m_service->selfAnswer = ProfileServiceSubstitute::FailSelfProfile;
        TestLibraryStore library;
        EventLog *log = library->eventLog();
        log->recordEvent(Event(Event::StartApplication));
        const int before = log->count();
        ToolBarProfileHandler handler;
        handler.setEventLog(log);

        QElapsedTimer clock;
        clock.start();
        handler.start(false);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->selfRequests, 1, 1000);
        QVERIFY(clock.elapsed() >= 100);
        for (int attempt = 2; attempt <= 4; ++attempt) {
            QTest::qWait(14000);
            QCOMPARE(m_service->selfRequests, attempt - 1);
            QCOMPARE(log->count(), before);
            QTRY_COMPARE_WITH_TIMEOUT(m_service->selfRequests, attempt, 2000);
            // Qt's long single-shot timers may fire up to 5 % early.
            QVERIFY(clock.elapsed() >= 100 + (attempt - 1) * 15000 * 95 / 100);
        }
        QTRY_COMPARE(log->count(), before + 1);
        const Event event = log->fetchEvent(log->count() - 1);
        QCOMPARE(event.type(), Event::ToolbarProfileFetchFailed);
        QCOMPARE(int(event.type()), 83);
        QVERIFY(event.attributes().isEmpty());
        QTest::qWait(300);
        QCOMPARE(m_service->selfRequests, 4);
        QCOMPARE(log->count(), before + 1);
    }

    // Without a log the last failure records nothing; a log set afterwards
    // takes the next final failure.
    void lastFailureNeedsALog()
    {
        TestLibraryStore library;
        EventLog *log = library->eventLog();
        log->recordEvent(Event(Event::StartApplication));
        const int before = log->count();
        ToolBarProfileHandler handler;
        for (int failure = 0; failure < 4; ++failure)
            emit m_service->gotSelfProfileFailed(ApiError());
        QTest::qWait(50);
        QCOMPARE(log->count(), before);

        handler.setEventLog(log);
        emit m_service->gotSelfProfileFailed(ApiError());
        QTRY_COMPARE(log->count(), before + 1);
        QCOMPARE(log->fetchEvent(log->count() - 1).type(), Event::ToolbarProfileFetchFailed);
    }

    void circularPhotoKeepsTheCentre_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("16") << 16;
        QTest::newRow("64") << 64;
    }

    void circularPhotoKeepsTheCentre()
    {
        QFETCH(int, side);
        QImage square(side, side, QImage::Format_RGB32);
        square.fill(QColor(30, 120, 200));
        ToolBarProfileHandler handler;
        const QImage circle = handler.makeCircularPhoto(square);
        QCOMPARE(circle.format(), QImage::Format_ARGB32);
        QCOMPARE(circle.size(), square.size());
        QCOMPARE(circle.pixelColor(side / 2, side / 2), QColor(30, 120, 200));
        for (const QPoint &corner :
             {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
            QCOMPARE(circle.pixelColor(corner).alpha(), 0);
        // The default photo is shown cut to a circle before any fetch.
        QCOMPARE(handler.photo().pixelColor(0, 0).alpha(), 0);
        QVERIFY(handler.firstName().isEmpty());
    }

    void successShowsNameAndPhoto()
    {
        m_service->selfAnswer = ProfileServiceSubstitute::AnswerSelfProfile;
        m_service->selfProfile = toolBarTestProfile(QStringLiteral("Ada"), QColor(200, 40, 40));
        QMainWindow window;
        auto *toolBar = new QToolBar(&window);
        window.addToolBar(toolBar);
        auto *profile = new ToolBarProfileWidget(toolBar);
        toolBar->addWidget(profile);
        profile->photoButton()->setFixedSize(30, 20);
        window.resize(400, 80);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        QTRY_COMPARE(profile->nameButton()->text(), QStringLiteral("Ada"));
        QCOMPARE(m_service->selfRequests, 1);
        const QImage photo = profile->handler()->photo();
        QCOMPARE(photo.size(), QSize(40, 30));
        QCOMPARE(photo.pixelColor(20, 15), QColor(200, 40, 40));
        QCOMPARE(photo.pixelColor(0, 0).alpha(), 0);

        // A square of the smaller side, at the top-left corner.
        const QImage shown = profile->photoButton()->grab().toImage();
        QCOMPARE(shown.pixelColor(10, 10), QColor(200, 40, 40));
        QVERIFY(shown.pixelColor(25, 10) != QColor(200, 40, 40));
        QVERIFY(shown.pixelColor(0, 0) != QColor(200, 40, 40));
        QVERIFY(shown.pixelColor(0, 19) != QColor(200, 40, 40));

        // A null answer changes nothing.
        m_service->selfProfile.reset();
        profile->refresh();
        QTRY_COMPARE(m_service->selfRequests, 2);
        QTest::qWait(50);
        QCOMPARE(profile->nameButton()->text(), QStringLiteral("Ada"));
    }

    void finishedSyncFetchesAgain()
    {
        m_service->selfAnswer = ProfileServiceSubstitute::AnswerSelfProfile;
        m_service->selfProfile = toolBarTestProfile(QStringLiteral("Ada"), Qt::red);
        QMainWindow window;
        QMenu layoutMenu;
        MainToolBar toolBar(&layoutMenu, new SearchField_qt, &window);
        ActionFactory factory;
        QHash<ActionFactory::Action, QAction *> actions;
        for (int id : {0, 5, 8, 11, 13, 17, 24, 25, 28, 29, 32, 33, 34, 36, 39, 42, 53})
            actions.insert(ActionFactory::Action(id),
                           factory.createSharedAction(ActionFactory::Action(id), &window));
        toolBar.populateToolBar(actions);
        window.resize(1400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        QTRY_COMPARE(toolBar.profileWidget()->nameButton()->text(), QStringLiteral("Ada"));
        const int afterShow = m_service->selfRequests;

        m_service->selfProfile = toolBarTestProfile(QStringLiteral("Grace"), Qt::blue);
        // The store's syncFinished() reaches the bar queued, by name.
        QMetaObject::invokeMethod(&toolBar, "refresh", Qt::QueuedConnection);
        QTRY_COMPARE(toolBar.profileWidget()->nameButton()->text(), QStringLiteral("Grace"));
        QCOMPARE(m_service->selfRequests, afterShow + 1);
    }
};

CORVANTA_TEST_CLASS(ToolBarProfileTest)
#include "tst_ToolBarProfile.moc"
