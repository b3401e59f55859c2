/*
 * Gets the user's profile from the profile service and prepares its photo as a circle. start
 * schedules a request; the answer comes back through queued signals, which either store the name
 * and photo and announce them, or schedule another try. When the retries run out, the failure goes
 * to the event log if one is set.
 */
#include "ui/chrome/ToolBarProfileHandler.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "remote/ApiError.h"
#include "services/profile/IProfileService.h"

ToolBarProfileHandler::ToolBarProfileHandler(QObject *parent)
    : QObject(parent)
{
    // A default photo is there before the first answer arrives.
    m_photo = makeCircularPhoto(IProfileService::defaultWebProfilePhoto().toImage());
    // Queued connections copy their arguments by meta type, so the types are registered before
    // connecting.
    qRegisterMetaType<CorvantaWebProfile::Pointer>("CorvantaWebProfile::Pointer");
    qRegisterMetaType<ApiError>("ApiError");
    if (const IProfileService::Pointer profiles = IProfileService::instance()) {
        connect(profiles.data(), &IProfileService::gotSelfProfile, this,
                &ToolBarProfileHandler::selfProfileFetched, Qt::QueuedConnection);
        connect(profiles.data(), &IProfileService::gotSelfProfileFailed, this,
                &ToolBarProfileHandler::selfProfileFetchFailed, Qt::QueuedConnection);
    }
}

void ToolBarProfileHandler::setEventLog(EventLog *log)
{
    m_eventLog = log;
}

void ToolBarProfileHandler::start(bool refresh)
{
    m_refresh = refresh;
    m_retriesLeft = 3;
    QTimer::singleShot(100, this, &ToolBarProfileHandler::tryToFetchProfile);
}

void ToolBarProfileHandler::openProfileUrl() { }

void ToolBarProfileHandler::tryToFetchProfile()
{
    if (const IProfileService::Pointer profiles = IProfileService::instance())
        profiles->getSelfProfile();
}

void ToolBarProfileHandler::selfProfileFetched(const CorvantaWebProfile::Pointer &myProfile)
{
    // A null profile leaves the earlier name and photo in place and sends no signal.
    if (!myProfile)
        return;
    m_firstName = myProfile->firstName();
    m_photo = makeCircularPhoto(myProfile->photo().toImage());
    emit profileDataReady();
}

void ToolBarProfileHandler::selfProfileFetchFailed()
{
    // After a failed first request up to three more follow, each 15 seconds after the failure
    // before it; the fourth failure is recorded.
    if (m_retriesLeft > 0) {
        QTimer::singleShot(REPEAT_PROFILE_FETCH_ATTEMPT_INTERVAL_MS, this,
                           &ToolBarProfileHandler::tryToFetchProfile);
        --m_retriesLeft;
    } else if (m_eventLog) {
        m_eventLog->recordEvent(Event(Event::ToolbarProfileFetchFailed));
    }
}

QImage ToolBarProfileHandler::makeCircularPhoto(const QImage &image) const
{
    // Clearing pixels needs an alpha channel; a null image stays null and is returned before
    // painting.
    QImage circular = image.convertToFormat(QImage::Format_ARGB32);
    if (circular.isNull())
        return circular;
    QPainter painter(&circular);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A 48 by 48 photo gives a 50 by 50 square starting at (-1, -1), so the circle runs just
    // outside the photo's edges.
    const QRectF grown = QRectF(circular.rect()).adjusted(-1, -1, 1, 1);

    QPainterPath outside;
    outside.addRect(grown);
    QPainterPath ellipse;
    ellipse.addEllipse(grown);
    painter.setClipPath(outside.subtracted(ellipse));
    // Clear makes pixels transparent whatever the brush colour.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(grown, QBrush(Qt::black));

    // Clearing a ring along the edge softens the circle's border.
    painter.setClipRect(circular.rect());
    // Half of the 3-pixel pen falls inside the outline, so at the middle of each side it reaches
    // 0.5 pixel into the photo.
    painter.setPen(QPen(QBrush(Qt::black), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(grown);
    return circular;
}

#include "moc_ToolBarProfileHandler.cpp"
