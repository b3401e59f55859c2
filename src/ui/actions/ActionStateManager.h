#pragma once

#include <QFlags>
#include <QList>

class ActionStateGroup;

// Keeps the window's state flags and, whenever they change, shows, hides,
// enables and disables the actions of its groups: an output of an action is
// on only when every group that decides it agrees.
class ActionStateManager
{
public:
    enum State {
        LibraryView = 1,
        PdfViewerView = 2,
        TrashView = 4,
        WebContentView = 8,
        DocumentsSelected = 16,
        MultipleDocumentsSelected = 32,
        DocumentsRemovable = 64,
        PluginActionsVisible = 128,
        LibraryCollectionSelected = 256,
        WritableGroupSelected = 512,
        RemoveFromFolderAllowed = 1024,
        DeduplicationShown = 2048,
        CollectionNotEmpty = 4096,
        CatalogSearchSelected = 8192,
        CollectionRenamable = 16384,
    };
    Q_DECLARE_FLAGS(States, State)

    enum OutputState { Visible = 1, Enabled = 2 };
    Q_DECLARE_FLAGS(OutputStates, OutputState)

    ActionStateManager();
    ~ActionStateManager();
    ActionStateManager(const ActionStateManager &) = delete;
    ActionStateManager &operator=(const ActionStateManager &) = delete;

    // Takes ownership; the group is first applied at the next change.
    void addStateGroup(ActionStateGroup *group);

    void setCurrentState(States state);
    void setStateEnabled(States flags, bool on);
    bool stateEnabled(State flag) const { return m_currentState.testFlag(flag); }
    States currentState() const { return m_currentState; }
    // Applies every group again.
    void update();

private:
    States m_currentState;
    QList<ActionStateGroup *> m_groups;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ActionStateManager::States)
Q_DECLARE_OPERATORS_FOR_FLAGS(ActionStateManager::OutputStates)
