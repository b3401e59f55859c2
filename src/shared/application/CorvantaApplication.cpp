#include "shared/application/CorvantaApplication.h"

#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QIcon>

#include "shared/application/BuildConfiguration.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/CorvantaUrl.h"

// The icons live in the core library: nothing else pulls them into the program.
static void initApplicationIconResources()
{
    Q_INIT_RESOURCE(applicationIcons);
}

CorvantaApplication::CorvantaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(BuildConfiguration::organizationName());
    setOrganizationDomain(BuildConfiguration::domain());
    setApplicationName(BuildConfiguration::applicationName());
    setApplicationVersion(BuildConfiguration::versionString());
    if (!qFuzzyCompare(devicePixelRatio(), 1.0))
        setAttribute(Qt::AA_UseHighDpiPixmaps);
    setAttribute(Qt::AA_DontShowIconsInMenus);
    m_startupTimer.start();
    setupApplicationIcons();
}

std::unique_ptr<CorvantaApplication> CorvantaApplication::create(int &argc, char **argv)
{
    return std::make_unique<CorvantaApplication>(argc, argv);
}

void CorvantaApplication::setLastRunVersion(const QString &version)
{
    m_lastRunVersion = version;
}

QString CorvantaApplication::lastRunVersion() const
{
    return m_lastRunVersion;
}

QString CorvantaApplication::launcherFilePath()
{
    const QString generic = qEnvironmentVariable("CORVANTA_GENERIC");
    return generic.isEmpty() ? applicationFilePath() : generic;
}

QString CorvantaApplication::launcherDirPath()
{
    return QFileInfo(launcherFilePath()).absolutePath();
}

int CorvantaApplication::execute()
{
    LOG << "startup took" << m_startupTimer.elapsed() << "ms";
    return exec();
}

void CorvantaApplication::setUseLinksQueue(bool use)
{
    m_useLinksQueue = use;
    if (!use)
        processLinksQueue();
}

void CorvantaApplication::processLinksQueue()
{
    while (!m_linksQueue.isEmpty())
        emit handleLink(m_linksQueue.takeFirst());
}

bool CorvantaApplication::event(QEvent *event)
{
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);

    const auto *openEvent = static_cast<QFileOpenEvent *>(event);
    QString link;
    if (!openEvent->file().isEmpty())
        link = openEvent->file();
    else if (openEvent->url().isValid())
        link = openEvent->url().toString();
    else if (CorvantaUrl::isCorvantaUrlScheme(openEvent->url()))
        link = CorvantaUrl::toString(openEvent->url());
    if (!link.isEmpty())
        openLink(link);
    return true;
}

void CorvantaApplication::setupApplicationIcons()
{
    initApplicationIconResources();
    QIcon icon;
    for (int size : {128, 64, 48, 32, 22, 16, 8})
        icon.addFile(QStringLiteral(":/icons/%1x%1/apps/corvantadesktop.png").arg(size));
    setWindowIcon(icon);
}

void CorvantaApplication::openLink(const QString &link)
{
    if (m_useLinksQueue)
        m_linksQueue.append(link);
    else
        emit handleLink(link);
}

#include "moc_CorvantaApplication.cpp"
