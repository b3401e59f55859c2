#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>

// The program's application object: its names and version, its window icon,
// and the links and files the system asks it to open. Such links wait in a
// queue until a main window is ready to take them (the start-up manager
// switches the queue), then arrive through handleLink, oldest first.
class CorvantaApplication : public QApplication
{
    Q_OBJECT

public:
    CorvantaApplication(int &argc, char **argv);

    // The platform's application object; main keeps it for the whole run.
    static std::unique_ptr<CorvantaApplication> create(int &argc, char **argv);

    // The version of the previous run, as the crash handler recorded it.
    void setLastRunVersion(const QString &version);
    QString lastRunVersion() const;

    // The program that starts this one: "CORVANTA_GENERIC" when set, else
    // the running executable.
    static QString launcherFilePath();
    static QString launcherDirPath();

    // Logs how long start-up took, then runs the event loop.
    virtual int execute();

    // On: links wait in the queue. Off: the queue is replayed, and links are
    // handed on as they arrive.
    void setUseLinksQueue(bool use);
    void processLinksQueue();

signals:
    void handleLink(const QString &link);

protected:
    bool event(QEvent *event) override;

private:
    void setupApplicationIcons();
    void openLink(const QString &link);

    QString m_lastRunVersion;
    QElapsedTimer m_startupTimer;
    QStringList m_linksQueue;
    bool m_useLinksQueue = true;
};
