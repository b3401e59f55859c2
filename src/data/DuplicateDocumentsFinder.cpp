/*
 * Tokenises documents on a background thread, links records that share tokens or identifiers, and
 * merges the links into clusters of probable duplicates. A caller opens a search, adds documents
 * and then asks for duplicates: the importer thread turns the queue into records, and a one-thread
 * pool rebuilds the clusters and then filters them for that search. Searches share one set of
 * records, use-counted by uuid, so the tables are emptied when the last search is deleted.
 * m_documentsMutex guards records, tokens, links and clusters, while m_searchesMutex guards the
 * search slots. Signals raised off the finder's thread are queued to it.
 */
#include "data/DuplicateDocumentsFinder.h"

#include <QMetaType>

#include <algorithm>

#include "data/DocumentsMerger.h"
#include "data/WorkIdentity.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/utils/MathUtils.h"

// Entries have to be lower case, because tokenTexts() lower-cases the text before it looks words
// up here.
QStringList DuplicateDocumentsFinder::SearchParameters::defaultStopWords()
{
    return {QStringLiteral("a"),     QStringLiteral("an"),    QStringLiteral("and"),
            QStringLiteral("are"),   QStringLiteral("as"),    QStringLiteral("at"),
            QStringLiteral("be"),    QStringLiteral("but"),   QStringLiteral("by"),
            QStringLiteral("for"),   QStringLiteral("if"),    QStringLiteral("in"),
            QStringLiteral("into"),  QStringLiteral("is"),    QStringLiteral("it"),
            QStringLiteral("no"),    QStringLiteral("not"),   QStringLiteral("of"),
            QStringLiteral("on"),    QStringLiteral("or"),    QStringLiteral("s"),
            QStringLiteral("such"),  QStringLiteral("t"),     QStringLiteral("that"),
            QStringLiteral("the"),   QStringLiteral("their"), QStringLiteral("then"),
            QStringLiteral("there"), QStringLiteral("these"), QStringLiteral("they"),
            QStringLiteral("this"),  QStringLiteral("to"),    QStringLiteral("was"),
            QStringLiteral("will"),  QStringLiteral("with")};
}

// --- TokensCollection

DuplicateDocumentsFinder::TokensCollection::TokensCollection()
    : m_documentsByToken(512)
{ }

// Keeps the address, not a copy, so later changes to the parameters reach this collection. The
// parameters object must therefore outlive the collection and stay where it is.
DuplicateDocumentsFinder::TokensCollection::TokensCollection(SearchParameters &parameters)
    : m_parameters(&parameters)
    , m_documentsByToken(512)
{ }

// Turns text into overlapping runs of words. Characters are cleaned first, then short and stop
// words go, then each run of neighbouring words is joined into one token. Empty input, or a
// collection built without parameters, gives no tokens.
QStringList DuplicateDocumentsFinder::TokensCollection::tokenTexts(const QString &input,
                                                                   int wordsPerToken) const
{
    if (input.isEmpty() || !m_parameters)
        return {};
    const SearchParameters &parameters = *m_parameters;
    QString text = input;
    // Removed characters vanish and pull their neighbours together, while separators become spaces
    // and split words. A character in both lists is gone before the separator step sees it.
    for (const QChar c : parameters.removedCharacters)
        text.remove(c);
    for (const QChar c : parameters.separatorCharacters)
        text.replace(c, QLatin1Char(' '));
    // Replacements run before lower-casing, so they meet the text in its original case. They also
    // run before the split, so a replacement that contains a space yields several words.
    for (const auto &replacement : parameters.replacements)
        text.replace(replacement.first, replacement.second);
    text = text.toLower();
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int wordCount = words.size();
    if (wordCount == 0)
        return {};
    // A text shorter than the run still gets a token: with two words per token, the single word
    // "Hamlet" uses a run of 1 and gives "hamlet". Values below 1 are raised to 1, and the length
    // is fixed before words are dropped.
    const int runLength = qMin(qMax(wordsPerToken, 1), wordCount);

    // Both limits look at the unfiltered word count, so short texts keep their short and stop
    // words. Otherwise a title made up of such words could lose every token and match nothing.
    const bool dropShort = wordCount >= parameters.minWordsForShortWords;
    const bool dropStop = wordCount >= parameters.minWordsForStopWords;
    if (dropShort || dropStop) {
        QStringList kept;
        kept.reserve(wordCount);
        for (const QString &word : qAsConst(words)) {
            if ((dropShort && word.size() <= parameters.maxShortWordLength)
                || (dropStop && parameters.stopWords.contains(word)))
                continue;
            kept.append(word);
        }
        words = kept;
    }
    // Filtering can leave fewer words than one run needs. Two words reduced to one, with a run of
    // 2, give no token rather than a shorter one.
    if (words.size() < runLength)
        return {};

    QStringList tokens;
    QSet<QString> produced;
    for (int i = 0; i + runLength <= words.size(); ++i) {
        // Words are joined without a space, so the run "data base" and the single word "database"
        // give the same token.
        QString token = words.mid(i, runLength).join(QString());
        // A repeated run stays a token of its own, so repeats only match
        // documents that repeat the phrase as often.
        if (produced.contains(token)) {
            // The first free number is taken. For the words a b a b and a run of 2, the tokens are
            // "ab", "ba" and "ab~0"; a third "ab" would become "ab~1".
            for (int n = 0;; ++n) {
                const QString numbered = token + QLatin1Char('~') + QString::number(n);
                if (!produced.contains(numbered)) {
                    token = numbered;
                    break;
                }
            }
        }
        produced.insert(token);
        tokens.append(token);
    }
    return tokens;
}

