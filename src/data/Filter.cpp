#include "data/Filter.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

#include "data/Folder.h"
#include "data/Group.h"
#include "data/LoadSlicer.h"

#include "data/FilterCountBatch.h"
#include "shared/utils/Prefetch.h"
#include "shared/log/ApplicationLog.h"

QVector<Filter::DetailView> Filter::View::m_defaultDetailViews;

namespace {

// The count-batch scopes open on this thread and the filters that joined.
struct ThreadCountBatches
{
    int depth = 0;
    QList<QPointer<Filter>> joined;
};

thread_local ThreadCountBatches threadCountBatches;

// The answer of the node whose first count is walking the documents, for
// the document it is at: its children ask for it again.
struct PassAnswer
{
    const Filter *node = nullptr;
    const Document *document = nullptr;
    bool accepted = false;
};

thread_local PassAnswer passAnswer;

} // namespace

Filter::CountBatchScope::CountBatchScope()
{
    ++threadCountBatches.depth;
}

Filter::CountBatchScope::~CountBatchScope()
{
    if (--threadCountBatches.depth > 0)
        return;
    // A slot of a re-count may open and close a scope of its own.
    while (!threadCountBatches.joined.isEmpty()) {
        const QPointer<Filter> filter = threadCountBatches.joined.takeFirst();
        if (filter)
            filter->endCountBatch();
    }
}

bool Filter::DetailView::operator==(const DetailView &other) const
{
    return m_title == other.m_title && m_url == other.m_url && m_type == other.m_type
            && m_disabled == other.m_disabled;
}

Filter::View::View(int contentType, const QString &title, const QUrl &url)
    : View(contentType, title, url, defaultDetailViews())
{ }

Filter::View::View(int contentType, const QString &title, const QUrl &url,
                   const QVector<DetailView> &detailViews)
    : m_title(title)
    , m_url(url)
    , m_contentType(contentType)
    , m_detailViews(detailViews)
{ }

bool Filter::View::operator==(const View &other) const
{
    return m_title == other.m_title && m_url == other.m_url && m_contentType == other.m_contentType
            && m_detailViews == other.m_detailViews;
}

QVector<Filter::DetailView> Filter::View::defaultDetailViews()
{
    m_defaultDetailViews
            = {DetailView(1, Filter::tr("Details")), DetailView(2, Filter::tr("Notes"))};
    return m_defaultDetailViews;
}

Filter::Filter(const QString &name, QObject *parent)
    : QObject(parent)
    , m_callQueue(this)
{
    setObjectName(name);
    setThreadHandOver(&m_callQueue);
}

Filter::~Filter()
{
    unobserveAll();
    setParentFilter(nullptr);
    const QList<Filter *> children = m_children;
    for (Filter *child : children) {
        emit aboutToRemoveChildFilter(child);
        m_children.removeAll(child);
        child->m_parent = nullptr;
        emit childFilterRemoved(child);
    }
}

bool Filter::canRename() const
{
    return false;
}

bool Filter::canEdit() const
{
    return canRename();
}

bool Filter::canRemove() const
{
    return false;
}

bool Filter::canAddChildFolder() const
{
    return false;
}

bool Filter::canAddDocuments() const
{
    return false;
}

bool Filter::canSelect() const
{
    return true;
}

int Filter::documentRemovalType() const
{
    return 0;
}

QList<Filter::View> Filter::views() const
{
    return m_views;
}

void Filter::setParentFilter(Filter *parent)
{
    if (parent == m_parent)
        return;
    if (m_parent && m_parent->m_children.contains(this)) {
        Filter *oldParent = m_parent;
        emit oldParent->aboutToRemoveChildFilter(this);
        oldParent->m_children.removeAll(this);
        m_parent = nullptr;
        emit oldParent->childFilterRemoved(this);
    }
    if (parent)
        parent->addChildFilter(this);
}

void Filter::accept(const QList<Document::Pointer> &) { }

void Filter::stopAccepting(const QList<Document::Pointer> &) { }

bool Filter::isOmitted() const
{
    return m_hideWhenEmpty && count() == 0;
}

bool Filter::isInvisible() const
{
    return false;
}

QVariant Filter::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return m_label;
    case Qt::DecorationRole:
        return m_icon;
    case Qt::ToolTipRole:
        return m_toolTip;
    default:
        return QVariant();
    }
}

