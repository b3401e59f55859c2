#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <vector>

#include "data/Document.h"
#include "data/DocumentObserver.h"
#include "data/FilterCallQueue.h"
#include "libCorvanta/Uuid.h"

class FilterCountBatch;
class Folder;
class Group;

// A node of the collections tree in the side bar: decides which documents it
// accepts, keeps the count and unread count of those up to date, carries what
// the tree shows for it and describes the tabs the main window opens for it.
//
// Only groups (and the trash) observe documents; every other node hears of a
// change from its parent, which passes each call down before it re-counts.
// Call-backs sent on another thread are handed over to the filter's own
// thread (FilterCallQueue), so the tree and its counts change only there.
class Filter : public QObject, public DocumentObserver
{
    Q_OBJECT

public:
    class DetailView
    {
    public:
        DetailView() = default;
        DetailView(int type, const QString &title, const QUrl &url = QUrl(), bool disabled = false)
            : m_type(type)
            , m_title(title)
            , m_url(url)
            , m_disabled(disabled)
        { }

        bool operator==(const DetailView &other) const;
        bool operator!=(const DetailView &other) const { return !(*this == other); }

        int m_type = 0;
        QString m_title;
        QUrl m_url;
        bool m_disabled = false;
    };

    // One tab of the main window for this filter.
    class View
    {
    public:
        enum ContentType { WebPage = 0, DocumentList = 1 };

        View(int contentType, const QString &title, const QUrl &url);
        View(int contentType, const QString &title, const QUrl &url,
             const QVector<DetailView> &detailViews);

        bool operator==(const View &other) const;
        bool operator!=(const View &other) const { return !(*this == other); }

        // Built anew on every call (the titles are translated).
        static QVector<DetailView> defaultDetailViews();

        QString m_title;
        QUrl m_url;
        int m_contentType = DocumentList;
        QVector<DetailView> m_detailViews;
        // Set by the web-view layer; not owned and ignored by equality.
        QObject *m_scriptObject = nullptr;
        QObject *m_secondObject = nullptr;

        static QVector<DetailView> m_defaultDetailViews;
    };

    Filter(const QString &name, QObject *parent);
    // Stops observing first, waiting for call-backs under way on other
    // threads, so that none reaches the filter afterwards.
    ~Filter() override;

    virtual bool accepts(const Document::Pointer &document) const = 0;
    virtual bool canRename() const;
    virtual bool canEdit() const;
    virtual bool canRemove() const;
    virtual bool canAddChildFolder() const;
    virtual bool canAddDocuments() const;
    virtual bool canSelect() const;
    // 0 none, 1 out of this node only, 2 out of the group, 3 for good.
    virtual int documentRemovalType() const;
    virtual QList<View> views() const;
    virtual void setParentFilter(Filter *parent);
    virtual void accept(const QList<Document::Pointer> &documents);
    virtual void stopAccepting(const QList<Document::Pointer> &documents);
    virtual bool isOmitted() const;
    virtual bool isInvisible() const;
    virtual QVariant data(int role) const;
    virtual bool rename(const QString &name);
    virtual void readSettings();
    // -1: the node shows no count.
    virtual int count() const;
    virtual int unreadCount() const;
    // Re-counts the documents in this node and its whole subtree, once for
    // the list: each node looks only at the documents whose state in it can
    // have changed and announces a change of its counts once. Collected
    // instead while a count batch is open on the node.
    virtual void adjustCount(const QList<Document::Pointer> &documents);
    virtual Corvanta::Uuid globalId() const;
    virtual QList<DocumentEnums::Field> extraColumns() const;
    virtual bool prependExtraColumns() const;
    virtual void setActive(bool active);

    void documentAddedToFolder(const Document::Pointer &document, Folder *folder) override;
    void documentRemovedFromFolder(const Document::Pointer &document, Folder *folder) override;
    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;
    void documentRemovalRequested(const Document::Pointer &document) override;

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString &toolTip);
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon);
    void update();
    bool hideWhenEmpty() const { return m_hideWhenEmpty; }
    void setHideWhenEmpty(bool hide);
    bool hideHeaderView() const;
    void setHideHeaderView(bool hide);

    // "/" and the display texts from the root down, each followed by "/".
    QString path() const;
    Filter *parentFilter() const;
    // The first group up the parent chain, this node included; null when
    // there is none.
    Group *ascendToGroup() const;
    QList<Filter *> childFilters() const;
    // True for proper ancestors of filter only.
    bool isParentOf(Filter *filter) const;
    void addChildFilter(Filter *child);
    void removeChildFilter(Filter *child);
    void remove();
    static void removeAndDeleteFilter(Filter *filter);
    void adjustCount(const Document::Pointer &document);
    void setViews(const QList<View> &views);

    // While a batch is open on a node, the document changes its observer
    // reactions hear are collected, and the subtree re-counts them once when
    // the last batch closes. Opened by code that changes many documents.
    void beginCountBatch();
    void endCountBatch();

    // While one lives, every filter that hears a document change on this
    // thread opens a count batch, and all of them re-count once when the
    // outermost scope ends: for code that changes many documents without
    // knowing which filters follow them.
    class CountBatchScope
    {
    public:
        CountBatchScope();
        ~CountBatchScope();
        CountBatchScope(const CountBatchScope &) = delete;
        CountBatchScope &operator=(const CountBatchScope &) = delete;
    };

