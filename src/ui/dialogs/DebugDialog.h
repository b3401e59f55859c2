#pragma once

#include <QDialog>
#include <QShortcut>

class QBoxLayout;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class ConnectionTester;
class EventLog;
class EventModel;
class EventViewer;
class ImportHistoryManager;
class NetworkActivityViewer;
class SettingsModel;
class SyncDebugTools;
class ThrobberWidget;

// The hidden diagnostics window for support, opened with Ctrl+Shift+D: debug
// tools, the live message stream and the hidden settings.
class DebugDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DebugDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);
    ~DebugDialog() override;

    void setImportHistoryManager(ImportHistoryManager *manager);
    void setEventLog(EventLog *log);
    // A null value leaves "Reset Last Sync State" as it is.
    void setSyncDebugTools(SyncDebugTools *tools);

    // Makes this console the one that receives the program's messages.
    void installMessageHandler();
    static DebugDialog *installedDebugDialog();

    // Attaches a DebugDialogShortcut to the widget; it dies with the widget.
    static QShortcut *createShortcut(QWidget *widget);

    static void messageHandler(QtMsgType type, const char *message);

    QPushButton *addButtonToLayout(QBoxLayout *layout, const QString &text, const char *slot);

    QPlainTextEdit *logView() const { return m_logView; }
    QTableView *settingsTable() const { return m_settingsTable; }
    EventModel *eventModel() const { return m_eventModel; }
    EventViewer *eventViewer() const { return m_eventViewer; }

private slots:
    void addMessage(QString message);
    void saveLog();
    void toggleVerboseLog(bool enableVerboseLog);
    void openDataDirectory();
    void openLogFile();
    void resetSettings();
    void testConnection();
    void connectionTestFinished();
    void resetImportHistory();
    void showEventViewer();
    void showProfiler();
    void showSettingsListContextMenu(QPoint pos);
    void showNetworkActivityViewer();
    void resetSync();
    void onRequestAutoBackup();
    void onRequestRunDataCleaner();

private:
    void cleanData();
    QWidget *createDebugToolsTab();
    QWidget *createLoggingTab();
    QWidget *createSettingsTab();

    QTabWidget *m_tabs;
    QPlainTextEdit *m_logView = nullptr;
    QCheckBox *m_verboseCheckBox = nullptr;
    QTableView *m_settingsTable = nullptr;
    SettingsModel *m_settingsModel = nullptr;
    ConnectionTester *m_connectionTester = nullptr;
    ThrobberWidget *m_throbber = nullptr;
    ImportHistoryManager *m_importHistoryManager = nullptr;
    EventModel *m_eventModel = nullptr;
    EventViewer *m_eventViewer = nullptr;
    NetworkActivityViewer *m_networkActivityViewer = nullptr;
    SyncDebugTools *m_syncDebugTools = nullptr;
    QPushButton *m_resetSyncButton = nullptr;

    static DebugDialog *m_installedDebugDialog;
};