bool Filter::rename(const QString &)
{
    return false;
}

void Filter::readSettings()
{
    for (Filter *child : childFilters())
        child->readSettings();
}

int Filter::count() const
{
    return m_matchingDocuments.size();
}

int Filter::unreadCount() const
{
    if (count() == -1)
        return -1;
    return m_unreadDocuments.size();
}

void Filter::adjustCount(const QList<Document::Pointer> &documents)
{
    if (documents.isEmpty())
        return;
    joinOpenCountBatchScope();
    if (m_batchDepth > 0) {
        for (const Document::Pointer &document : documents)
            collectForBatch(document, nullptr);
        return;
    }
    recount(FilterCountBatch(documents));
}

Corvanta::Uuid Filter::globalId() const
{
    return Corvanta::Uuid();
}

QList<DocumentEnums::Field> Filter::extraColumns() const
{
    return {};
}

bool Filter::prependExtraColumns() const
{
    return false;
}

void Filter::setActive(bool) { }

void Filter::documentAddedToFolder(const Document::Pointer &document, Folder *folder)
{
    if (!collectForBatch(document, nullptr))
        return;
    for (Filter *child : childFilters())
        child->documentAddedToFolder(document, folder);
    adjustCount(document);
}

void Filter::documentRemovedFromFolder(const Document::Pointer &document, Folder *folder)
{
    // The folder it left may be one the document no longer names.
    if (!collectForBatch(document, folder))
        return;
    for (Filter *child : childFilters())
        child->documentRemovedFromFolder(document, folder);
    adjustCount(document);
}

void Filter::onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                                const QVariant &value)
{
    if (!collectForBatch(document, nullptr))
        return;
    for (Filter *child : childFilters())
        child->onDocumentModified(document, field, value);
    adjustCount(document);
}

void Filter::documentRemovalRequested(const Document::Pointer &document)
{
    for (Filter *child : childFilters())
        child->documentRemovalRequested(document);
    ++m_evaluations;
    if (m_matchingDocuments.remove(document)) {
        if (count() == 0 && m_hideWhenEmpty)
            emit visibilityChanged();
        emit countChanged();
    }
    m_unreadDocuments.remove(document);
}

void Filter::setLabel(const QString &label)
{
    m_label = label;
    emit dataChanged();
}

void Filter::setToolTip(const QString &toolTip)
{
    m_toolTip = toolTip;
    emit dataChanged();
}

void Filter::setIcon(const QIcon &icon)
{
    m_icon = icon;
    emit dataChanged();
}

void Filter::update()
{
    emit dataChanged();
}

void Filter::setHideWhenEmpty(bool hide)
{
    m_hideWhenEmpty = hide;
}

bool Filter::hideHeaderView() const
{
    return m_hideHeaderView;
}

void Filter::setHideHeaderView(bool hide)
{
    m_hideHeaderView = hide;
}

QString Filter::path() const
{
    const QString parentPath = m_parent ? m_parent->path() : QStringLiteral("/");
    return parentPath + data(Qt::DisplayRole).toString() + QLatin1Char('/');
}

Group *Filter::ascendToGroup() const
{
    for (const Filter *node = this; node; node = node->parentFilter()) {
        if (auto *group = qobject_cast<Group *>(const_cast<Filter *>(node)))
            return group;
    }
    return nullptr;
}

Filter *Filter::parentFilter() const
{
    return m_parent;
}

QList<Filter *> Filter::childFilters() const
{
    return m_children;
}

bool Filter::isParentOf(Filter *filter) const
{
    if (!filter)
        return false;
    for (const Filter *node = filter->m_parent; node; node = node->m_parent) {
        if (node == this)
            return true;
    }
    return false;
}

void Filter::addChildFilter(Filter *child)
{
    if (!child || m_children.contains(child))
        return;
    emit aboutToAddChildFilter(child);
    m_children.append(child);
    child->m_parent = this;
    emit child->parentFilterChanged(this);
    emit childFilterAdded(child);
}

void Filter::removeChildFilter(Filter *child)
{
    if (!child || !m_children.contains(child))
        return;
    emit aboutToRemoveChildFilter(child);
    m_children.removeAll(child);
    child->m_parent = nullptr;
    emit childFilterRemoved(child);
}

