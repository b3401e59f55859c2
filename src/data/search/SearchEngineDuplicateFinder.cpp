#include "data/search/SearchEngineDuplicateFinder.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <utility>

#include "data/WorkIdentity.h"
#include "data/search/SearchTokenizer.h"
#include "data/search/SimilarTermFinder.h"
#include "libCorvanta/StringUtils.h"

SearchEngineDuplicateFinder::SearchEngineDuplicateFinder(SearchEngine *searchEngine,
                                                         DataStore *store)
    : m_searchEngine(searchEngine)
    , m_store(store)
{ }

SearchEngineDuplicateFinder::~SearchEngineDuplicateFinder()
{
    // Cancelled, not waited for: waiting runs the event loop, and the finder
    // goes with its owner, in whose destruction nothing else may run. A
    // cancelled job touches neither the engine nor the store again; it ends
    // when its running search hands over, with no finder to tell.
    QList<DuplicateFinderJob::Pointer> jobs;
    {
        QMutexLocker locker(&m_mutex);
        jobs = std::exchange(m_jobs, {});
    }
    for (const DuplicateFinderJob::Pointer &job : qAsConst(jobs)) {
        disconnect(job.data(), nullptr, this, nullptr);
        job->cancel();
    }
}

QExplicitlySharedDataPointer<DuplicateFinderJob>
SearchEngineDuplicateFinder::findDuplicates(const QList<Document::Pointer> &documents)
{
    const DuplicateFinderJob::Pointer job
            = DuplicateFinderJob::create(m_searchEngine, m_store, documents);
    {
        QMutexLocker locker(&m_mutex);
        m_jobs.append(job);
    }
    connect(job.data(), &WorkerJob::finished, this,
            &SearchEngineDuplicateFinder::duplicateSearchFinished);
    return job;
}

void SearchEngineDuplicateFinder::duplicateSearchFinished()
{
    auto *job = qobject_cast<DuplicateFinderJob *>(sender());
    if (!job)
        return;
    // The list may hold the last reference: the job outlives this slot.
    const DuplicateFinderJob::Pointer hold(job);
    QMutexLocker locker(&m_mutex);
    m_jobs.removeAll(hold);
}

void SearchEngineDuplicateFinder::waitForFinished()
{
    // Canceled outside the lock: a job that finishes at once calls back into
    // duplicateSearchFinished(), which takes it again.
    QList<DuplicateFinderJob::Pointer> jobs;
    {
        QMutexLocker locker(&m_mutex);
        jobs = m_jobs;
    }
    for (const DuplicateFinderJob::Pointer &job : qAsConst(jobs))
        job->cancel();
    // A started job still uses the engine and the store until its running
    // search ends; those may go away right after this call.
    const auto running = [&jobs] {
        return std::any_of(jobs.cbegin(), jobs.cend(),
                           [](const DuplicateFinderJob::Pointer &job) { return job->isRunning(); });
    };
    while (running())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

QList<SearchParameters>
SearchEngineDuplicateFinder::duplicateCandidatesQuery(const Document::Pointer &document)
{
    QStringList tokens = SearchTokenizer::tokenize(
            document->fieldValue<QString>(DocumentEnums::TitleField).toLower());
    // The default title of a new document.
    if (tokens == QStringList {QStringLiteral("no"), QStringLiteral("title")})
        return {};
    std::sort(tokens.begin(), tokens.end());
    QStringList retained;
    for (const QString &token : qAsConst(tokens)) {
        if (token.size() >= 4 && !SimilarTermFinder::isStopWord(token))
            retained.append(token);
    }
    if (retained.size() < 2)
        return {};
    SearchParameters parameters;
    parameters.setMustContain(DocumentEnums::NullField, retained);
    return {parameters};
}

static QString duplicateFinderTitleKey(const Document::Pointer &document)
{
    const QString title = document->fieldValue<QString>(DocumentEnums::TitleField).toLower();
    QString key;
    key.reserve(title.size());
    for (const QChar c : title) {
        if (SearchTokenizer::isWordCharacter(c))
            key.append(c);
    }
    return key;
}

static QSet<QString> duplicateFinderLastNames(const QList<QStringList> &authors)
{
    QSet<QString> names;
    for (const QStringList &author : authors) {
        // An author without name parts has no last name to compare.
        if (!author.isEmpty())
            names.insert(author.last().toLower());
    }
    return names;
}

static QString duplicateFinderFirstLastName(const QList<QStringList> &authors)
{
    return authors.isEmpty() || authors.first().isEmpty() ? QString() : authors.first().last();
}

double SearchEngineDuplicateFinder::similarity(Document::Pointer a, Document::Pointer b)
{
    // Parts, volumes and numbered reports of one year share all the rest.
    if (WorkIdentity::differentWorks(a, b))
        return 0.0;
    const QString titleA = duplicateFinderTitleKey(a);
    const QString titleB = duplicateFinderTitleKey(b);
    const int distance = StringUtils::editDistance(titleA, titleB, Qt::CaseSensitive);
    if (distance > std::max(titleA.size(), titleB.size()) / 5)
        return 0.0;

    const int yearA = a->fieldValue<int>(DocumentEnums::YearField);
    const int yearB = b->fieldValue<int>(DocumentEnums::YearField);
    if (yearA != 0 && yearB != 0 && yearA != yearB)
        return 0.0;

    const auto authorsA = a->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
    const auto authorsB = b->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
    const QSet<QString> namesA = duplicateFinderLastNames(authorsA);
    const QSet<QString> namesB = duplicateFinderLastNames(authorsB);
    const QSet<QString> common = QSet<QString>(namesA).intersect(namesB);
    if (common == namesA || common == namesB)
        return 1.0;
    const QString firstA = duplicateFinderFirstLastName(authorsA);
    const QString firstB = duplicateFinderFirstLastName(authorsB);
    return firstA.compare(firstB, Qt::CaseInsensitive) == 0 ? 1.0 : 0.0;
}

#include "moc_SearchEngineDuplicateFinder.cpp"
