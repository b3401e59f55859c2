#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// What the problem-details page shows: a summary of the problem, its details
// and the support page that helps with it.
class JSErrorDetails : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString summary READ summary WRITE setSummary NOTIFY summaryChanged)
    Q_PROPERTY(QString details READ details WRITE setDetails NOTIFY detailsChanged)
    Q_PROPERTY(QUrl supportUrl READ supportUrl WRITE setSupportUrl NOTIFY supportUrlChanged)

public:
    explicit JSErrorDetails(QObject *parent = nullptr);

    QString summary() const { return m_summary; }
    QString details() const { return m_details; }
    QUrl supportUrl() const { return m_supportUrl; }

    // Each setter announces its value on every call, changed or not, so a
    // page that connects late still hears the next one.
    void setSummary(const QString &summary);
    void setDetails(const QString &details);
    void setSupportUrl(const QUrl &url);

public slots:
    void copyToClipboard();

signals:
    void summaryChanged(QString summary);
    void detailsChanged(QString details);
    void supportUrlChanged(QUrl url);

private:
    QString m_summary;
    QString m_details;
    QUrl m_supportUrl;
};