// Records that the document uuid holds each token of the text, and returns the token ids for the
// document's own record. Equal tokens get the same id within one collection, so comparing two
// documents needs only their id sets.
QSet<unsigned int> DuplicateDocumentsFinder::TokensCollection::addTokens(const QString &uuid,
                                                                         const QString &text,
                                                                         int wordsPerToken)
{
    QSet<unsigned int> ids;
    for (const QString &token : tokenTexts(text, wordsPerToken)) {
        auto found = m_tokenIds.constFind(token);
        unsigned int id;
        if (found == m_tokenIds.constEnd()) {
            // Ids are handed out without gaps from 0, because they double as indexes into
            // m_documentsByToken.
            id = m_nextTokenId++;
            m_tokenIds.insert(token, id);
        } else {
            id = found.value();
        }
        // The list starts with 512 empty sets but is empty after reset(), so it is grown here
        // until the id is a valid index. Id 512 in a new collection, or id 0 after a reset,
        // appends one set.
        while (static_cast<unsigned int>(m_documentsByToken.size()) <= id)
            m_documentsByToken.append(QSet<QString>());
        m_documentsByToken[static_cast<int>(id)].insert(uuid);
        ids.insert(id);
    }
    return ids;
}

// Searches the table by value, so the cost grows with the number of tokens. An unknown id gives an
// empty string.
QString DuplicateDocumentsFinder::TokensCollection::token(unsigned int id) const
{
    return m_tokenIds.key(id);
}

// Numbering restarts at 0, so ids handed out earlier now mean other tokens. Records that hold old
// ids have to be dropped together with this call, as the finder's reset() does under one lock.
void DuplicateDocumentsFinder::TokensCollection::reset()
{
    m_documentsByToken.clear();
    m_tokenIds.clear();
    m_nextTokenId = 0;
}

// --- TokenizedDocument

DuplicateDocumentsFinder::TokenizedDocument::TokenizedDocument(const Document::Pointer &document)
    : m_document(document)
{
    // A null document leaves the uuid at its default value, and similarity() answers -1 for such a
    // record.
    if (document)
        m_uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
}

// --- ImporterThread

DuplicateDocumentsFinder::ImporterThread::ImporterThread(DuplicateDocumentsFinder *finder,
                                                         int batchSize)
    : m_finder(finder)
    , m_batchSize(batchSize)
{ }

void DuplicateDocumentsFinder::ImporterThread::wake()
{
    // Taken so that a wake-up between the loop's check and its wait is not
    // lost.
    std::lock_guard<std::mutex> locker(m_waitMutex);
    m_wakeUp.notify_all();
}

// The flag is set before the wake-up, so the woken loop sees it and leaves. Returns once the
// thread has ended, which may take until the batch in hand is tokenised; documents still queued
// are not processed.
void DuplicateDocumentsFinder::ImporterThread::stop()
{
    m_stop = true;
    wake();
    if (wait() && isFinished())
        HandOverOrder::received(this);
}

// The queue lock is released before wake() on purpose. The loop's wait condition takes m_waitMutex
// and then m_queueMutex, so calling wake() with the queue locked would take them in the opposite
// order and could deadlock.
void DuplicateDocumentsFinder::ImporterThread::enqueue(const QList<Document::Pointer> &documents)
{
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        m_queue.append(documents);
    }
    wake();
}

// Drops what is queued and lifts a pause, so the next search does not start with a sleeping
// importer. A batch already taken from the queue is not recalled.
void DuplicateDocumentsFinder::ImporterThread::reset()
{
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        m_queue.clear();
    }
    if (m_paused.exchange(false))
        wake();
}

// A pause takes effect between batches, and documents go on queueing meanwhile. Resuming needs the
// wake-up, since the loop would otherwise sleep on although its queue is full.
void DuplicateDocumentsFinder::ImporterThread::setPause(bool paused)
{
    m_paused = paused;
    if (!paused)
        wake();
}

// Called by the wait condition with m_waitMutex held, so nothing in here may take that mutex
// again.
bool DuplicateDocumentsFinder::ImporterThread::hasWork()
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    return !m_queue.isEmpty() && !m_paused;
}

// Sleeps until there is work or a stop, takes one batch and tokenises it. Stop is checked before
// each batch, so it wins over documents that are still waiting.
void DuplicateDocumentsFinder::ImporterThread::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> locker(m_waitMutex);
            m_wakeUp.wait(locker, [this] { return hasWork() || m_stop; });
        }
        if (m_stop || m_finder->stopping())
            break;
        QList<Document::Pointer> batch;
        {
            std::lock_guard<std::mutex> locker(m_queueMutex);
            // Documents queued while no search is open belong to nobody;
            // dropping them keeps the thread alive for the next search.
            if (m_finder->m_activeSearches <= 0) {
                m_queue.clear();
                continue;
            }
            // With a batch size of 300, a queue of 700 is handled as 300, 300 and 100. The batch
            // is copied out under the lock and tokenised after it is released, so enqueue() does
            // not wait for the tokenising.
            const int count = qMin(m_batchSize, m_queue.size());
            batch = m_queue.mid(0, count);
            m_queue.erase(m_queue.begin(), m_queue.begin() + count);
        }
        m_finder->addDocumentsWorker(batch);
    }
    // The finder is freed once stop() has joined this thread.
    HandOverOrder::sent(this);
}