void Filter::remove()
{
    emit removalRequested();
}

void Filter::removeAndDeleteFilter(Filter *filter)
{
    if (!filter)
        return;
    emit filter->removalRequested();
    delete filter;
}

void Filter::adjustCount(const Document::Pointer &document)
{
    if (!document)
        return;
    bool matchingChanged = false;
    const bool unreadChanged = updateSets(document, &matchingChanged);
    if (matchingChanged) {
        const int newCount = count();
        const bool entered = m_matchingDocuments.contains(document);
        if (m_hideWhenEmpty && newCount == (entered ? 1 : 0))
            emit visibilityChanged();
        emit countChanged();
    } else if (unreadChanged) {
        emit countChanged();
    }
}

void Filter::setViews(const QList<View> &views)
{
    if (views == m_views)
        return;
    if (views.isEmpty()) {
        LOG << "Tried to set an empty list of views for a filter";
        return;
    }
    m_views = views;
    emit viewsChanged();
}

void Filter::beginCountBatch()
{
    ++m_batchDepth;
}

void Filter::endCountBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    // The batch keeps each document once.
    const QList<Document::Pointer> documents = std::move(m_batchDocuments);
    QList<QPair<Document *, Folder *>> leftFolders;
    for (const auto &left : qAsConst(m_batchLeftFolders)) {
        if (left.second)
            leftFolders.append(qMakePair(left.first, left.second.data()));
    }
    m_batchDocuments.clear();
    m_batchCompactAt = BatchCompactMinimum;
    m_batchLeftFolders.clear();
    // A load the program quits gives its store up: what it filed so far is
    // not counted after the quit.
    if (!documents.isEmpty() && !LoadSlicer::cancelled())
        recount(FilterCountBatch(documents, leftFolders));
}

void Filter::forgetDocuments(const QList<Document::Pointer> &documents)
{
    for (Filter *child : childFilters())
        child->forgetDocuments(documents);
    ++m_evaluations;
    const bool wasEmpty = count() == 0;
    bool changed = false;
    for (const Document::Pointer &document : documents) {
        if (m_matchingDocuments.remove(document))
            changed = true;
        m_unreadDocuments.remove(document);
    }
    if (!changed)
        return;
    if (m_hideWhenEmpty && wasEmpty != (count() == 0))
        emit visibilityChanged();
    emit countChanged();
}

QList<Document::Pointer> Filter::countCandidates(const FilterCountBatch &batch) const
{
    return batch.documents();
}

void Filter::recount(const FilterCountBatch &batch)
{
    const auto uncounted = [](const Filter *filter) {
        return filter->m_matchingDocuments.isEmpty() && filter->m_unreadDocuments.isEmpty();
    };

    const bool wasEmpty = count() == 0;
    bool changed = false;
    bool counted = false;
    // On a first count (a library's load) this node and its uncounted
    // children that have no children of their own are counted in one walk:
    // each record is read while it is in the cache, and the node's own
    // answer serves the children that ask for it. A child that holds what
    // this node holds (the "all documents" entry, often "Needs Review")
    // takes this node's sets, shared until one of them changes.
    QList<Filter *> passChildren;
    std::vector<FirstCount> passCounts;
    if (uncounted(this)) {
        const QList<Document::Pointer> candidates = countCandidates(batch);
        for (Filter *child : qAsConst(m_children)) {
            if (uncounted(child) && child->m_children.isEmpty())
                passChildren.append(child);
        }
        if (!passChildren.isEmpty()) {
            recountStarting();
            for (Filter *child : qAsConst(passChildren))
                child->recountStarting();
            passCounts = countInOnePass(candidates, passChildren, batch);
            for (Filter *child : qAsConst(passChildren))
                child->recountFinished();
            recountFinished();
            changed = takeFirstCount(passCounts.front(), nullptr);
            passCounts.front().evaluations = m_evaluations;
            counted = true;
        }
    }

    for (Filter *child : childFilters()) {
        const int passIndex = passChildren.indexOf(child);
        FirstCount *first = passIndex >= 0 ? &passCounts[size_t(passIndex) + 1] : nullptr;
        // A slot of an earlier sibling's signal may have changed documents
        // the child has counted since: then it counts again on its own.
        if (!first || !first->complete || child->m_evaluations != first->evaluations
            || !uncounted(child)
            || m_evaluations != passCounts.front().evaluations) {
            child->recount(batch);
            continue;
        }
        const bool childWasEmpty = child->count() == 0;
        announce(child, childWasEmpty, child->takeFirstCount(*first, &passCounts.front()));
    }

    if (!counted) {
        recountStarting();
        const QList<Document::Pointer> candidates = countCandidates(batch);
        if (uncounted(this)) {
            ++m_evaluations;
            // The first count: nothing can leave, and the sets grow once to
            // their size instead of rehashing as they fill.
            FirstCount first;
            for (const Document::Pointer &document : candidates) {
                if (document && accepts(document))
                    first.addMatching(&document);
            }
            changed = takeFirstCount(first, nullptr);
        } else {
            for (const Document::Pointer &document : candidates) {
                if (!document)
                    continue;
                bool matchingChanged = false;
                if (updateSets(document, &matchingChanged) || matchingChanged)
                    changed = true;
            }
        }
        recountFinished();
    }
    announce(this, wasEmpty, changed);
}

