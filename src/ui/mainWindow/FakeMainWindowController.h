/*
 * Lets a test preset what the queries answer, run the code that steers the window, then read how
 * often each action was asked for. Presets and tally are separate state, so clearing the tally
 * between two phases of a test keeps the answers in place.
 */
#pragma once

#include <QHash>

#include "ui/mainWindow/BaseMainWindowController.h"

// A controller that only counts the calls it gets, for tests of what steers
// the main window.
class FakeMainWindowController : public BaseMainWindowController
{
    Q_OBJECT

public:
    explicit FakeMainWindowController(QObject *parent = nullptr);
    ~FakeMainWindowController() override;

    bool isDocumentPropertiesPaneVisible() const override;

    void setFakeDocumentsCount(int count) { m_fakeDocumentsCount = count; }
    void setFakeWidgetVisible(const QString &name, bool visible);
    // Clears the call counts only.
    void reset();
    int callsForMethod(const QString &name) const;
    int totalCount() const;

public slots:
    void showDocumentView() override;
    void setDocumentPropertiesPaneVisibility(bool visible) override;
    void selectMetadataTab() override;
    void selectTagsAndNotesTab() override;
    void selectGroupById(const QString &groupIdString, const QString &tabName) override;
    void selectDocumentById(const QString &id, const QString &groupId,
                            const QString &fileToOpen) override;
    bool selectFilterBySlug(const QString &slug) override;
    void selectFilterByName(const QString &filterName) override;
    void selectDocumentRow(int row) override;
    void selectMainTab(int index) override;
    int currentDocumentsCount() const override;
    bool isWidgetVisible(const QString &name) const override;

private:
    // operator[] starts a new name at 0, so the first call leaves 1. Being non-const, this cannot
    // be called from the const queries.
    void count(const QString &name) { ++m_callCounts[name]; }

    int m_fakeDocumentsCount = 0;
    QHash<QString, int> m_callCounts;
    // Starts visible, so a test that expects the pane to be shown has to hide it first; that goes
    // through the slot and is counted too.
    bool m_documentPropertiesPaneVisible = true;
    QHash<QString, bool> m_fakeWidgetVisibility;
};