// --- Tasks

void DuplicateDocumentsFinder::UpdateClustersTask::run()
{
    HandOverOrder::received(this);
    m_finder->updateClusters();
}

void DuplicateDocumentsFinder::ProcessSearchTask::run()
{
    HandOverOrder::received(this);
    m_finder->processSearch(m_searchId, m_restrictTo);
}

// Runs the call at once on the finder's own thread and queues it from any other. Callers must have
// released m_documentsMutex: a directly connected slot may call back into clusters() or indexed(),
// and a std::mutex cannot be locked twice by one thread.
template<typename Emit>
void DuplicateDocumentsFinder::emitOnOwnThread(Emit &&emitCall)
{
    if (QThread::currentThread() == thread()) {
        emitCall();
        return;
    }
    // Dropped with the finder when it is gone before the call arrives.
    HandOverOrder::post(this, [this, &emitCall] {
        QMetaObject::invokeMethod(this, std::forward<Emit>(emitCall), Qt::QueuedConnection);
    });
}

// --- DuplicateDocumentsFinder

DuplicateDocumentsFinder::DuplicateDocumentsFinder(QObject *parent)
    : QObject(parent)
    , m_importer(this, 300)
{
    // Queued connections need these argument types registered by name before a signal that carries
    // them can be delivered to another thread.
    qRegisterMetaType<DuplicateDocumentsFinder::FieldParameters>(
            "DuplicateDocumentsFinder::FieldParameters");
    qRegisterMetaType<QList<Document::Pointer>>("QList<Document::Pointer>");
    qRegisterMetaType<QList<QList<QString>>>("QList<QList<QString> >");
    // One worker makes the pool a queue: findDuplicates() relies on its cluster update ending
    // before its result step starts. With more threads the results could be read from old
    // clusters.
    m_threadPool.setMaxThreadCount(1);
    m_importer.start(QThread::InheritPriority);
}

DuplicateDocumentsFinder::~DuplicateDocumentsFinder()
{
    // Raised before the waits below, because the cluster loops test it on each round. Without it,
    // the destructor would sit through a whole pass.
    m_stopping = true;
    m_importer.stop();
    // Queued tasks would only stop at once; a running one ends its loop early.
    m_threadPool.clear();
    m_threadPool.waitForDone();
    // Taken so that the tables are freed after the other threads' last use.
    m_importer.reset();
    std::lock_guard<std::mutex> searches(m_searchesMutex);
    std::lock_guard<std::mutex> documents(m_documentsMutex);
    m_tokenizedDocuments.clear();
    m_tokens.clear();
    m_links.clear();
    m_identifierLinks.clear();
    m_clusters.clear();
}

// Builds a finder with a ready set of fields. The parent owns it; without a parent, the caller
// does.
DuplicateDocumentsFinder *DuplicateDocumentsFinder::buildDefault(QObject *parent)
{
    auto *finder = new DuplicateDocumentsFinder(parent);
    // Only the title gets the links flag here, so two records are paired by a shared title token
    // or a shared identifier. The other fields just raise or lower the score of pairs found that
    // way, which spares comparing the many records of one year.
    const int all = UseForTokens | UseForLinks | UseForSimilarity;
    const int counted = UseForTokens | UseForSimilarity;
    finder->addFieldParameters({DocumentEnums::TitleField, 0.3f, 0.6f, 2, 0.9f, all});
    finder->addFieldParameters({DocumentEnums::YearField, 0.15f, 1.0f, 1, 0.9f, counted});
    finder->addFieldParameters({DocumentEnums::AuthorsField, 0.35f, 0.6f, 1, 0.9f, counted});
    finder->addFieldParameters({DocumentEnums::PublicationField, 0.1f, 0.3f, 1, 0.9f, counted});
    finder->addFieldParameters({DocumentEnums::AbstractField, 0.5f, 0.8f, 3, 0.9f, counted});
    finder->addFieldParameters({DocumentEnums::IssueField, 0.1f, 1.0f, 1, 0.9f, counted});
    finder->addFieldParameters({DocumentEnums::VolumeField, 0.1f, 1.0f, 1, 0.9f, counted});
    const DocumentEnums::Field minorFields[]
            = {DocumentEnums::PagesField,      DocumentEnums::ChapterField,
               DocumentEnums::CityField,       DocumentEnums::DateAccessedField,
               DocumentEnums::DoiField,        DocumentEnums::EditionField,
               DocumentEnums::IsbnField,       DocumentEnums::GenreField,
               DocumentEnums::NoteField,       DocumentEnums::PublisherField,
               DocumentEnums::ShortTitleField, DocumentEnums::RevisionNumberField};
    for (const DocumentEnums::Field field : minorFields)
        finder->addFieldParameters({field, 0.05f, 1.0f, 1, 0.9f, counted});
    finder->setSearchParameters(SearchParameters());
    return finder;
}

