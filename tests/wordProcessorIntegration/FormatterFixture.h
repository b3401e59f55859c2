#pragma once

#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "PluginServerFixture.h"
#include "citationFormat/CslStyles.h"
#include "citationFormat/FakeStyleRepositoryClient.h"
#include "citationFormat/StylesFetcher.h"
#include "data/DuplicateDocumentsFinder.h"
#include "libCorvanta/JsonUtils.h"
#include "wordProcessorIntegration/DeduplicateDialog.h"
#include "wordProcessorIntegration/FormattingErrorHandler.h"
#include "wordProcessorIntegration/WordProcessorFormatter.h"

// An error handler that writes down what it was told and answers the
// manual-edit question as set.
class RecordingErrorHandler : public FormattingErrorHandler
{
public:
    QList<QPair<int, QString>> errors;
    QStringList missingStyles;
    QList<QPair<QString, QString>> manualEdits;
    bool keepManualEdit = false;

    void reportError(int citationIndex, const QString &message) override
    {
        errors.append({citationIndex, message});
    }
    void reportMissingStyle(const QString &styleId) override { missingStyles.append(styleId); }
    bool confirmManualEdit(const QString &displayedText, const QString &formattedText) override
    {
        manualEdits.append({displayedText, formattedText});
        return keepManualEdit;
    }
};

// The real plug-in server, writing down the pairs the formatter puts to the
// user before its real dialogs show them.
class FormatterTestServer : public PluginServer
{
public:
    using PluginServer::PluginServer;

    QList<QList<Document::Pointer>> importPrompts;
    QList<QList<DuplicateDocumentPair>> confirmCalls;
    QStringList confirmGroupNames;
    QList<QList<DuplicateDocumentPair>> restoreCalls;

    void promptToImportReferences(const QList<Document::Pointer> &documents,
                                  int connectionId) override
    {
        importPrompts.append(documents);
        PluginServer::promptToImportReferences(documents, connectionId);
    }
    QHash<Document::Pointer, Document::Pointer>
    promptToConfirmDuplicates(const QList<DuplicateDocumentPair> &pairs,
                              const QString &groupName) override
    {
        confirmCalls.append(pairs);
        confirmGroupNames.append(groupName);
        return PluginServer::promptToConfirmDuplicates(pairs, groupName);
    }
    QHash<Document::Pointer, Document::Pointer>
    promptToRestoreTrashedDocuments(const QList<DuplicateDocumentPair> &pairs) override
    {
        restoreCalls.append(pairs);
        return PluginServer::promptToRestoreTrashedDocuments(pairs);
    }
};

// A formatter as the citation route builds it, over a real library store,
// the real finder, the real style registry and engine, and a style fetcher
// whose repository has nothing, so styles come from their addresses.
struct FormatterFixture
{
    explicit FormatterFixture(bool withSharedGroup = true,
                              DuplicateDocumentsFinder *duplicateFinder = nullptr)
        : lib(withSharedGroup)
        , finder(duplicateFinder ? duplicateFinder : DuplicateDocumentsFinder::buildDefault())
    {
        server = std::make_unique<FormatterTestServer>(nullptr, nullptr, lib.library.account(),
                                                       lib.store, &lib.log);
        server->setDocumentsModel(lib.model.get());
        makeFormatter();
    }

    // Answers the plug-in server as the main window does, later in the
    // event loop: the selected style's presentation type, and `chosen` from
    // the style dialog.
    void answerAsTheMainWindow(const QString &chosen)
    {
        FormatterTestServer *own = server.get();
        QObject::connect(
                own, &PluginServerBase::requestCitationStylePresentationType, own,
                [own] {
                    own->returnCitationStylePresentationType(
                            CslStyles::instance()->selectedPresentationType());
                },
                Qt::QueuedConnection);
        QObject::connect(
                own, &PluginServerBase::requestCitationStyle, own,
                [own, chosen] { own->setCitationStyle(chosen); }, Qt::QueuedConnection);
    }

    void makeFormatter()
    {
        formatter = std::make_unique<WordProcessorFormatter>(
                finder, server.get(), lib.model.get(), lib.library.account(),
                server->nextConnectionId(), &fetcher, lib.store, &lib.log);
        formatter->setErrorHandler(handler);
        formatter->setReturnJsonFieldCode(true);
        complete = std::make_unique<QSignalSpy>(formatter.get(),
                                                &WordProcessorFormatter::formattingComplete);
        failed = std::make_unique<QSignalSpy>(formatter.get(),
                                              &WordProcessorFormatter::formattingFailed);
        tooMany = std::make_unique<QSignalSpy>(formatter.get(),
                                               &WordProcessorFormatter::tooManyUnknownReferences);
    }

