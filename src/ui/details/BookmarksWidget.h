/*
 * Joins a bookmarks provider, a status cache and an event log to one outline tree. Callers set a
 * file and listen to the signals, while the private slots carry provider and cache updates through
 * the source chooser to the tree.
 */
#pragma once

#include <QModelIndex>
#include <QSharedPointer>
#include <QWidget>

#include "localData/Event.h"
#include "localData/PdfLinkTarget.h"
#include "pdfViewer/BookmarksProvider.h"
#include "pdfViewer/EnrichmentStatusCache.h"

class CompactLabel;
class DocumentBookmarksModel;
class EventLog;
class NotificationBar;
class QComboBox;
class QTreeView;

// The Contents tab of the details pane: the outline of the selected
// document's PDF from the best-filled source, with a chooser when both the
// embedded and the extracted outline exist.
class BookmarksWidget : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of the provider.
    BookmarksWidget(BookmarksProvider *provider,
                    const QSharedPointer<EnrichmentStatusCache> &statusCache,
                    QWidget *parent = nullptr);
    ~BookmarksWidget() override;

    void setBookmarkProvider(BookmarksProvider *provider);
    void setFile(const QString &filePath, const QString &fileHash);
    void refresh();
    void setEventLog(EventLog *eventLog);

    BookmarksProvider::SourceType currentSource() const;

    Event createEvent(Event::Type type) const;
    void recordItemSelection(Event::Type type);
    void recordViewContents();

signals:
    void bookmarkSelected(PdfLinkTarget target);
    // Shares its name with a private slot that takes a model index, so connections need qOverload
    // to pick one.
    void bookmarkDoubleClicked(PdfLinkTarget target);
    // False stands for an unknown status as well as for a missing outline.
    void bookmarksAvailableChanged(bool available);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void currentBookmarkChanged(const QModelIndex &index);
    void bookmarkDoubleClicked(const QModelIndex &index);
    void updateSourceList();
    void updateStatus();
    void availabilityChanged(const QString &fileHash, const EnrichmentStatusCache::Entry &entry);
    void reportProblem();
    void sourceChanged();

private:
    DocumentBookmarksModel *m_model;
    QTreeView *m_treeView;
    NotificationBar *m_notificationBar;
    // Owned: deleted in the destructor or when replaced. May be null.
    BookmarksProvider *m_provider = nullptr;
    QString m_filePath;
    QString m_fileHash;
    // May be null; status is then neither queried nor recorded.
    QSharedPointer<EnrichmentStatusCache> m_statusCache;
    // Not owned and never null, as setEventLog() replaces null with the no-op log.
    EventLog *m_eventLog;
    QComboBox *m_sourceCombo;
    CompactLabel *m_reportProblemLabel;
};
