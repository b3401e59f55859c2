#include "DebugDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include "data/ImportHistoryManager.h"
#include "data/sync/SyncDebugTools.h"
#include "libCorvanta/FileSystemUtils.h"
#include "localData/EventModel.h"
#include "network/ConnectionTester.h"
#include "ui/dialogs/NetworkActivityViewer.h"
#include "services/backup/BackupService.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/diagnostics/Profiler.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/log/LogMessageProcessor.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/settings/SettingsModel.h"
#include "shared/system/DesktopServices.h"
#include "shared/text/CsvWriter.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/DebugDialogShortcut.h"
#include "ui/dialogs/EventViewer.h"
#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"

DebugDialog *DebugDialog::m_installedDebugDialog = nullptr;

// Guards m_installedDebugDialog against worker threads that read it while the
// GUI thread replaces or destroys the console.
static QMutex &debugDialogInstalledMutex()
{
    static QMutex mutex;
    return mutex;
}

DebugDialog::DebugDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_tabs(new QTabWidget(this))
    , m_eventModel(new EventModel)
{
    setWindowTitle(tr("Corvanta Dorazer Debug Console"));
    resize(512, 384);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    m_tabs->addTab(createDebugToolsTab(), tr("Debug Tools"));
    m_tabs->addTab(createLoggingTab(), tr("Logging"));
    m_tabs->addTab(createSettingsTab(), tr("Settings"));
}

DebugDialog::~DebugDialog()
{
    if (m_installedDebugDialog == this) {
        LogMessageProcessor::instance()->removeHandler(&DebugDialog::messageHandler);
        QMutexLocker locker(&debugDialogInstalledMutex());
        m_installedDebugDialog = nullptr;
    }
    if (m_eventViewer)
        m_eventViewer->setModel(nullptr);
    delete m_networkActivityViewer;
    delete m_eventViewer;
    delete m_eventModel;
    delete m_connectionTester;
}

QWidget *DebugDialog::createDebugToolsTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    addButtonToLayout(layout, tr("Open Data Directory"), SLOT(openDataDirectory()));

    addButtonToLayout(layout, tr("Test Internet Connection"), SLOT(testConnection()));
    // The spinner sits in the row just made, between the button and its stretch.
    auto *testRow = static_cast<QBoxLayout *>(layout->itemAt(layout->count() - 1)->layout());
    m_throbber = new ThrobberWidget(page);
    m_throbber->setFixedSizedContent(true);
    testRow->insertWidget(1, m_throbber);

    addButtonToLayout(layout, tr("Reset Import History"), SLOT(resetImportHistory()));
    addButtonToLayout(layout, tr("Show Event Viewer"), SLOT(showEventViewer()));
    addButtonToLayout(layout, tr("Show Profiler Stats"), SLOT(showProfiler()));
    addButtonToLayout(layout, tr("Show Network Activity"), SLOT(showNetworkActivityViewer()));
    m_resetSyncButton = addButtonToLayout(layout, tr("Reset Last Sync State"), SLOT(resetSync()));
    m_resetSyncButton->setEnabled(false);
    addButtonToLayout(layout, tr("Perform Auto-Backup"), SLOT(onRequestAutoBackup()));
    addButtonToLayout(layout, tr("Run Data Cleaner"), SLOT(onRequestRunDataCleaner()));
    layout->addStretch();
    return page;
}

QWidget *DebugDialog::createLoggingTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_verboseCheckBox = new QCheckBox(tr("Enable Verbose Logging"), page);
    m_verboseCheckBox->setChecked(applicationDebugLog()->logLevel() == DebugLog::Verbose);
    connect(m_verboseCheckBox, &QCheckBox::toggled, this, &DebugDialog::toggleVerboseLog);
    layout->addWidget(m_verboseCheckBox);

    auto *label = new QLabel(tr("<b>Standard Error Log</b><br />Note: For syncing information, "
                                "Check 'Enable Verbose Logging, sync and then click 'View Log File'."),
                             page);
    label->setWordWrap(true);
    layout->addWidget(label);

    m_logView = new QPlainTextEdit(page);
    m_logView->setReadOnly(true);
    layout->addWidget(m_logView);

    auto *row = new QHBoxLayout;
    auto *viewButton = new QPushButton(tr("View Log File"), page);
    connect(viewButton, &QPushButton::clicked, this, &DebugDialog::openLogFile);
    auto *saveButton = new QPushButton(tr("Save Log"), page);
    connect(saveButton, &QPushButton::clicked, this, &DebugDialog::saveLog);
    row->addWidget(viewButton);
    row->addWidget(saveButton);
    row->addStretch();
    layout->addLayout(row);
    return page;
}