// Token collections point at m_searchParameters, so the assignment also changes how later
// documents are split; the lock keeps it from happening in the middle of a batch. Documents
// already tokenised keep their tokens.
void DuplicateDocumentsFinder::setSearchParameters(
        const DuplicateDocumentsFinder::SearchParameters &parameters)
{
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    m_searchParameters = parameters;
    m_parametersChanged = true;
}

DuplicateDocumentsFinder::SearchParameters DuplicateDocumentsFinder::searchParameters() const
{
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    return m_searchParameters;
}

void DuplicateDocumentsFinder::addFieldParameters(
        const DuplicateDocumentsFinder::FieldParameters &parameters)
{
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    // There is one entry for each field, so adding a field again replaces its earlier settings.
    m_fieldParameters.insert(parameters.field, parameters);
    m_parametersChanged = true;
}

// A field that was never added, or was removed, gives a default-constructed value.
DuplicateDocumentsFinder::FieldParameters
DuplicateDocumentsFinder::fieldParameters(DocumentEnums::Field field) const
{
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    return m_fieldParameters.value(field);
}

// The field's tokens stay in m_tokens, but linking and scoring walk m_fieldParameters and so no
// longer look at them.
void DuplicateDocumentsFinder::removeFieldParameters(DocumentEnums::Field field)
{
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    m_fieldParameters.remove(field);
    m_parametersChanged = true;
}

void DuplicateDocumentsFinder::removeFieldParameters(
        const DuplicateDocumentsFinder::FieldParameters &parameters)
{
    removeFieldParameters(parameters.field);
}

// Returns the id that the other calls expect. The id is the slot's index: after searches 0, 1 and
// 2, releasing 1 makes the next call return 1 again, so an id must not be used once its search is
// released.
int DuplicateDocumentsFinder::newSearch()
{
    // Counted first, because the importer throws its queue away while no search is counted.
    ++m_activeSearches;
    std::lock_guard<std::mutex> locker(m_searchesMutex);
    for (Search &slot : m_searches) {
        if (!slot.active) {
            slot.reserve();
            return slot.id;
        }
    }
    Search slot;
    slot.id = m_searches.size();
    slot.reserve();
    m_searches.append(slot);
    return slot.id;
}

// Closes the slot and gives up its hold on each of its documents. The id is used as an index
// without a check, so it has to come from newSearch().
void DuplicateDocumentsFinder::releaseSearch(int searchId)
{
    QList<QString> documents;
    {
        std::lock_guard<std::mutex> locker(m_searchesMutex);
        Search &slot = m_searches[searchId];
        slot.active = false;
        documents = slot.documents;
        slot.documents.clear();
    }
    // Lowered before the documents lock is requested. If this was the last search, a running
    // cluster pass sees 0, leaves its loops and frees that lock early.
    --m_activeSearches;
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    for (const QString &uuid : qAsConst(documents)) {
        auto it = m_tokenizedDocuments.find(uuid);
        if (it == m_tokenizedDocuments.end())
            continue;
        // A document held by two searches has a count of 2 and survives the first release. Erasing
        // a record leaves its uuid in the token sets, links and clusters, which is why
        // updateClusters() looks each uuid up before using it.
        if (--it->useCount == 0)
            m_tokenizedDocuments.erase(it);
    }
}

// While other searches are open, only this one's documents are released. After the last one,
// everything is emptied, tokens and clusters included.
void DuplicateDocumentsFinder::deleteSearch(int searchId)
{
    releaseSearch(searchId);
    if (m_activeSearches == 0)
        reset();
}

void DuplicateDocumentsFinder::reset()
{
    // The ids are collected first because releaseSearch() locks m_searchesMutex itself; calling it
    // inside this block would deadlock.
    QList<int> active;
    {
        std::lock_guard<std::mutex> locker(m_searchesMutex);
        for (const Search &slot : qAsConst(m_searches)) {
            if (slot.active)
                active.append(slot.id);
        }
    }
    for (const int id : qAsConst(active))
        releaseSearch(id);
    m_importer.reset();
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    // Token ids restart here, so the records that hold them are cleared before the lock is
    // released.
    for (TokensCollection &collection : m_tokens)
        collection.reset();
    m_clusters.clear();
    m_links.clear();
    m_identifierLinks.clear();
    m_tokenizedDocuments.clear();
    m_documentsAdded = false;
    m_parametersChanged = false;
}

// Hands out a copy, so callers can read it without a lock. An id out of range gives a
// default-constructed slot.
DuplicateDocumentsFinder::Search DuplicateDocumentsFinder::search(int searchId) const
{
    std::lock_guard<std::mutex> locker(m_searchesMutex);
    return m_searches.value(searchId);
}

// Returns the number of tokenised documents and the number of documents in the search. The
// importer holds the documents lock for a whole batch, so this call may wait, and the first number
// moves in steps of a batch: of 700 new documents, first 300, then 600, then 700.
QPair<int, int> DuplicateDocumentsFinder::addDocumentsProgress(int searchId) const
{
    const QList<QString> documents = search(searchId).documents;
    int tokenized = 0;
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    for (const QString &uuid : documents) {
        if (m_tokenizedDocuments.contains(uuid))
            ++tokenized;
    }
    return {tokenized, documents.size()};
}

