#include "ui/actions/ActionFactory.h"

#include <QAction>
#include <QObject>

#include "localData/Annotation.h"
#include "shared/system/Platform.h"
#include "ui/actions/SharedAction.h"
#include "ui/widgets/ColorMenuSelector.h"

// Outside any namespace: the resource's registration function is global.
static void initActionFactoryIcons()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(actionIcons);
        return true;
    }();
    Q_UNUSED(registered)
}

ActionFactory::ActionFactory() = default;

ActionFactory::~ActionFactory() = default;

void ActionFactory::initAction(Action id, QAction *action)
{
    if (m_actions.isEmpty())
        registerActions();
    const ActionData data = m_actions.value(id);
    action->setIcon(data.icon);
    action->setObjectName(data.objectName);
    action->setText(data.text);
    action->setIconText(data.iconText);
    action->setShortcut(data.shortcut);
    action->setShortcutContext(Qt::ShortcutContext(data.shortcutContext));
    action->setToolTip(data.toolTip);
    action->setCheckable(data.checkable);
}

QAction *ActionFactory::createSharedAction(Action id, QObject *parent)
{
    auto *action = new SharedAction(parent);
    m_sharedActions.append(action);
    initAction(id, action);
    return action;
}

void ActionFactory::attachEventLog(EventLog *log)
{
    for (const QPointer<SharedAction> &action : qAsConst(m_sharedActions)) {
        if (action)
            action->setEventLog(log);
    }
}

QIcon ActionFactory::createToolBarIcon(const QString &name)
{
    initActionFactoryIcons();
    const QString prefix = Platform::stylingOperatingSystemIconPrefix();
    const QString pattern = prefix == QLatin1String("windows")
            ? QStringLiteral(":/icons/64x64/actions/%1/%2.png")
            : QStringLiteral(":/icons/toolbar/%1/%2.png");
    QIcon icon(pattern.arg(prefix, name));
    if (prefix == QLatin1String("mac")) {
        // Only the viewer tools have an image of their own for the on state.
        const QPixmap active(QStringLiteral(":/icons/toolbar/%1/%2-active.png").arg(prefix, name));
        if (!active.isNull())
            icon.addPixmap(active, QIcon::Active, QIcon::On);
    }
    if (icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty())
        icon = QIcon(QStringLiteral(":/icons/16x16/actions/%1.png").arg(name));
    // An icon made from a missing file is empty but not null.
    if (icon.availableSizes(QIcon::Normal, QIcon::Off).isEmpty())
        return QIcon();
    return icon;
}

ActionFactory::ActionData ActionFactory::tableRecord(const char *objectName, const char *icon,
                                                     const char *iconText, const char *text)
{
    ActionData data;
    if (icon)
        data.icon = createToolBarIcon(QLatin1String(icon));
    data.objectName = QLatin1String(objectName);
    if (text)
        data.text = QObject::tr(text);
    if (iconText)
        data.iconText = QObject::tr(iconText);
    return data;
}

void ActionFactory::registerAction(Action id, const ActionData &data)
{
    m_actions.insert(id, data);
}

