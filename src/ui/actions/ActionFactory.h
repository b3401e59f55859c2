#pragma once

#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>

class EventLog;
class QAction;
class QObject;
class SharedAction;

// The one registry of the application's commands: each id has its object
// name, texts, icon and shortcut, and every command is made as a shared action.
class ActionFactory
{
public:
    enum Action {
        NewDocument = 0,
        AddFiles = 1,
        AddFolder = 2,
        WatchFolder = 3,
        AddManualEntry = 4,
        EmptyTrash = 5,
        RemoveDocument = 6,
        RemoveDocumentTrashContext = 7,
        RestoreDocument = 8,
        RemoveFromFolder = 9,
        RenameDocument = 10,
        NewFolder = 11,
        NewGroup = 12,
        RemoveCollection = 13,
        EditSettings = 14,
        RenameFolder = 15,
        // 16 carries no command.
        Synchronize = 17,
        Recommend = 18,
        CatalogSearch = 19,
        Find = 20,
        FindNext = 21,
        FindPrevious = 22,
        SelectAll = 23,
        SendCitation = 24,
        CancelCitation = 25,
        FullScreen = 26,
        Zoom = 27,
        ZoomOut = 28,
        ZoomIn = 29,
        RotateAnticlockwise = 30,
        RotateClockwise = 31,
        Pan = 32,
        ZoomModeFitPage = 33,
        ZoomModeFitWidth = 34,
        ZoomModeCustom = 35,
        Select = 36,
        SelectRectangle = 37,
        SelectFlow = 38,
        Highlight = 39,
        HighlightText = 40,
        HighlightRectangle = 41,
        AddNote = 42,
        Copy = 43,
        Paste = 44,
        // 45 carries no command.
        SelectColor = 46,
        InternalOpenFile = 47,
        ExternalOpenFile = 48,
        EditDocument = 49,
        OpenFolder = 50,
        NotDuplicates = 51,
        LookupMetadata = 52,
        Help = 53,
    };

    struct ActionData
    {
        QIcon icon;
        QString objectName;
        QString text;
        QString iconText;
        QString toolTip;
        QKeySequence shortcut;
        int shortcutContext = Qt::WindowShortcut;
        bool checkable = false;
    };

    ActionFactory();
    // The actions belong to the parents they were made with.
    ~ActionFactory();

    void initAction(Action id, QAction *action);
    // A new action on every call, also for an id made before.
    QAction *createSharedAction(Action id, QObject *parent);
    // Only the shared actions made so far record their use in the log.
    void attachEventLog(EventLog *log);

    // The tool bar image of the styling platform, else the 16 by 16 one, else
    // a null icon.
    static QIcon createToolBarIcon(const QString &name);

private:
    // A record with the table's names, icon and translated texts.
    static ActionData tableRecord(const char *objectName, const char *icon, const char *iconText,
                                  const char *text);
    void registerAction(Action id, const ActionData &data);
    void registerActions();
    void registerViewerActions();

    QHash<Action, ActionData> m_actions;
    // Guarded: an action may go with its parent before the log comes.
    QList<QPointer<SharedAction>> m_sharedActions;
};
