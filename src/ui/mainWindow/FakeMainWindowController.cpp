/*
 * Stands in for a main window: action slots add to a tally kept under their own name, and queries
 * answer from preset values without being counted. Arguments are dropped, except the pane's
 * visibility, which the getter hands back. Folder, style and raise requests are not overridden, so
 * they reach the base's empty bodies and leave no trace in the tally.
 */
#include "ui/mainWindow/FakeMainWindowController.h"

FakeMainWindowController::FakeMainWindowController(QObject *parent)
    : BaseMainWindowController(parent)
{ }

FakeMainWindowController::~FakeMainWindowController() = default;

bool FakeMainWindowController::isDocumentPropertiesPaneVisible() const
{
    return m_documentPropertiesPaneVisible;
}

void FakeMainWindowController::setFakeWidgetVisible(const QString &name, bool visible)
{
    m_fakeWidgetVisibility.insert(name, visible);
}

void FakeMainWindowController::reset()
{
    m_callCounts.clear();
}

int FakeMainWindowController::callsForMethod(const QString &name) const
{
    // The name must match the slot's literal exactly: a misspelt one reads as 0, just like a
    // method that was not called. Unlike operator[], value() adds no entry.
    return m_callCounts.value(name);
}

int FakeMainWindowController::totalCount() const
{
    int total = 0;
    // Iterating a QHash yields its values: two showDocumentView calls and one selectMainTab make
    // 3.
    for (int calls : m_callCounts)
        total += calls;
    return total;
}

void FakeMainWindowController::showDocumentView()
{
    count(QStringLiteral("showDocumentView"));
}

void FakeMainWindowController::setDocumentPropertiesPaneVisibility(bool visible)
{
    count(QStringLiteral("setDocumentPropertiesPaneVisibility"));
    // The call is counted even when the value stays the same.
    m_documentPropertiesPaneVisible = visible;
}

void FakeMainWindowController::selectMetadataTab()
{
    count(QStringLiteral("selectMetadataTab"));
}

void FakeMainWindowController::selectTagsAndNotesTab()
{
    count(QStringLiteral("selectTagsAndNotesTab"));
}

void FakeMainWindowController::selectGroupById(const QString &, const QString &)
{
    count(QStringLiteral("selectGroupById"));
}

void FakeMainWindowController::selectDocumentById(const QString &, const QString &,
                                                  const QString &)
{
    count(QStringLiteral("selectDocumentById"));
}

bool FakeMainWindowController::selectFilterBySlug(const QString &)
{
    count(QStringLiteral("selectFilterBySlug"));
    // Any slug succeeds, even an empty one, so a caller's branch for false is not reached with
    // this controller.
    return true;
}

void FakeMainWindowController::selectFilterByName(const QString &)
{
    count(QStringLiteral("selectFilterByName"));
}

void FakeMainWindowController::selectDocumentRow(int)
{
    count(QStringLiteral("selectDocumentRow"));
}

void FakeMainWindowController::selectMainTab(int)
{
    count(QStringLiteral("selectMainTab"));
}

int FakeMainWindowController::currentDocumentsCount() const
{
    return m_fakeDocumentsCount;
}

bool FakeMainWindowController::isWidgetVisible(const QString &name) const
{
    // Names not set beforehand read as hidden. The pane's own flag is not consulted, whatever name
    // is asked for.
    return m_fakeWidgetVisibility.value(name, false);
}

#include "moc_FakeMainWindowController.cpp"