void Filter::announce(Filter *filter, bool wasEmpty, bool changed)
{
    if (!changed)
        return;
    if (filter->m_hideWhenEmpty && wasEmpty != (filter->count() == 0))
        emit filter->visibilityChanged();
    emit filter->countChanged();
}

void Filter::FirstCount::addMatching(const Document::Pointer *document)
{
    matching.push_back(document);
    if (!(*document)->fieldValue<bool>(DocumentEnums::ReadField))
        unread.push_back(document);
}

std::vector<Filter::FirstCount> Filter::countInOnePass(const QList<Document::Pointer> &candidates,
                                                       const QList<Filter *> &children,
                                                       const FilterCountBatch &batch)
{
    // This node first, then the children in their order. A child looks at
    // its own candidates, met in the order of this node's: most look at all
    // of them, a folder at those in it; each of those waits for its next one.
    std::vector<FirstCount> counts(size_t(children.size()) + 1);
    std::vector<QList<Document::Pointer>> childCandidates(size_t(children.size()));
    std::vector<int> nextCandidate(size_t(children.size()), 0);
    std::vector<int> lookingAtAll;
    QHash<const Document *, QVector<int>> waiting;
    ++m_evaluations;
    for (int i = 0; i < children.size(); ++i) {
        counts[size_t(i) + 1].evaluations = ++children.at(i)->m_evaluations;
        const QList<Document::Pointer> own = children.at(i)->countCandidates(batch);
        if (own == candidates) {
            lookingAtAll.push_back(i);
            continue;
        }
        childCandidates[size_t(i)] = own;
        if (!own.isEmpty())
            waiting[own.constFirst().data()].append(i);
    }
    PassAnswer &answer = passAnswer;
    const PassAnswer outer = answer;
    answer.node = this;
    std::vector<int> looking;
    looking.reserve(size_t(children.size()));
    for (int at = 0; at < candidates.size(); ++at) {
        const Document::Pointer &document = candidates.at(at);
        Document::prefetchAhead(candidates, at);
        // A library's first count is part of its load: the load's event
        // loop rounds come between documents (nothing changes them then).
        LoadSlicer::pass();
        looking = lookingAtAll;
        const auto found = waiting.find(document.data());
        if (found != waiting.end()) {
            const QVector<int> arrived = std::move(*found);
            waiting.erase(found);
            for (int i : arrived) {
                looking.push_back(i);
                const QList<Document::Pointer> &own = childCandidates[size_t(i)];
                const int next = ++nextCandidate[size_t(i)];
                if (next < own.size())
                    waiting[own.at(next).data()].append(i);
            }
        }
        if (!document)
            continue;
        answer.document = nullptr;
        const bool accepted = accepts(document);
        answer.document = document.data();
        answer.accepted = accepted;
        // Read once for all the nodes that take the document.
        int unread = -1;
        const auto add = [&](FirstCount &count) {
            count.matching.push_back(&document);
            if (unread < 0)
                unread = document->fieldValue<bool>(DocumentEnums::ReadField) ? 0 : 1;
            if (unread)
                count.unread.push_back(&document);
        };
        if (accepted)
            add(counts.front());
        for (int i : looking) {
            if (children.at(i)->accepts(document))
                add(counts[size_t(i) + 1]);
        }
    }
    answer = outer;
    // A child whose candidates were not all met in this order counts on
    // its own.
    for (size_t i = 0; i < childCandidates.size(); ++i)
        counts[i + 1].complete = nextCandidate[i] == childCandidates[i].size();
    return counts;
}