QWidget *DebugDialog::createSettingsTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(tr("<b>Hidden Settings</b><br />Note: These control experimental "
                                "features. You may need to restart for changes to these settings "
                                "to take effect."),
                             page);
    label->setWordWrap(true);
    layout->addWidget(label);

    m_settingsModel = new SettingsModel(Settings::global(), this);
    m_settingsTable = new QTableView(page);
    m_settingsTable->setModel(m_settingsModel);
    m_settingsTable->setEditTriggers(m_settingsTable->editTriggers()
                                     | QAbstractItemView::SelectedClicked);
    m_settingsTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_settingsTable->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_settingsTable->verticalHeader()->hide();
    m_settingsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_settingsTable->horizontalHeader()->setStretchLastSection(true);
    m_settingsTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_settingsTable, &QWidget::customContextMenuRequested, this,
            &DebugDialog::showSettingsListContextMenu);
    layout->addWidget(m_settingsTable);

    addButtonToLayout(layout, tr("Reset All Hidden Settings"), SLOT(resetSettings()));
    return page;
}

QPushButton *DebugDialog::addButtonToLayout(QBoxLayout *layout, const QString &text,
                                            const char *slot)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *button = new QPushButton(text, layout->parentWidget());
    button->setAutoDefault(false);
    button->setDefault(false);
    connect(button, SIGNAL(clicked()), this, slot);
    row->addWidget(button);
    row->addStretch();
    layout->addLayout(row);
    return button;
}

void DebugDialog::setImportHistoryManager(ImportHistoryManager *manager)
{
    m_importHistoryManager = manager;
}

void DebugDialog::setEventLog(EventLog *log)
{
    m_eventModel->setEventLog(log);
}

void DebugDialog::setSyncDebugTools(SyncDebugTools *tools)
{
    m_syncDebugTools = tools;
    if (tools)
        m_resetSyncButton->setEnabled(true);
}

void DebugDialog::installMessageHandler()
{
    if (m_installedDebugDialog == this)
        return;
    const bool registered = m_installedDebugDialog != nullptr;
    {
        QMutexLocker locker(&debugDialogInstalledMutex());
        m_installedDebugDialog = this;
    }
    // One registration serves whichever console is installed.
    if (!registered)
        LogMessageProcessor::instance()->addHandler(&DebugDialog::messageHandler);
}

DebugDialog *DebugDialog::installedDebugDialog()
{
    return m_installedDebugDialog;
}

QShortcut *DebugDialog::createShortcut(QWidget *widget)
{
    return new DebugDialogShortcut(widget);
}

void DebugDialog::messageHandler(QtMsgType, const char *message)
{
    // The master handler hands the message over in the local 8-bit encoding.
    const QString text = QString::fromLocal8Bit(message);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // Only the GUI thread changes the installed console, so no lock here;
        // a lock would also deadlock when showing the message logs again.
        if (m_installedDebugDialog)
            m_installedDebugDialog->addMessage(text);
        return;
    }
    // Posted under the lock, so the console cannot be destroyed in between;
    // its destructor drops events still queued for it.
    QMutexLocker locker(&debugDialogInstalledMutex());
    if (m_installedDebugDialog) {
        DebugDialog *console = m_installedDebugDialog;
        HandOverOrder::post(console, [console, &text] {
            QMetaObject::invokeMethod(console, "addMessage", Qt::QueuedConnection,
                                      Q_ARG(QString, text));
        });
    }
}

void DebugDialog::addMessage(QString message)
{
    m_logView->appendPlainText(message);
}

void DebugDialog::saveLog()
{
    const QString target = QFileDialog::getSaveFileName(this, tr("Select Log File Path"),
                                                        QString(),
                                                        QStringLiteral("Log Files (*.txt)"));
    if (target.isEmpty())
        return;
    const QString source = FileDebugLog::mostRecentLogPath(Locations::logFilePath());
    if (source.isEmpty())
        return;
    if (QFile::exists(target))
        QFile::remove(target);
    QFile::copy(source, target);
}

