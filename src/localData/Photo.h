#pragma once

#include <QString>
#include <QUrl>

// The three image links of a group's photo.
class Photo
{
public:
    Photo() = default;

    QUrl originalUrl() const { return m_originalUrl; }
    QUrl standardUrl() const { return m_standardUrl; }
    QUrl squareUrl() const { return m_squareUrl; }

    void setOriginalUrl(const QString &url) { m_originalUrl = QUrl(url, QUrl::TolerantMode); }
    void setStandardUrl(const QString &url) { m_standardUrl = QUrl(url, QUrl::TolerantMode); }
    void setSquareUrl(const QString &url) { m_squareUrl = QUrl(url, QUrl::TolerantMode); }

private:
    QUrl m_originalUrl;
    QUrl m_standardUrl;
    QUrl m_squareUrl;
};
