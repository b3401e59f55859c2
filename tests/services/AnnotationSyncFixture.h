#pragma once

#include "common/AnnotationWebService.h"
#include "services/AnnotationLibrary.h"
#include "services/RecordingSyncDriver.h"

#include "data/AnnotationService.h"
#include "data/sync/AnnotationSyncEngine.h"

#include <QtTest>

// What a group's token reads before any listing was saved.
inline const QString unsetToken = QStringLiteral("1970-01-01T00:00:00Z");

// The synced library of AnnotationLibrary, its annotation sync engine with a
// recording driver, and the web service's annotation routes, which already hold the library's note
// "note-a" at the revision the library recorded.
struct AnnotationSyncFixture
{
    AnnotationSyncFixture()
        : server(environment)
    {
        server.documentGroups.insert(QStringLiteral("rdoc-a"), QStringLiteral("g1"));
        server.documentGroups.insert(QStringLiteral("rdoc-b"), QString());
        library.open();
        attachEngine();
        RemoteAnnotation known = server.putOnServer(QStringLiteral("rdoc-a"),
                                                    annotations()->fetch(QStringLiteral("note-a")));
        known.revision = 1234;
        server.annotations.putOnServer(known);
    }

    ~AnnotationSyncFixture()
    {
        AnnotationsService::instance()->cancel();
        if (ownEngine)
            annotations()->setSyncEngine(nullptr);
    }

    // The store's own engine when it has one, else one wired as it would be.
    void attachEngine()
    {
        engine = annotations()->syncEngine();
        if (!engine) {
            ownEngine.reset(new AnnotationSyncEngine(mapper(), library.store->syncTokenMapper(),
                                                     library.store.data()));
            engine = ownEngine.data();
            annotations()->setSyncEngine(engine);
        }
        engine->setSyncDriver(&driver);
    }

    // Closes and opens the library file again, as the next run would.
    void reopen()
    {
        if (ownEngine)
            annotations()->setSyncEngine(nullptr);
        ownEngine.reset();
        library.open();
        attachEngine();
    }

    AnnotationService *annotations() const { return library.store->annotationService(); }
    AnnotationMapper *mapper() const
    {
        return AnnotationLibraryInternals::annotationMapper(library.store.data());
    }

    // Starts the step as the sync queue would and waits until the driver
    // heard its end (done, restart or abort).
    bool run(SynchronizeJob::Action action)
    {
        driver.events.clear();
        SyncAction *step = engine->syncActionQueue().value(action);
        if (!step)
            return false;
        start(action);
        const QString done = QStringLiteral("done ") + step->name();
        return TestTime::waitFor(
                [&] {
                    return driver.saw(done) || driver.saw(QStringLiteral("restart"))
                            || driver.saw(QStringLiteral("abort"));
                },
                15000);
    }

    // Starts the step and returns at once: its requests are on their way.
    void start(SynchronizeJob::Action action)
    {
        driver.events.clear();
        engine->syncActionQueue().value(action)->start();
    }

    bool waitUntilDone()
    {
        return TestTime::waitFor([&] { return driver.saw(QStringLiteral("done")); }, 15000);
    }

    Annotation::Pointer fetch(const QString &uuid) const { return annotations()->fetch(uuid); }
    QString status(const QString &uuid, const QString &table = QStringLiteral("RemoteFileNotes"))
    {
        return library
                .one(QStringLiteral("SELECT status FROM %1 WHERE uuid = '%2'").arg(table, uuid))
                .toString();
    }
    quint64 revision(const QString &uuid)
    {
        return library
                .one(QStringLiteral("SELECT revision FROM RemoteFileNotes WHERE uuid = '%1'")
                             .arg(uuid))
                .toULongLong();
    }
    int noteRows(const QString &uuid)
    {
        return library
                .one(QStringLiteral("SELECT COUNT(*) FROM FileNotes WHERE uuid = '%1'").arg(uuid))
                .toInt();
    }
    QString token(const QString &group, SyncTokenMapper::TokenType type) const
    {
        return library.store->syncTokenMapper()->lastSyncTokenFromUuid(group, type).token;
    }

    // Edits the text as the user would (each change is announced).
    static void edit(const Annotation::Pointer &annotation, const QString &text)
    {
        annotation->setNote(text);
    }

    // A new note of the user's on the document.
    Annotation::Pointer addNote(const QString &uuid, const QString &title, const QString &text)
    {
        Annotation::Pointer note = AnnotationLibrary::note(uuid);
        note->setNote(text);
        annotations()->addAnnotation(library.document(title), note);
        return note;
    }

    ApiTestEnvironment environment;
    AnnotationWebService server;
    AnnotationLibrary library;
    QScopedPointer<AnnotationSyncEngine> ownEngine;
    AnnotationSyncEngine *engine = nullptr;
    RecordingSyncDriver driver;
};