void DuplicateDocumentsFinder::addDocument(int searchId, const Document::Pointer &document)
{
    addDocuments(searchId, {document});
}

// Returns before the documents are tokenised. The pointers must not be null here, since the uuid
// is read from each one.
void DuplicateDocumentsFinder::addDocuments(int searchId, const QList<Document::Pointer> &documents)
{
    if (documents.isEmpty())
        return;
    QList<QString> uuids;
    uuids.reserve(documents.size());
    for (const Document::Pointer &document : documents)
        uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
    {
        // The uuids are noted before the documents are queued, so progress counts the waiting ones
        // too and a release knows what to give back.
        std::lock_guard<std::mutex> locker(m_searchesMutex);
        m_searches[searchId].addDocuments(uuids);
    }
    m_importer.enqueue(documents);
}

// Returns at once; the answer arrives by signal. Documents still in the importer's queue take no
// part in this run, and a later call picks them up.
void DuplicateDocumentsFinder::findDuplicates(int searchId, const QList<QString> &restrictTo)
{
    emit findDuplicatesStarted(searchId);
    auto *update = new UpdateClustersTask(this);
    HandOverOrder::sent(update);
    // Both tasks have the same priority, so the pool's single thread runs them in the order they
    // are started: clusters first, then the result for this search.
    m_threadPool.start(update, 0);
    auto *process = new ProcessSearchTask(searchId, this, restrictTo);
    HandOverOrder::sent(process);
    m_threadPool.start(process, 0);
}

void DuplicateDocumentsFinder::findDuplicates(int searchId)
{
    findDuplicates(searchId, {});
}

QString DuplicateDocumentsFinder::fieldText(const Document::Pointer &document,
                                            DocumentEnums::Field field) const
{
    switch (field) {
    // Flattens the authors into one text: the persons [Doe, Jane] and [Roe, Rick] become "Doe Jane
    // Roe Rick ". With one word per token, neither the order of persons nor that of name parts
    // affects the match.
    case DocumentEnums::AuthorsField: {
        QString text;
        for (const QStringList &person : document->fieldValue<QList<QStringList>>(field))
            text += person.join(QLatin1Char(' ')) + QLatin1Char(' ');
        return text;
    }
    case DocumentEnums::TitleField: {
        const QString title = document->fieldValue<QString>(field);
        // The placeholder a new document gets, in any language: it says
        // nothing about the work, so untitled documents must not match.
        if (DocumentsMerger::isPlaceholderTitle(title))
            return QString();
        return title;
    }
    // Zero stands for no number. Returned as the text "0", it would make documents without one
    // look alike.
    case DocumentEnums::PmidField: {
        const quint64 pmid = document->fieldValue<quint64>(field);
        return pmid == 0 ? QString() : QString::number(pmid);
    }
    case DocumentEnums::YearField:
        return document->yearAsYYYYString();
    default:
        return document->fieldValue<QString>(field);
    }
}

// Gives one key for each identifier the document has. The prefixes keep the kinds apart, so a PMID
// cannot match an arXiv id with the same digits. A DOI of " 10.1000/ABC " becomes
// "doi:10.1000/abc".
QStringList DuplicateDocumentsFinder::identifierKeys(const Document::Pointer &document)
{
    QStringList keys;
    if (!document)
        return keys;
    // DOIs and arXiv ids are the same in any letter case.
    const QString doi = document->fieldValue<QString>(DocumentEnums::DoiField).trimmed().toLower();
    if (!doi.isEmpty())
        keys.append(QStringLiteral("doi:") + doi);
    const quint64 pmid = document->fieldValue<quint64>(DocumentEnums::PmidField);
    if (pmid != 0)
        keys.append(QStringLiteral("pmid:") + QString::number(pmid));
    const QString arxiv
            = document->fieldValue<QString>(DocumentEnums::ArxivIdField).trimmed().toLower();
    if (!arxiv.isEmpty())
        keys.append(QStringLiteral("arxiv:") + arxiv);
    return keys;
}

// Adds to the links that token matching has already made, so it runs after m_links is rebuilt. The
// caller holds m_documentsMutex. If A, B and C share a DOI and A comes first, the links are A-B
// and A-C.
void DuplicateDocumentsFinder::linkSharedIdentifiers()
{
    m_identifierLinks.clear();
    QHash<QString, QString> firstHolder;
    for (auto record = m_tokenizedDocuments.cbegin(); record != m_tokenizedDocuments.cend();
         ++record) {
        for (const QString &key : record->identifiers) {
            const auto holder = firstHolder.constFind(key);
            if (holder == firstHolder.cend()) {
                firstHolder.insert(key, record.key());
                continue;
            }
            // Linked to the first holder only: the cluster pass joins the rest.
            const Link link = holder.value() < record.key() ? Link(holder.value(), record.key())
                                                            : Link(record.key(), holder.value());
            // The smaller uuid comes first, as in updateClusters(), so a pair found both ways has
            // one entry. It is noted separately as well, because such links skip the score
            // threshold.
            ++m_links[link];
            m_identifierLinks.insert(link);
        }
    }
}