signals:
    void countChanged();
    void dataChanged();
    void orderingChanged();
    void visibilityChanged();
    void documentsAdded(QList<Document::Pointer> documents);
    void documentsRemoved(QList<Document::Pointer> documents);
    void aboutToAddChildFilter(Filter *child);
    void childFilterAdded(Filter *child);
    void aboutToRemoveChildFilter(Filter *child);
    void childFilterRemoved(Filter *child);
    void parentFilterChanged(Filter *parent);
    void removalRequested();
    void viewsChanged();

protected:
    // The hand-over of calls that reach this filter on another thread.
    FilterCallQueue &callQueue() { return m_callQueue; }

    // Drops the documents from the counts of this node and its subtree,
    // announcing a change once per node.
    void forgetDocuments(const QList<Document::Pointer> &documents);

    // The documents of the batch whose state in this node can have changed;
    // all of them unless the subclass can tell from the batch.
    virtual QList<Document::Pointer> countCandidates(const FilterCountBatch &batch) const;
    // Around the accepts() calls of one recount, for what a filter needs
    // once per recount rather than once per document.
    virtual void recountStarting() { }
    virtual void recountFinished() { }
    // A set that holds every document this node accepts, where the node
    // keeps one: a first count that accepts each of its documents shares it
    // instead of filling a set of its own.
    virtual const QSet<Document::Pointer> *acceptsOnlyFrom() const { return nullptr; }
    // The parent's accepts(); while the parent walks the documents for a
    // first count, its answer for the document at hand.
    bool parentAccepts(const Document::Pointer &document) const;
    // node->accepts(document), answered the same way.
    static bool acceptsOf(const Filter *node, const Document::Pointer &document);

    QList<View> m_views;

private:
    void recount(const FilterCountBatch &batch);
    // Applies accepts() to one document; true when the unread set changed.
    bool updateSets(const Document::Pointer &document, bool *matchingChanged);
    // The documents one node takes on a first count, in candidate order,
    // before they go into its sets.
    struct FirstCount
    {
        void addMatching(const Document::Pointer *document);

        std::vector<const Document::Pointer *> matching;
        std::vector<const Document::Pointer *> unread;
        // The node's m_evaluations when the count was made.
        quint64 evaluations = 0;
        // False when the walk missed some of the node's candidates.
        bool complete = true;
    };
    static void announce(Filter *filter, bool wasEmpty, bool changed);
    // This node's first count, then each child's, in one walk.
    std::vector<FirstCount> countInOnePass(const QList<Document::Pointer> &candidates,
                                           const QList<Filter *> &children,
                                           const FilterCountBatch &batch);
    // Fills the empty sets, sharing the parent's or acceptsOnlyFrom()
    // where they are the same; returns whether any document matched.
    bool takeFirstCount(const FirstCount &count, const FirstCount *parentCount);
    static QSet<Document::Pointer> setOf(const std::vector<const Document::Pointer *> &documents);
    // False when the change was only collected for an open batch.
    bool collectForBatch(const Document::Pointer &document, Folder *leftFolder);
    // A batch's list of documents may hold this many entries, repeats and
    // all, before they are dropped: far more than most batches collect.
    static const int BatchCompactMinimum = 1 << 20;
    void joinOpenCountBatchScope();

    QSet<Document::Pointer> m_matchingDocuments;
    QSet<Document::Pointer> m_unreadDocuments;
    // Grows whenever the sets are brought up to date or trimmed, so that a
    // first count made ahead of time can tell it is still current.
    quint64 m_evaluations = 0;
    bool m_hideWhenEmpty = false;
    bool m_hideHeaderView = false;
    QString m_label;
    QString m_toolTip;
    QIcon m_icon;
    QList<Filter *> m_children;
    Filter *m_parent = nullptr;
    int m_batchDepth = 0;
    // In the order they came; repeats are dropped when the batch ends, or
    // when the list has grown to this size.
    QList<Document::Pointer> m_batchDocuments;
    int m_batchCompactAt = BatchCompactMinimum;
    // Guarded: a folder may be deleted while the batch is open.
    QList<QPair<Document *, QPointer<Folder>>> m_batchLeftFolders;
    FilterCallQueue m_callQueue;
};
