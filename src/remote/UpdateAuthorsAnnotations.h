#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "data/CorvantaWebProfile.h"
#include "remote/ApiError.h"
#include "remote/RemoteAnnotation.h"

// Gives annotations from the server their authors' names: the user's own
// keep none, another member's get the name from that member's profile,
// looked up one profile at a time through the profile service.
class UpdateAuthorsAnnotations : public QObject
{
    Q_OBJECT

public:
    // A profile the service keeps answering without settling it is asked
    // for at most this often; then the work fails.
    static const int MaxLookupsPerProfile = 3;

    explicit UpdateAuthorsAnnotations(QObject *parent = nullptr);

    void setMyUserId(const QString &userId) { m_myUserId = userId; }
    // Starts again from the list; the authors are set on its annotations.
    void updateAnnotations(const QList<RemoteAnnotation> &annotations);

signals:
    void annotationsWithAuthors(QList<RemoteAnnotation> annotations);
    void annotationsWithAuthorsFailed(ApiError apiError);

private slots:
    void profileResult(const CorvantaWebProfile::Pointer &profile);
    void profileLookupFailed(const QString &profileUuid, const ApiError &apiError);

private:
    void lookup();
    void fail(const ApiError &error);

    QList<RemoteAnnotation> m_pending;
    QList<RemoteAnnotation> m_resolved;
    QString m_myUserId;
    // Replies to other components' lookups reach us too: only the work in
    // progress and the uuid asked for count.
    bool m_running = false;
    QString m_awaitedUuid;
    QHash<QString, int> m_lookups;
};