void DebugDialog::toggleVerboseLog(bool enableVerboseLog)
{
    qWarning() << (enableVerboseLog ? "Setting logging level to: Verbose"
                                    : "Setting logging level to: Standard");
    applicationDebugLog()->setLogLevel(enableVerboseLog ? DebugLog::Verbose : DebugLog::Standard);
}

void DebugDialog::openDataDirectory()
{
    DesktopServices::openUrl(QUrl::fromLocalFile(Locations::dataLocation()));
}

void DebugDialog::openLogFile()
{
    DesktopServices::openUrl(
            QUrl::fromLocalFile(FileDebugLog::mostRecentLogPath(Locations::logFilePath())));
}

void DebugDialog::resetSettings()
{
    m_settingsModel->resetAll();
}

void DebugDialog::testConnection()
{
    delete m_connectionTester;
    m_connectionTester = new ConnectionTester;
    connect(m_connectionTester, &ConnectionTester::testFinished, this,
            &DebugDialog::connectionTestFinished);
    m_throbber->throbber()->start();
    m_connectionTester->startTest(Option<ConnectionTester::ProxySettings>(), Option<int>());
}

void DebugDialog::connectionTestFinished()
{
    DesktopServices::openUrl(QUrl::fromLocalFile(m_connectionTester->testLogPath()));
    m_throbber->throbber()->stop();
}

void DebugDialog::resetImportHistory()
{
    if (m_importHistoryManager)
        m_importHistoryManager->clearHistory();
    else
        qWarning() << "No import history manager available to reset";
}

void DebugDialog::showEventViewer()
{
    if (!m_eventViewer) {
        m_eventViewer = new EventViewer(this);
        m_eventViewer->setModel(m_eventModel);
    }
    m_eventViewer->show();
}

void DebugDialog::showProfiler()
{
    // A folder of our own rather than a fixed name in the shared temporary
    // folder, where another local user could have planted a link.
    static QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("cd-profiler-XXXXXX")));
    if (!folder.isValid())
        return;
    const QString path = folder.filePath(QStringLiteral("cd-profiler-stats.csv"));
    CsvWriter writer;
    Profiler::global()->writeCsv(&writer);
    if (!FileSystemUtils::createFileWithText(path, writer.output()))
        return;
    DesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DebugDialog::showSettingsListContextMenu(QPoint pos)
{
    const QModelIndex index = m_settingsTable->indexAt(pos);
    QMenu menu;
    QAction *reset = menu.addAction(tr("Reset"));
    reset->setEnabled(index.isValid());
    if (menu.exec(m_settingsTable->viewport()->mapToGlobal(pos)) == reset && index.isValid())
        m_settingsModel->resetSetting(index);
}

void DebugDialog::showNetworkActivityViewer()
{
    if (!m_networkActivityViewer) {
        m_networkActivityViewer = new NetworkActivityViewer(this);
        m_networkActivityViewer->setLoggingEnabled(true);
    }
    m_networkActivityViewer->show();
}

void DebugDialog::resetSync()
{
    const auto answer = MessageDialog::warning(
            this, tr("Reset Sync"), tr("Reset last-synced state?"),
            tr("Corvanta Dorazer will forget when it last synced with your online account and "
               "refetch all data on the next sync. Continue?"),
            QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes && m_syncDebugTools)
        m_syncDebugTools->resetLastSyncTokens();
}

void DebugDialog::onRequestAutoBackup()
{
    if (!BackupService::instance()->createInternalBackupNow(true))
        QMessageBox::critical(this, tr("Failed"), tr("Could not create an auto backup."),
                              QMessageBox::Ok);
}

void DebugDialog::onRequestRunDataCleaner()
{
    const auto answer = MessageDialog::warning(
            this, tr("Clean data"), tr("Clean data?"),
            tr("Corvanta Dorazer will clean the database at the next startup. Continue?"),
            QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        cleanData();
}

void DebugDialog::cleanData()
{
    Settings *settings = Settings::global();
    settings->setValue(Settings::General_RepairDatabase, true);
    settings->setValue(Settings::General_RepairDatabaseFailed, false, Settings::PersistentStorage,
                       Settings::SyncNow);
}

#include "moc_DebugDialog.cpp"