// Fills in identifiers and token ids for a new record. The caller holds m_documentsMutex, because
// this also writes to the shared collections. An empty field gets an empty set, which scoring
// treats as missing.
void DuplicateDocumentsFinder::tokenizeInto(TokenizedDocument &record)
{
    record.identifiers = identifierKeys(record.source());
    for (const FieldParameters &parameters : qAsConst(m_fieldParameters)) {
        if (!(parameters.flags & UseForTokens))
            continue;
        auto collection = m_tokens.find(parameters.field);
        if (collection == m_tokens.end())
            collection = m_tokens.insert(parameters.field, TokensCollection(m_searchParameters));
        record.tokens.insert(parameters.field,
                             collection->addTokens(record.uuid(),
                                                   fieldText(record.source(), parameters.field),
                                                   parameters.wordsPerToken));
    }
}

// Runs on the importer thread, and on the caller's thread when similarity() needs its documents at
// once. Null documents are skipped.
void DuplicateDocumentsFinder::addDocumentsWorker(const QList<Document::Pointer> &documents)
{
    emitOnOwnThread([this, documents] { emit addDocumentsStarted(documents); });
    {
        // Held for the whole batch: the collections are read by the link
        // pass, and two batches must not tokenise one new document twice.
        std::unique_lock<std::mutex> locker(m_documentsMutex);
        for (auto it = m_fieldParameters.cbegin(); it != m_fieldParameters.cend(); ++it) {
            if (!m_tokens.contains(it.key()))
                m_tokens.insert(it.key(), TokensCollection(m_searchParameters));
        }
        for (const Document::Pointer &document : documents) {
            if (!document)
                continue;
            const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
            auto existing = m_tokenizedDocuments.find(uuid);
            // A known document only gains a user. It is not tokenised again, so edits to it are
            // not seen until its last search has released it.
            if (existing != m_tokenizedDocuments.end()) {
                if (existing->useCount < 255)
                    ++existing->useCount;
                continue;
            }
            TokenizedDocument record(document);
            record.useCount = 1;
            tokenizeInto(record);
            m_tokenizedDocuments.insert(uuid, record);
        }
        // Makes the next cluster pass rebuild the links, not just the clusters.
        m_documentsAdded = true;
    }
    emitOnOwnThread([this, documents] { emit addDocumentsFinished(documents); });
}

// Compares one document with others without the importer, in a search that lives only for this
// call. The results follow the order of the list, and no pointer may be null. If no other search
// is open, the closing deleteSearch() empties the tables again.
QList<float> DuplicateDocumentsFinder::similarity(const Document::Pointer &document,
                                                  const QList<Document::Pointer> &documents)
{
    const int searchId = newSearch();
    // The reference document goes first, so that uuids.first() below is its uuid and the rest line
    // up with the list passed in.
    QList<Document::Pointer> all {document};
    all.append(documents);
    QList<QString> uuids;
    for (const Document::Pointer &one : qAsConst(all))
        uuids.append(one->fieldValue<QString>(DocumentEnums::UuidField));
    {
        std::lock_guard<std::mutex> locker(m_searchesMutex);
        m_searches[searchId].addDocuments(uuids);
    }
    addDocumentsWorker(all);
    QList<float> result = similarity(uuids.first(), uuids.mid(1));
    deleteSearch(searchId);
    return result;
}

// Gives -1 where either document has no record, which keeps "not known" apart from 0, "nothing in
// common". The result has one entry for each uuid asked for.
QList<float> DuplicateDocumentsFinder::similarity(const QString &uuid,
                                                  const QList<QString> &uuids) const
{
    QList<float> result;
    result.reserve(uuids.size());
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    const auto first = m_tokenizedDocuments.constFind(uuid);
    for (const QString &other : uuids) {
        const auto second = m_tokenizedDocuments.constFind(other);
        if (first == m_tokenizedDocuments.constEnd() || second == m_tokenizedDocuments.constEnd())
            result.append(-1.0f);
        else
            result.append(similarity(first.value(), second.value()));
    }
    return result;
}

// Compares one field as shared tokens over all distinct tokens: {1, 2, 3} and {2, 3, 4} share 2 of
// 4 and give 0.5. An empty side gives 0, so two blank fields do not count as equal.
float DuplicateDocumentsFinder::fieldSimilarity(const TokenizedDocument &a,
                                                const TokenizedDocument &b,
                                                DocumentEnums::Field field)
{
    const QSet<unsigned int> tokensA = a.tokens.value(field);
    const QSet<unsigned int> tokensB = b.tokens.value(field);
    if (tokensA.isEmpty() || tokensB.isEmpty())
        return 0.0f;
    return static_cast<float>(MathUtils::jaccardSimilarity(tokensA, tokensB));
}

