#pragma once

#include <QHash>
#include <QItemSelection>
#include <QModelIndex>
#include <QMutex>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CslEquivalents.h"

class DataStore;
class DocumentsModel;
class EventLog;
class FolderDocumentsFilter;
class Group;
class PluginServerBase;
class SearchEngine;
class SearchFilter;
class Ui_CitationEditorClass;

// The floating window in which the user builds one citation of a
// word-processor document: documents are found as the user types, each
// cited document gets its locator, prefix and suffix, and the citation goes
// back to the plug-in server once per launch.
class CitationEditor : public QWidget
{
    Q_OBJECT

public:
    CitationEditor(DocumentsModel *documentsModel, SearchEngine *searchEngine,
                   DataStore *dataStore, PluginServerBase *pluginServer, EventLog *eventLog,
                   QWidget *parent = nullptr);
    ~CitationEditor() override;

    // False when the launch was refused; the refusal has been answered.
    bool launchEditor(CitationCluster::Pointer cluster, const QString &hint);
    static CslEquivalents::LocatorType lastLocatorTypeUsed();
    CitationCluster::CitationOptions getCitationOptions();
    // The window the editor hides while it is open and hands over to.
    void setMainWindow(QWidget *mainWindow);

public slots:
    void cancelEditor();

signals:
    void searchResultsUpdatedSignal();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void gotoCorvanta();
    void searchResultsUpdated();
    void suggestedSelectionChanged(const QItemSelection &selected,
                                   const QItemSelection &deselected);
    void suggestionListClicked(const QModelIndex &index);
    void groupChanged(const QString &groupText);
    void returnPressed();
    void okPressed();
    void selectionMove(int direction);
    void startSearch(const QString &query);
    void hideSuggestionList();
    void clearSuggestionSelection();
    void updateOptionFields(const CitationCluster::CitationOptions &options);
    void selectedDocumentChanged(const QString &selection);
    void locatorChanged();
    void focusChanged();

private:
    // Sends the answer unless the focus came back to the editor.
    void checkFocusLeft();
    void resetOptionFields();
    bool addCurrentlySelectedReference();
    // True, with m_mutex held, when this launch still waits for its answer.
    bool takeAnswer();
    void parseAndSendResult(bool flag);
    void hideAll();
    bool selectUuid(const QString &uuid);
    void showNoResultsNotification();
    void showSuggestionList();
    void constrainToScreen(const QPoint &point);
    void connectFocusChanged();
    void disconnectFocusChanged();
    // Whether the widget's outermost parent is the editor.
    bool ownsWidget(QWidget *widget) const;

    QMutex m_mutex;
    // Changes whenever the editor starts or stops watching the focus, so a
    // check scheduled for an earlier launch does nothing.
    int m_focusWatch = 0;
    DataStore *m_dataStore;
    DocumentsModel *m_documentsModel;
    SearchEngine *m_searchEngine;
    PluginServerBase *m_pluginServer;
    EventLog *m_eventLog;
    FolderDocumentsFilter *m_groupFilter;
    SearchFilter *m_searchFilter;
    QHash<QString, Group *> m_groups;
    CitationCluster::Pointer m_cluster;
    bool m_ignoreGroupChange = false;
    bool m_updating = false;
    // Set by a launch and cleared by its one answer (or the hand-over to the
    // main window), so that nothing answers a launch twice.
    bool m_answerPending = false;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QPointer<QWidget> m_mainWindow;
    Ui_CitationEditorClass *ui;
};
