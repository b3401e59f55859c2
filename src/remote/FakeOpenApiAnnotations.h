#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include "remote/OpenApiAnnotations.h"

class PdfPoint;

// The annotation side of a fake web service: the server's annotations in
// memory, answered at once the way the service would (new uuids on create,
// revision stamps, conflicts, missing and read-only annotations). A harness
// can change the server side behind the client's back.
class FakeOpenApiAnnotations : public OpenApiAnnotations
{
    Q_OBJECT

public:
    using PreupdateCallback = std::function<void(const QString &)>;

    explicit FakeOpenApiAnnotations(QObject *parent = nullptr);

    // The double keeps no sync tokens.
    void saveGetTokens() override { }
    void saveDeletedTokens() override { }

    RemoteAnnotation createOnServer(const QString &documentId,
                                    const Annotation::Pointer &annotation);
    // Stores a copy under a new uuid, as the service assigns one.
    RemoteAnnotation createOnServer(const RemoteAnnotation &annotation);
    // Both change only a stored annotation (a note, for the position).
    void updateNote(const QString &uuid, const QString &text);
    void updateNote(const QString &uuid, const PdfPoint &position);
    void removeOnServer(const QString &uuid);
    void removeOnServerByDocumentId(const QString &documentId);
    void changeDocumentId(const QString &from, const QString &to);

    // Stores the record as it is, under its annotation's own uuid: one the
    // server already had before the harness began.
    void putOnServer(const RemoteAnnotation &annotation);
    QList<RemoteAnnotation> serverAnnotations() const { return m_serverAnnotations.values(); }
    bool existsOnServer(const QString &uuid) const { return m_serverAnnotations.contains(uuid); }
    RemoteAnnotation getServerAnnotation(const QString &uuid) const;
    int count() const { return m_serverAnnotations.size(); }
    // The server's uuid of an annotation created from the given local one;
    // the given uuid when there is none.
    QString updatedUuid(const QString &uuid) const;

    // Uuids a create refuses as taken.
    void setReservedUuids(const QSet<QString> &uuids) { m_reservedUuids = uuids; }
    // Called with each annotation's uuid before every update.
    void addPreupdateCallback(const PreupdateCallback &callback);
    void updateModifiedTimeStamp(RemoteAnnotation *annotation) const;
    // A copy as the server stores it: with the colour given, not the one
    // shown (which a clone takes).
    static Annotation::Pointer storedCopy(const Annotation::Pointer &annotation,
                                          Annotation::CloneFlags flags);
    // Emits the whole operation as failed and returns false when any
    // annotation is read-only.
    bool checkRightsEmitError(const OpenApiAnnotations::AnnotationsOperation &operation,
                              const QList<RemoteAnnotation> &annotations);

public slots:
    void getAnnotationsFromGroups(const QStringList &groupUuids) override;
    void getRemovedOnServer(const QStringList &groupUuids) override;
    void create(const QList<RemoteAnnotation> &annotations) override;
    void remove(const QList<RemoteAnnotation> &annotations) override;
    void update(const QList<RemoteAnnotation> &annotations) override;

private:
    QHash<QString, RemoteAnnotation> m_serverAnnotations;
    QSet<QString> m_reservedUuids;
    QStringList m_removedOnServer;
    QList<PreupdateCallback> m_preupdateCallbacks;
};

// One successful result per record, in order.
QList<OpenApiAnnotations::AnnotationOperationResult>
convertToAnnotationOperationResult(const QList<RemoteAnnotation> &annotations);