// Weighted mean over the fields that both records have. A field missing on one side is left out
// altogether, so incomplete records are not marked down for it.
float DuplicateDocumentsFinder::similarity(const TokenizedDocument &a,
                                           const TokenizedDocument &b) const
{
    if (!a.source() || !b.source())
        return -1.0f;
    float weights = 0.0f;
    float score = 0.0f;
    for (const FieldParameters &parameters : m_fieldParameters) {
        if (!(parameters.flags & UseForSimilarity))
            continue;
        const auto tokensA = a.tokens.constFind(parameters.field);
        const auto tokensB = b.tokens.constFind(parameters.field);
        if (tokensA == a.tokens.constEnd() || tokensB == b.tokens.constEnd() || tokensA->isEmpty()
            || tokensB->isEmpty())
            continue;
        const float s = static_cast<float>(MathUtils::jaccardSimilarity(*tokensA, *tokensB));
        // The weight counts even when the field falls below its minimum, so a clear mismatch pulls
        // the score down. With weights 0.3 and 0.15, a first field at 0.8 that passes and a second
        // at 0 that fails give 0.24 / 0.45, about 0.53.
        weights += parameters.weight;
        if (s >= parameters.minSimilarity)
            score += parameters.weight * s;
    }
    // Also covers records with no field in common, where the weights are 0 and the division below
    // would be undefined.
    if (score < 0.0001f)
        return 0.0f;
    return score / weights;
}

bool DuplicateDocumentsFinder::uniqueIdDiscard(const TokenizedDocument &a,
                                               const TokenizedDocument &b) const
{
    const Document::Pointer documentA = a.source();
    const Document::Pointer documentB = b.source();
    if (!documentA || !documentB)
        return false;
    const auto differs = [&](DocumentEnums::Field field) {
        return documentA->fieldValue<QString>(field) != documentB->fieldValue<QString>(field);
    };
    return differs(DocumentEnums::IsbnField) || differs(DocumentEnums::IssnField)
            || documentA->fieldValue<quint64>(DocumentEnums::PmidField)
            != documentB->fieldValue<quint64>(DocumentEnums::PmidField)
            || differs(DocumentEnums::ArxivIdField) || differs(DocumentEnums::DoiField);
}

// Tells whether a link would bring two different works into one cluster. It compares each member
// on one side with each on the other, not just a and b: if X already sits with part 1, a link from
// X to part 2 is refused once part 1 and part 2 are told apart. The caller holds m_documentsMutex.
bool DuplicateDocumentsFinder::differentWorksJoined(const TokenizedDocument &a,
                                                   const TokenizedDocument &b) const
{
    const auto members = [this](const TokenizedDocument &record) {
        QList<Document::Pointer> documents;
        // A record outside any cluster stands for itself.
        if (record.clusterId.isEmpty()) {
            documents.append(record.source());
            return documents;
        }
        for (const QString &uuid : m_clusters.value(record.clusterId)) {
            const auto member = m_tokenizedDocuments.constFind(uuid);
            if (member != m_tokenizedDocuments.constEnd())
                documents.append(member->source());
        }
        return documents;
    };
    if (!a.clusterId.isEmpty() && a.clusterId == b.clusterId)
        return false;
    const QList<Document::Pointer> sideA = members(a);
    const QList<Document::Pointer> sideB = members(b);
    for (const Document::Pointer &first : sideA) {
        for (const Document::Pointer &second : sideB) {
            if (WorkIdentity::differentWorks(first, second))
                return true;
        }
    }
    return false;
}

// Returns a copy, so the caller can walk it while a new pass runs. Each key is the uuid of the
// record that founded the cluster.
QHash<QString, QSet<QString>> DuplicateDocumentsFinder::clusters() const
{
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    return m_clusters;
}

// False for a document that is still waiting in the importer's queue.
bool DuplicateDocumentsFinder::indexed(const QString &uuid) const
{
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    return m_tokenizedDocuments.contains(uuid);
}

bool DuplicateDocumentsFinder::keepUpdating() const
{
    return !m_stopping && m_activeSearches > 0;
}

