/*
 * Builds a library with a single document and a note collection that shows its annotations, ready
 * for PDF view tests. The constructor fills the library first and then points the collection at
 * the annotation service and the document. addHighlight and addNote create an annotation for the
 * document's file and pass it to add, which stores it through the service and returns what the
 * collection holds for it.
 */
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include "data/AnnotationService.h"
#include "data/LibraryGroup.h"
#include "data/TestLibraryStore.h"
#include "localData/NoteCollection.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"

// A library holding one document with one PDF file, whose notes and
// highlights a PDF view shows through a real note collection.
struct PdfWidgetLibrary
{
    // The hash of the document's file: annotations carry it.
    static QString fileHash() { return QStringLiteral("aa112233445566778899aabbccddeeff00112233"); }

    // The two references are bound to objects inside the store, so the store must be built first.
    // Members are initialised in the order of their declaration, not in the order of this list.
    PdfWidgetLibrary()
        : library(*store.store->groupFromId(0))
        , service(*store.store->annotationService())
    {
        document = Document::create();
        document->setId(1);
        document->setFiles({DocumentFile(fileHash())});
        library.addDocuments({document});
        notes.reset(new NoteCollection);
        notes->setFilter(NoteCollection::ShowNotes | NoteCollection::ShowHighlights);
        notes->setAnnotationService(&service);
        notes->setDocument(document);
    }

    // Stores the annotation; returns the collection's record of it.
    Annotation::Pointer add(const Annotation::Pointer &annotation)
    {
        // The lookup follows at once, so the collection must have taken in the new annotation by
        // the time the service returns. Callers should use the returned record, not the one they
        // passed in.
        service.addAnnotation(document, annotation);
        return notes->findById(annotation->uuid());
    }

    Annotation::Pointer addHighlight(const QList<PdfRect> &region, const QString &note = QString(),
                                     const QString &author = QStringLiteral("Ann"),
                                     const QString &profileUuid = QString())
    {
        Annotation::Pointer highlight(PdfHighlight::create(region, fileHash(), author,
                                                           QDateTime::currentDateTimeUtc(),
                                                           Annotation::Linked, QString(), QColor())
                                              .data());
        // The note and the profile are set before add, so that they are part of what gets stored.
        highlight->setNote(note);
        highlight->setProfileUuid(profileUuid);
        return add(highlight);
    }

    Annotation::Pointer addNote(const PdfPoint &point, const QColor &color,
                                const QString &text = QStringLiteral("A note"),
                                const QString &author = QStringLiteral("Ann"),
                                const QString &profileUuid = QString())
    {
        // Both dates are left null, unlike the highlight's, which gets the current time.
        Annotation::Pointer note(PdfNote::create(point, fileHash(), author, QDateTime(),
                                                 QDateTime(), QString(), text, color,
                                                 Annotation::Linked)
                                         .data());
        note->setProfileUuid(profileUuid);
        return add(note);
    }

    // Must stay ahead of library and service, which refer into it.
    TestLibraryStore store;
    Group &library;
    AnnotationService &service;
    Document::Pointer document;
    // Declared last and so destroyed first, while the service it was given still exists. A copy of
    // this pointer that outlives the struct would lose that guarantee.
    QSharedPointer<NoteCollection> notes;
};
