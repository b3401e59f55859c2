/*
 * Constructs, compares and prints reading positions. There are two levels of equality:
 * equalSpatially() asks whether two states show the same place in the same file, and operator==
 * adds id, time and status to that. Both use the tolerant coordinate comparison of the helpers.
 */
#include "PdfViewState.h"

#include <QDebug>

#include <cmath>

namespace {

const char *const ViewStateStatusCreated = "ObjectCreated";

// Relative, so a coordinate of 0 only equals another 0.
bool viewStateCoordinatesEqual(double a, double b)
{
    // One percent of the smaller magnitude: 100 and 100.5 are equal, 100 and 102 are not. Equality
    // does not carry over: 100 matches 100.9 and 100.9 matches 101.8, but 100 does not match
    // 101.8.
    return std::abs(a - b) <= std::min(std::abs(a), std::abs(b)) * double(0.01f);
}

template<typename T>
bool viewStateOptionsEqual(const Option<T> &a, const Option<T> &b)
{
    // Past this check both have a value or neither has, so value() is not read from an empty
    // option.
    if (a.hasValue() != b.hasValue())
        return false;
    return !a.hasValue() || a.value() == b.value();
}

} // namespace

// The time is in UTC, like the times the mapper reads back from the database.
PdfViewState::PdfViewState()
    : m_position(1, QPointF(0, 0))
    , m_zoomMode(FitWidth)
    , m_zoomFactor(1.0f)
    , m_rotation(0)
    , m_timestamp(QDateTime::currentDateTimeUtc())
    , m_status(QLatin1String(ViewStateStatusCreated))
{ }

PdfViewState::PdfViewState(const QPointF &point, quint16 pageNumber,
                           const Option<ZoomMode> &zoomMode, const Option<float> &zoomFactor,
                           const Option<int> &rotation)
    : m_position(pageNumber, point)
    , m_zoomMode(zoomMode)
    , m_zoomFactor(zoomFactor)
    , m_rotation(rotation)
    , m_status(QLatin1String(ViewStateStatusCreated))
{ }

bool PdfViewState::equalSpatially(const PdfViewState &other) const
{
    // An unset rotation or zoom differs from a set one, even from 0. Zoom factors have to match
    // exactly; only the coordinates have a tolerance.
    return m_position.pageNumber() == other.m_position.pageNumber()
            && viewStateCoordinatesEqual(m_position.point().y(), other.m_position.point().y())
            && viewStateCoordinatesEqual(m_position.point().x(), other.m_position.point().x())
            && viewStateOptionsEqual(m_rotation, other.m_rotation)
            && viewStateOptionsEqual(m_zoomFactor, other.m_zoomFactor)
            && viewStateOptionsEqual(m_zoomMode, other.m_zoomMode) && m_fileId == other.m_fileId;
}

bool PdfViewState::operator==(const PdfViewState &other) const
{
    // Takes over the coordinate tolerance, so states that compare equal may still differ slightly
    // in position.
    return m_id == other.m_id && equalSpatially(other) && m_timestamp == other.m_timestamp
            && m_status == other.m_status;
}

QDebug operator<<(QDebug debug, const PdfViewState &state)
{
    QDebugStateSaver saver(debug);
    // A missing rotation prints as 0 and a missing zoom factor as 1, so the output does not show
    // whether they were set.
    debug.noquote() << "Activity"
                    << "docId:" << state.fileId().documentId << "hash:" << state.fileId().hash
                    << "x:" << state.position().point().x() << "y:" << state.position().point().y()
                    << "page:" << state.position().pageNumber()
                    << "rot:" << state.rotation().valueOr(0)
                    << "zoomF:" << state.zoomFactor().valueOr(1) << "time:" << state.timestamp()
                    << "status:" << state.status();
    return debug;
}