    // A finder that scores two documents by title and year alone, with
    // these weights: a pair of equal titles and different years scores the
    // title's share exactly.
    static DuplicateDocumentsFinder *titleAndYearFinder(float titleWeight, float yearWeight)
    {
        auto *finder = new DuplicateDocumentsFinder;
        const int all = DuplicateDocumentsFinder::UseForTokens
                | DuplicateDocumentsFinder::UseForLinks | DuplicateDocumentsFinder::UseForSimilarity;
        finder->addFieldParameters({DocumentEnums::TitleField, titleWeight, 0.5f, 1, 0.9f, all});
        finder->addFieldParameters({DocumentEnums::YearField, yearWeight, 1.0f, 1, 0.9f,
                                    DuplicateDocumentsFinder::UseForTokens
                                            | DuplicateDocumentsFinder::UseForSimilarity});
        finder->setSearchParameters(DuplicateDocumentsFinder::SearchParameters());
        return finder;
    }

    Document::Pointer addToLibrary(const QString &title, int year, const QString &surname,
                                   Group *group = nullptr)
    {
        Document::Pointer document = PluginServerFixture::document(title, surname);
        document->setType(DocumentEnums::JournalArticle);
        document->setFieldValue(DocumentEnums::YearField, year);
        (group ? group : lib.myLibrary)->addDocuments({document});
        return document;
    }

    CitationCluster::Pointer cluster(const QList<CitationCluster::Citation> &citations) const
    {
        return CitationCluster::Pointer::create(citations, lib.library.account());
    }

    static CitationCluster::Citation cite(const Document::Pointer &document)
    {
        CitationCluster::Citation citation;
        citation.document = document;
        return citation;
    }

    // A field naming documents by uuid alone, none of them in the library.
    CitationCluster::Pointer uuidOnlyCluster(int missing) const
    {
        QStringList uuids;
        for (int i = 0; i < missing; ++i)
            uuids.append(QStringLiteral("{0000%1-missing}").arg(i));
        return CitationCluster::Pointer::create(
                QStringLiteral("ADDIN Corvanta Citation%1 Prev{(Gone 2001)}").arg(uuids.join(';')),
                QStringLiteral("(Gone 2001)"), lib.model.get(), lib.library.account(), 0);
    }

    // A field carrying the data of a reference the library lacks.
    CitationCluster::Pointer itemDataCluster(const QString &title, int year,
                                             const QVariantMap &citationOptions = {}) const
    {
        QVariantMap item {{"id", "ITEM-1"},
                          {"uris", QStringList {QStringLiteral(
                                           "http://unknownServer/documents/?uuid=%1")
                                                                .arg(qHash(title) + year)}},
                          {"itemData",
                           QVariantMap {{"type", "article-journal"},
                                        {"title", title},
                                        {"issued", QVariantMap {{"date-parts",
                                                                 QVariantList {QVariantList {
                                                                         year}}}}}}}};
        for (auto it = citationOptions.cbegin(); it != citationOptions.cend(); ++it)
            item.insert(it.key(), it.value());
        const QVariantMap json {{"citationItems", QVariantList {item}}};
        return CitationCluster::Pointer::create(json, QString(), lib.model.get(),
                                                lib.library.account(), 0);
    }

    CitationCluster::Pointer brokenCluster() const
    {
        return CitationCluster::Pointer::create(QStringLiteral("ADDIN something else"),
                                                QStringLiteral("(Broken)"), lib.model.get(),
                                                lib.library.account(), 0);
    }

    bool finished(int timeoutMs = 30000) const
    {
        return TestTime::waitFor([this] { return complete->count() + failed->count() > 0; },
                                 timeoutMs);
    }

    QVector<WordProcessorFormatter::FormattedCitation> results() const
    {
        return complete->value(0).value(1).value<QVector<WordProcessorFormatter::FormattedCitation>>();
    }
    QString bibliographyPath() const { return complete->value(0).value(2).toString(); }

    PluginServerFixture lib;
    QSharedPointer<DuplicateDocumentsFinder> finder;
    std::unique_ptr<FormatterTestServer> server;
    QSharedPointer<RecordingErrorHandler> handler = QSharedPointer<RecordingErrorHandler>::create();
    StylesFetcher fetcher {new FakeStyleRepositoryClient};
    std::unique_ptr<WordProcessorFormatter> formatter;
    std::unique_ptr<QSignalSpy> complete;
    std::unique_ptr<QSignalSpy> failed;
    std::unique_ptr<QSignalSpy> tooMany;
};
