#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSplashScreen>
#include <QString>

// The picture shown while the main window is built: the splash image, the
// status line fed by the status handler, and the program's version.
class SplashScreen : public QSplashScreen
{
    Q_OBJECT

public:
    struct SplashScreenParams
    {
        QString imagePath;
        QRect textRect;
        QColor statusTextColor;
        QColor versionTextColor;
        QRect cropRect;
    };

    SplashScreen();

    void setup(const SplashScreenParams &params);

    QRect textRect() const { return m_textRect; }
    QRect imageRect() const { return m_imageRect; }
    QString statusText() const { return m_statusText; }

public slots:
    void setStatusText(const QString &message);

protected:
    bool event(QEvent *event) override;

private:
    void paintSplash();

    QImage m_image;
    QRect m_imageRect;
    QRect m_textRect;
    QString m_statusText;
    QColor m_statusTextColor;
    QColor m_versionTextColor;
};
