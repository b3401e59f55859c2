#pragma once

#include "data/DocumentFile.h"
#include "libCorvanta/Uuid.h"
#include "localData/PdfPoint.h"
#include "shared/utils/Option.h"

#include <QDateTime>
#include <QString>

class QDebug;

// Where a user was reading an attached PDF: page, position, zoom and
// rotation. The recently-read feature calls it an activity and adds the
// activity's id at the web service and its sync status.
class PdfViewState
{
public:
    enum ZoomMode { CustomZoom = 0, FitWidth = 1, FitPage = 2 };

    // (0, 0) on page 1, fitted to the width, recorded now.
    PdfViewState();
    // No id, no time, status "ObjectCreated".
    PdfViewState(const QPointF &point, quint16 pageNumber, const Option<ZoomMode> &zoomMode,
                 const Option<float> &zoomFactor, const Option<int> &rotation);

    PdfPoint position() const { return m_position; }
    void setPosition(const PdfPoint &position) { m_position = position; }
    Option<ZoomMode> zoomMode() const { return m_zoomMode; }
    void setZoomMode(const Option<ZoomMode> &zoomMode) { m_zoomMode = zoomMode; }
    Option<float> zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(const Option<float> &zoomFactor) { m_zoomFactor = zoomFactor; }
    Option<int> rotation() const { return m_rotation; }
    void setRotation(const Option<int> &rotation) { m_rotation = rotation; }
    Corvanta::Uuid id() const { return m_id; }
    void setId(const Corvanta::Uuid &id) { m_id = id; }
    DocumentFile::Id fileId() const { return m_fileId; }
    void setFileId(const DocumentFile::Id &fileId) { m_fileId = fileId; }
    QDateTime timestamp() const { return m_timestamp; }
    void setTimestamp(const QDateTime &timestamp) { m_timestamp = timestamp; }
    QString status() const { return m_status; }
    void setStatus(const QString &status) { m_status = status; }

    // The same place in the same file, with a small tolerance on the
    // coordinates; id, time and status are not compared.
    bool equalSpatially(const PdfViewState &other) const;
    bool operator==(const PdfViewState &other) const;
    bool operator!=(const PdfViewState &other) const { return !(*this == other); }

private:
    PdfPoint m_position;
    Option<ZoomMode> m_zoomMode;
    Option<float> m_zoomFactor;
    Option<int> m_rotation;
    Corvanta::Uuid m_id;
    DocumentFile::Id m_fileId;
    QDateTime m_timestamp;
    QString m_status;
};

QDebug operator<<(QDebug debug, const PdfViewState &state);

Q_DECLARE_METATYPE(PdfViewState)
