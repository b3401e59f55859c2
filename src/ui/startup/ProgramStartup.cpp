#include "ui/startup/ProgramStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QItemSelection>
#include <QSettings>
#include <QThreadPool>

#include "citationFormat/CslStyles.h"
#include "data/DocumentFileFetcher.h"
#include "localData/Annotation.h"
#include "shared/jobs/WorkerJob.h"
#include "shared/settings/Settings.h"
#include "ui/mainWindow/MainWindow.h"
#include "ui/widgets/WidgetFactory.h"
#include "ui/dialogs/CitationStyleDialog.h"
#include "ui/dialogs/ImportExportDialogProvider.h"

void ProgramStartup::registerMetaTypes()
{
    qRegisterMetaType<Settings::Key>("Settings::Key");
    qRegisterMetaType<QItemSelection>("QItemSelection");
    qRegisterMetaType<QList<Annotation::Pointer>>("QList<Annotation::Pointer>");
    qRegisterMetaType<CitationStyleDialog::Tab>("CitationStyleDialog::Tab");
    qRegisterMetaType<CslStyles::ActionPostDownload>("CslStyles::ActionPostDownload");
    qRegisterMetaType<CslStyles::StyleConfig>("CslStyles::StyleConfig");
    qRegisterMetaType<WorkerJob::Pointer>("WorkerJob::Pointer");
    qRegisterMetaType<DocumentFileFetcher::ViewerType>("DocumentFileFetcher::ViewerType");
}

void ProgramStartup::ensureMinimumThreads(QThreadPool *pool)
{
    if (pool->maxThreadCount() <= 1)
        pool->setMaxThreadCount(2);
}

void ProgramStartup::importLegacyPreferences()
{
    QSettings current;
    if (current.value(QStringLiteral("firstRun"), true).toBool()) {
        const QString legacyPath = QDir::homePath()
                + QStringLiteral("/Library/Preferences/com.corvanta.CorvantaDorazer.plist");
        const QSettings legacy(legacyPath, QSettings::NativeFormat);
        if (!legacy.value(QStringLiteral("firstRun"), false).toBool()) {
            for (const QString &key : legacy.allKeys())
                current.setValue(key, legacy.value(key));
        }
    }
    current.sync();
}

void ProgramStartup::deleteSharedTimer()
{
    QObject *application = QCoreApplication::instance();
    if (!application)
        return;
    QObject *found = nullptr;
    for (QObject *child : application->findChildren<QObject *>()) {
        if (QString::fromLatin1(child->metaObject()->className()).contains(QLatin1String("SharedTimerQt")))
            found = child;
    }
    delete found;
}

QWidget *ProgramStartup::makeMainWindow(ImportExportManager *importExportHandler)
{
    ImportExportDialogProvider *provider = importExportHandler
            ? new ImportExportDialogProvider(importExportHandler, QCoreApplication::instance())
            : nullptr;
    return WidgetFactory::instance()->createMainWindow(provider);
}
