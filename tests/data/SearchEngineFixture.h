#pragma once

#include "data/DocumentFile.h"
#include "data/FakeDataStore.h"
#include "data/ProfileDataDir.h"
#include "data/SimpleGroup.h"
#include "data/search/SqliteSearchEngine.h"
#include "libCorvanta/Uuid.h"
#include "shared/jobs/TaskThread.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/utils/SecureHash.h"
#include "textExtraction/FullTextCache.h"
#include "textExtraction/SqliteFullTextIndex.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>
#include <QtTest>

// A library in memory with a search engine on real index files and the real
// full-text cache, and helpers that write small PDF and HTML files and run a
// search to its end.
struct SearchEngineFixture
{
    struct Run
    {
        SearchResult result; // of the last resultReady
        int resultsReady = 0;
        int finished = 0;
    };

    FakeDataStore store;
    SimpleGroup group;
    SqliteSearchEngine engine;

    SearchEngineFixture()
    {
        store.addGroups({&group});
        engine.setDataStore(&store);
    }

    Document::Pointer addDocument(const QHash<DocumentEnums::Field, QVariant> &fields)
    {
        const Document::Pointer document = Document::create();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            document->setFieldValue(it.key(), it.value());
        group.addDocument(document);
        return document;
    }

    Document::Pointer addTitled(const QString &title)
    {
        return addDocument({{DocumentEnums::TitleField, title}});
    }

    // Attaches the file and tells the engine, as the store does.
    void attach(const Document::Pointer &document, const QString &path)
    {
        const DocumentFile file(SecureHash(QCryptographicHash::Sha1).fileHash(path),
                                QUrl::fromLocalFile(path));
        document->setFiles(document->files() + QList<DocumentFile> {file});
        store.emitChangedDocumentFiles(document, {file});
    }

    // Every change so far indexed, file work included.
    void indexAll() { indexAllOf(engine); }

    // The same for an engine over another store.
    static void indexAllOf(SqliteSearchEngine &engine)
    {
        engine.updateIndex();
        engine.taskThread()->waitForDone();
        // Files the file check reports come back through the event loop.
        QCoreApplication::processEvents();
        engine.updateIndex();
        engine.taskThread()->waitForDone();
    }

    Run search(const QList<SearchParameters> &query, SearchEngine::SearchFlags flags)
    {
        Run run;
        const SearchJob::Pointer job = engine.asyncSearch(query, flags);
        if (!job)
            return run;
        // Connections that end with this call.
        QObject receiver;
        QObject::connect(job.data(), &SearchJob::resultReady, &receiver,
                         [&run](const SearchResult &result) {
                             run.result = result;
                             ++run.resultsReady;
                         });
        QObject::connect(job.data(), &WorkerJob::finished, &receiver, [&run] { ++run.finished; });
        job->start();
        job->wait();
        return run;
    }

    Run search(DocumentEnums::Field field, const QStringList &terms,
               SearchEngine::SearchFlags flags
               = SearchEngine::SearchMetadata | SearchEngine::SearchFullText)
    {
        return search({SearchParameters(field, terms, {})}, flags);
    }

    QString indexPath(const QString &name) { return ProfileDataDir(&store).filePath(name); }

    // A connection of its own on the page index, as another reader sees it.
    SqliteFullTextIndex *openPageIndex()
    {
        return new SqliteFullTextIndex(indexPath(QStringLiteral("pages-index.sqlite")), indexKey());
    }

    static SqlDatabaseKey indexKey()
    {
        return SqlDatabaseKey(Corvanta::Uuid::fromString(QString()));
    }

    static FullTextCache cache()
    {
        return FullTextCache(Locations::cacheLocation() + QStringLiteral("/full-text"));
    }

    static QString sha1(const QString &path)
    {
        return SecureHash(QCryptographicHash::Sha1).fileHash(path);
    }

    // One page per text. A unique word per file keeps the shared cache from
    // answering for another test's file.
    static bool writePdf(const QString &path, const QStringList &pages)
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        QPainter painter(&writer);
        if (!painter.isActive())
            return false;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        painter.setFont(font);
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(QRect(40, 40, 500, 700), Qt::TextWordWrap, pages.at(i));
        }
        return painter.end();
    }

    static bool writeHtml(const QString &path, const QString &text)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(
                QStringLiteral("<html><head><title>t</title></head><body><p>%1</p></body></html>")
                        .arg(text)
                        .toUtf8());
        return file.flush();
    }

    // The uuid field, the key of a search result's rows.
    static QString uuidOf(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }

    static QString uniqueWord()
    {
        return QStringLiteral("w")
                + Corvanta::Uuid::createUuid()
                          .toString(Corvanta::Uuid::WithoutCurlyBrackets)
                          .remove(QLatin1Char('-'))
                          .left(12);
    }
};