// Rebuilds the links when documents came in, then joins linked records into clusters. The
// documents lock is held throughout, so importing waits; the loops end early when the finder stops
// or no search is left.
void DuplicateDocumentsFinder::updateClusters()
{
    std::unique_lock<std::mutex> locker(m_documentsMutex);
    // Nothing has changed since the last pass, so the clusters still hold and only their number is
    // reported.
    if (!m_documentsAdded && !m_parametersChanged) {
        const int count = m_clusters.size();
        locker.unlock();
        emitOnOwnThread([this, count] { emit duplicatesFound(count); });
        return;
    }
    // With changed parameters alone, the links are kept and only the clusters are rebuilt from
    // them.
    const bool linked = m_documentsAdded;
    if (linked) {
        m_links.clear();
        for (auto a = m_tokenizedDocuments.begin();
             a != m_tokenizedDocuments.end() && m_activeSearches > 0 && !m_stopping; ++a) {
            a->clusterId.clear();
            for (const FieldParameters &parameters : qAsConst(m_fieldParameters)) {
                if (!(parameters.flags & UseForLinks))
                    continue;
                const auto collection = m_tokens.constFind(parameters.field);
                if (collection == m_tokens.constEnd())
                    continue;
                const QSet<unsigned int> tokens = a->tokens.value(parameters.field);
                for (const unsigned int token : tokens) {
                    if (static_cast<int>(token) >= collection->tokensCount())
                        continue;
                    const QSet<QString> uuids = collection->getIdsFromTokenId(token);
                    // Only this record holds the token, so there is nobody to link it with.
                    if (uuids.size() < 2)
                        continue;
                    for (const QString &uuid : uuids) {
                        if (uuid == a.key())
                            continue;
                        const auto b = m_tokenizedDocuments.constFind(uuid);
                        if (b == m_tokenizedDocuments.constEnd())
                            continue;
                        // One shared token only nominates a pair; the whole field must also be
                        // similar enough. This keeps a common word from linking everything that
                        // contains it.
                        if (fieldSimilarity(*a, *b, parameters.field) < parameters.minSimilarity)
                            continue;
                        const Link link
                                = a.key() < uuid ? Link(a.key(), uuid) : Link(uuid, a.key());
                        // The pair is reached from both sides and once for each shared token, so 3
                        // shared tokens count 6. Ordering the uuids makes both sides hit the same
                        // entry.
                        ++m_links[link];
                    }
                }
            }
        }
        linkSharedIdentifiers();
    }

    m_clusters.clear();
    // The link loop above clears the cluster ids as it goes. When it was skipped, they must be
    // cleared here, or records would point at clusters that no longer exist.
    if (!linked) {
        for (TokenizedDocument &record : m_tokenizedDocuments)
            record.clusterId.clear();
    }
    const float threshold = m_searchParameters.clusterThreshold;
    for (auto link = m_links.cbegin();
         link != m_links.cend() && m_activeSearches > 0 && !m_stopping; ++link) {
        const auto a = m_tokenizedDocuments.find(link.key().first);
        const auto b = m_tokenizedDocuments.find(link.key().second);
        if (a == m_tokenizedDocuments.end() || b == m_tokenizedDocuments.end())
            continue;
        // A shared identifier is enough by itself. Other links must reach the threshold over all
        // scored fields, not just the one that linked them.
        if (!m_identifierLinks.contains(link.key()) && similarity(*a, *b) < threshold)
            continue;
        // The same rule as an import's: a series of one year is no cluster,
        // also not through a record that lacks the numbers that tell its
        // parts apart.
        if (differentWorksJoined(*a, *b))
            continue;
        // The first record's cluster is used, or a new one named after its uuid. From links A-B,
        // C-D and B-C, in that order, come cluster A with A and B, cluster C with C and D, and
        // then a merge into A with all four.
        const QString cluster = a->clusterId.isEmpty() ? a.key() : a->clusterId;
        QSet<QString> &members = m_clusters[cluster];
        if (b->clusterId.isEmpty()) {
            b->clusterId = cluster;
            members.insert(b.key());
        } else if (b->clusterId != cluster) {
            // Both records are already in clusters, or the first is still alone. The second's
            // cluster is taken out of the table, so it is not counted, and its members are renamed
            // one by one so that later links find the new cluster.
            const QString merged = b->clusterId;
            const QSet<QString> moved = m_clusters.take(merged);
            // `members` may have moved with the take: look the cluster up again.
            QSet<QString> &target = m_clusters[cluster];
            for (const QString &uuid : moved) {
                auto member = m_tokenizedDocuments.find(uuid);
                if (member != m_tokenizedDocuments.end())
                    member->clusterId = cluster;
                target.insert(uuid);
            }
        }
        // A record that has just founded its cluster is not yet among the members. It joins here,
        // whichever branch ran above.
        if (a->clusterId.isEmpty()) {
            a->clusterId = cluster;
            m_clusters[cluster].insert(a.key());
        }
    }
    // Cleared before the lock goes: a batch that lands right after this pass
    // must still be linked by the next one.
    m_documentsAdded = false;
    m_parametersChanged = false;
    // Read while the lock is still held, since another thread may change the clusters as soon as
    // it is released.
    const int count = m_clusters.size();
    locker.unlock();
    emitOnOwnThread([this, count] { emit duplicatesFound(count); });
}

// Reduces the shared clusters to what one search asked about. It works on copies of the clusters
// and the slot, so no lock is held while the groups are built.
void DuplicateDocumentsFinder::processSearch(int searchId, const QList<QString> &restrictTo)
{
    const QHash<QString, QSet<QString>> clusters = this->clusters();
    const Search slot = search(searchId);
    // The search may have been released while this task waited its turn; then neither result
    // signal is sent.
    if (!slot.active || slot.id < 0)
        return;
    const QSet<QString> documents(slot.documents.cbegin(), slot.documents.cend());
    QList<QList<QString>> groups;
    for (auto cluster = clusters.cbegin();
         cluster != clusters.cend() && m_activeSearches > 0 && !m_stopping; ++cluster) {
        QList<QString> group;
        for (const QString &uuid : cluster.value()) {
            if (documents.contains(uuid))
                group.append(uuid);
        }
        // Clusters span the documents of all open searches. If A and B are duplicates but this
        // search holds only A, the remaining group of one is no finding.
        if (group.size() < 2)
            continue;
        // An empty restriction lets every group through. Otherwise one listed member is enough,
        // and the group is reported whole, with its unlisted members.
        if (restrictTo.isEmpty()
            || std::any_of(group.cbegin(), group.cend(), [&restrictTo](const QString &uuid) {
                   return restrictTo.contains(uuid);
               }))
            groups.append(group);
    }
    // Both signals go out in one call, so listeners get the finished signal first and the groups
    // right after it.
    emitOnOwnThread([this, searchId, groups] {
        emit findDuplicatesFinished(searchId);
        emit findDuplicatesResults(searchId, groups);
    });
}

#include "moc_DuplicateDocumentsFinder.cpp"