void ActionFactory::registerActions()
{
    struct Row
    {
        Action id;
        const char *objectName;
        const char *icon;
        const char *iconText;
        const char *text;
        const char *toolTip;
        bool literalToolTip;
        QKeySequence shortcut;
    };
    const QKeySequence none;
    // In the order of registration; texts are translated now, once.
    const Row rows[] = {
            {NewDocument, "newDocumentAction", "documents-add", QT_TR_NOOP("Add"),
             QT_TR_NOOP("Add Files"),
             QT_TR_NOOP("Import additional documents to the current collection"), false, none},
            {AddFiles, "addFilesAction", nullptr, nullptr, QT_TR_NOOP("Add Files"), nullptr, false,
             none},
            {AddFolder, "addFolderAction", nullptr, nullptr, QT_TR_NOOP("Add Folder"), nullptr,
             false, none},
            {WatchFolder, "watchFolderAction", nullptr, nullptr, QT_TR_NOOP("Watch Folder"),
             nullptr, false, none},
            {AddManualEntry, "addManualEntryAction", nullptr, nullptr,
             QT_TR_NOOP("Add Entry Manually"), nullptr, false, none},
            {EmptyTrash, "emptyTrashAction", "empty", QT_TR_NOOP("Empty"),
             QT_TR_NOOP("Empty Trash"), QT_TR_NOOP("Delete all documents from the Trash"), false,
             none},
            {RemoveDocument, "removeDocumentAction", "document-delete",
             QT_TR_NOOP("Delete Documents"), QT_TR_NOOP("Delete Documents"),
             QT_TR_NOOP("Move the selected documents to the Trash"), false, none},
            {RemoveDocumentTrashContext, "removeDocumentActionTrashContext", "document-delete",
             QT_TR_NOOP("Delete Documents"), QT_TR_NOOP("Delete Documents"),
             QT_TR_NOOP("Delete the selected documents from the Trash"), false, none},
            {RestoreDocument, "restoreDocumentAction", "restore", QT_TR_NOOP("Restore"),
             QT_TR_NOOP("Restore Documents"),
             QT_TR_NOOP("Restore the selected documents to their original location"), false, none},
            {RemoveFromFolder, "removeFromFolderAction", nullptr, QT_TR_NOOP("Remove from Folder"),
             QT_TR_NOOP("Remove from Folder"),
             QT_TR_NOOP("Remove the selected documents from this folder"), false, none},
            {RenameDocument, "renameDocumentAction", nullptr, nullptr,
             QT_TR_NOOP("Rename Document Files..."), nullptr, false, none},
            {NewFolder, "newFolderAction", "folder-add", QT_TR_NOOP("Create Folder"),
             QT_TR_NOOP("New Folder..."), QT_TR_NOOP("Create a new folder"), false,
             QKeySequence(QStringLiteral("Ctrl+Shift+N"))},
            {NewGroup, "newGroupAction", nullptr, QT_TR_NOOP("New Group"),
             QT_TR_NOOP("New Group..."), QT_TR_NOOP("Create a new group"), false,
             QKeySequence(QStringLiteral("Ctrl+Shift+M"))},
            {RemoveCollection, "RemoveCollectionAction", "folder-remove",
             QT_TR_NOOP("Remove Collection"), QT_TR_NOOP("Remove Collection"),
             QT_TR_NOOP("Remove the current collection"), false, none},
            {EditSettings, "editSettingsAction", nullptr, nullptr, QT_TR_NOOP("Edit Settings"),
             nullptr, false, none},
            {RenameFolder, "renameFolderAction", nullptr, nullptr,
             QT_TR_NOOP("Rename Collection..."), nullptr, false,
             QKeySequence(QStringLiteral("F2"))},
            {CatalogSearch, "catalogSearchAction", "magnifier", QT_TR_NOOP("Literature Search"),
             QT_TR_NOOP("Literature Search"), "Corvanta Catalog Search", true,
             QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
            {Recommend, "recommendAction", "related-documents", QT_TR_NOOP("Related"),
             QT_TR_NOOP("Related Documents"), "Recommend related documents", true, none},
            {Synchronize, "synchronizeAction", "sync", QT_TR_NOOP("Sync"),
             QT_TR_NOOP("Synchronize Library"), "Synchronize your library with Corvanta Web", true,
             QKeySequence(QKeySequence::Refresh)},
            {Help, "helpAction", "help", QT_TR_NOOP("Help"), QT_TR_NOOP("Help Contents"),
             "Open the Online Help Guide for Corvanta", true,
             QKeySequence(QKeySequence::HelpContents)},
            {Find, "findAction", nullptr, nullptr, QT_TR_NOOP("Find"), nullptr, false,
             QKeySequence(QKeySequence::Find)},
            {FindNext, "findNextAction", nullptr, nullptr, QT_TR_NOOP("Find Next"), nullptr, false,
             QKeySequence(QStringLiteral("Ctrl+G"))},
            {FindPrevious, "findPreviousAction", nullptr, nullptr, QT_TR_NOOP("Find Previous"),
             nullptr, false, QKeySequence(QStringLiteral("Ctrl+Shift+G"))},
            {SelectAll, "selectAllAction", nullptr, nullptr, QT_TR_NOOP("Select All"), nullptr,
             false, QKeySequence(QKeySequence::SelectAll)},
            {SendCitation, "sendCitationAction", "cite", nullptr, QT_TR_NOOP("Cite"),
             "Send citation to plugin", true, none},
            {CancelCitation, "cancelCitationAction", "cancel", nullptr, QT_TR_NOOP("Cancel"),
             "Cancel sending citation to plugin", true, none},
            {InternalOpenFile, "internalOpenFileAction", nullptr, QT_TR_NOOP("Open File"), nullptr,
             nullptr, false, none},
            {ExternalOpenFile, "externalOpenFileAction", nullptr,
             QT_TR_NOOP("Open File Externally"), nullptr, nullptr, false, none},
            {EditDocument, "editDocumentAction", nullptr, QT_TR_NOOP("Edit..."), nullptr, nullptr,
             false, none},
            {OpenFolder, "openFolderAction", nullptr, QT_TR_NOOP("Open Containing Folder"), nullptr,
             nullptr, false, none},
            {NotDuplicates, "actionNotDuplicates", nullptr, QT_TR_NOOP("Not a Duplicate"), nullptr,
             nullptr, false, none},
            {LookupMetadata, "lookupMetadataAction", nullptr, QT_TR_NOOP("Update Details"), nullptr,
             nullptr, false, none},
    };
    for (const Row &row : rows) {
        ActionData data = tableRecord(row.objectName, row.icon, row.iconText, row.text);
        if (row.toolTip)
            data.toolTip = row.literalToolTip ? QString::fromLatin1(row.toolTip)
                                              : QObject::tr(row.toolTip);
        data.shortcut = row.shortcut;
        if (row.id == SelectAll)
            data.shortcutContext = Qt::WidgetShortcut;
        registerAction(row.id, data);
    }
    registerViewerActions();
}

void ActionFactory::registerViewerActions()
{
    struct Row
    {
        Action id;
        const char *objectName;
        const char *icon;
        const char *iconText;
        const char *text;
        QKeySequence shortcut;
    };
    const QKeySequence none;
    const Row rows[] = {
            {FullScreen, "fullScreenAction", "fullscreen", QT_TR_NOOP("Fullscreen"),
             QT_TR_NOOP("Fullscreen"), none},
            {Zoom, "zoomAction", nullptr, nullptr, nullptr, none},
            {ZoomIn, "zoomInAction", "zoom-in", QT_TR_NOOP("Zoom In"), QT_TR_NOOP("Zoom In"), none},
            {ZoomOut, "zoomOutAction", "zoom-out", QT_TR_NOOP("Zoom Out"), QT_TR_NOOP("Zoom Out"),
             none},
            {RotateAnticlockwise, "rotateAnticlockwiseAction", "rotate-left",
             QT_TR_NOOP("Rotate Left"), QT_TR_NOOP("Rotate Left"), none},
            {RotateClockwise, "rotateClockwiseAction", "rotate-right", QT_TR_NOOP("Rotate Right"),
             QT_TR_NOOP("Rotate Right"), none},
            {Pan, "panAction", "pan", QT_TR_NOOP("Pan"), QT_TR_NOOP("Pan"), none},
            {ZoomModeFitPage, "zoomModeFitPageAction", "fit-page", QT_TR_NOOP("Fit to Page"),
             QT_TR_NOOP("Fit to Page"), none},
            {ZoomModeFitWidth, "zoomModeFitWidthAction", "fit-width", QT_TR_NOOP("Fit to Width"),
             QT_TR_NOOP("Fit to Width"), none},
            {ZoomModeCustom, "zoomModeCustom", nullptr, QT_TR_NOOP("Custom"), QT_TR_NOOP("Custom"),
             none},
            {Select, "selectAction", nullptr, nullptr, nullptr, none},
            {SelectRectangle, "selectRectangleAction", "select-rectangle",
             QT_TR_NOOP("Select Rectangle"), QT_TR_NOOP("Select Rectangle"),
             QKeySequence(QStringLiteral("Ctrl+Shift+R"))},
            {SelectFlow, "selectFlowAction", "select-text", QT_TR_NOOP("Select"),
             QT_TR_NOOP("Select Text"), QKeySequence(QStringLiteral("Ctrl+T"))},
            {SelectColor, "selectColorAction", nullptr, QT_TR_NOOP("Color"),
             QT_TR_NOOP("Select Color"), none},
            {Highlight, "highlightAction", nullptr, nullptr, nullptr, none},
            {HighlightText, "highlightTextAction", "highlight-text", QT_TR_NOOP("Highlight"),
             QT_TR_NOOP("Highlight Text"), QKeySequence(QStringLiteral("Ctrl+Shift+H"))},
            {HighlightRectangle, "highlightRectangleAction", "highlight-rect",
             QT_TR_NOOP("Highlight Rectangle"), QT_TR_NOOP("Highlight Rectangle"), none},
            {AddNote, "addNoteAction", "note", QT_TR_NOOP("Note"), QT_TR_NOOP("Add Note"),
             QKeySequence(QStringLiteral("Ctrl+N"))},
            {Copy, "copyAction", nullptr, QT_TR_NOOP("Copy"), QT_TR_NOOP("Copy"), none},
            {Paste, "pasteAction", nullptr, QT_TR_NOOP("Paste"), QT_TR_NOOP("Paste"), none},
    };
    for (const Row &row : rows) {
        ActionData data = tableRecord(row.objectName, row.icon, row.iconText, row.text);
        // The colour command shows the default annotation colour, not an image.
        if (row.id == SelectColor)
            data.icon = ColorMenuSelector::colorCircleIcon(Annotation::defaultColor(), 16, 16, 7.0,
                                                           1);
        data.shortcut = row.shortcut;
        if (row.id == FullScreen)
            data.checkable = true;
        registerAction(row.id, data);
    }
}
