#pragma once

#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QSharedData>
#include <QString>

// The tag a caller names as a request's originating object, so that its
// result and failure handlers can tell which logical request answered.
class NetworkIdTracker : public QObject, public QSharedData
{
    Q_OBJECT

public:
    NetworkIdTracker(const QString &id, QObject *parent = nullptr);

    static QExplicitlySharedDataPointer<NetworkIdTracker> create(const QString &id,
                                                                 QObject *parent = nullptr);

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }

private:
    QString m_id;
};
