#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the place of the desktop for the given schemes while it lives and
// records every URL the program hands over, so tests see what would have
// been opened outside the program.
class RecordingDesktopOpener : public QObject
{
    Q_OBJECT

public:
    explicit RecordingDesktopOpener(const QStringList &schemes
                                    = {QStringLiteral("http"), QStringLiteral("https"),
                                       QStringLiteral("mailto"), QStringLiteral("file"),
                                       QStringLiteral("corvanta"), QStringLiteral("ftp"),
                                       QStringLiteral("javascript"), QStringLiteral("smb")})
        : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }

    ~RecordingDesktopOpener() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }

private:
    QStringList m_schemes;
};