bool Filter::takeFirstCount(const FirstCount &count, const FirstCount *parentCount)
{
    // A count's documents are distinct (a batch holds each once): as many
    // as the set they all come from are all of it.
    const QSet<Document::Pointer> *from = acceptsOnlyFrom();
    if (parentCount && count.matching == parentCount->matching)
        m_matchingDocuments = m_parent->m_matchingDocuments;
    else if (from && count.matching.size() == size_t(from->size()))
        m_matchingDocuments = *from;
    else
        m_matchingDocuments = setOf(count.matching);
    if (parentCount && count.unread == parentCount->unread)
        m_unreadDocuments = m_parent->m_unreadDocuments;
    else if (count.unread == count.matching)
        m_unreadDocuments = m_matchingDocuments; // nothing read yet
    else
        m_unreadDocuments = setOf(count.unread);
    return !count.matching.empty();
}

QSet<Document::Pointer> Filter::setOf(const std::vector<const Document::Pointer *> &documents)
{
    QSet<Document::Pointer> set;
    set.reserve(int(documents.size()));
    // A library's first count fills sets of all its documents: the load's
    // event loop rounds come between entries.
    // Each entry counts a reference in its record.
    for (size_t at = 0; at < documents.size(); ++at) {
        if (at + Prefetch::Distance < documents.size())
            Prefetch::forWriting(documents[at + Prefetch::Distance]->data());
        set.insert(*documents[at]);
        LoadSlicer::step();
    }
    return set;
}

bool Filter::parentAccepts(const Document::Pointer &document) const
{
    return m_parent && acceptsOf(m_parent, document);
}

bool Filter::acceptsOf(const Filter *node, const Document::Pointer &document)
{
    if (passAnswer.node == node && passAnswer.document == document.data())
        return passAnswer.accepted;
    return node->accepts(document);
}

bool Filter::updateSets(const Document::Pointer &document, bool *matchingChanged)
{
    ++m_evaluations;
    const bool wasMatching = m_matchingDocuments.contains(document);
    const bool accepted = accepts(document);
    const bool wasUnread = wasMatching && m_unreadDocuments.contains(document);
    const bool shouldBeUnread = accepted && !document->fieldValue<bool>(DocumentEnums::ReadField);

    bool unreadChanged = false;
    if (shouldBeUnread && !wasUnread) {
        m_unreadDocuments.insert(document);
        unreadChanged = true;
    } else if (!shouldBeUnread && wasUnread) {
        m_unreadDocuments.remove(document);
        unreadChanged = true;
    }

    *matchingChanged = wasMatching != accepted;
    if (wasMatching && !accepted)
        m_matchingDocuments.remove(document);
    else if (!wasMatching && accepted)
        m_matchingDocuments.insert(document);
    return unreadChanged;
}

void Filter::joinOpenCountBatchScope()
{
    if (threadCountBatches.depth > 0 && !threadCountBatches.joined.contains(this)) {
        threadCountBatches.joined.append(this);
        beginCountBatch();
    }
}

bool Filter::collectForBatch(const Document::Pointer &document, Folder *leftFolder)
{
    joinOpenCountBatchScope();
    if (m_batchDepth == 0)
        return true;
    if (document) {
        m_batchDocuments.append(document);
        // A record changed again and again in one long batch comes again
        // and again: the list is kept within a multiple of its records.
        if (m_batchDocuments.size() >= m_batchCompactAt) {
            FilterCountBatch::keepFirstOfEach(&m_batchDocuments);
            m_batchCompactAt = qMax(int(BatchCompactMinimum), 2 * m_batchDocuments.size());
        }
    }
    if (document && leftFolder)
        m_batchLeftFolders.append(qMakePair(document.data(), QPointer<Folder>(leftFolder)));
    return false;
}

#include "moc_Filter.cpp"
