#pragma once

#include <QHash>
#include <QMimeData>
#include <QPointer>
#include <QScopedPointer>
#include <QStringList>
#include <QVariant>

#include "data/Document.h"
#include "data/DocumentObserver.h"

class DocumentsModel;
class QueuedObserverHandOver;

// Drag and clipboard data for a list of documents: announces the formats at
// once and asks the model for a format's bytes only when a target wants
// them, once per format. Holds the documents alive and forgets any that
// leave the library while the drag lasts.
class LazyDocumentMimeData : public QMimeData, public DocumentObserver
{
    Q_OBJECT

public:
    LazyDocumentMimeData(const DocumentsModel *model, const QList<Document::Pointer> &documents,
                         const QStringList &formats);
    ~LazyDocumentMimeData() override;

    bool hasFormat(const QString &format) const override;
    QStringList formats() const override;

    void onDocumentRemoved(const Document::Pointer &document) override;

protected:
    QVariant retrieveData(const QString &format, QVariant::Type type) const override;

private:
    QPointer<const DocumentsModel> m_model;
    QList<Document::Pointer> m_documents;
    QStringList m_formats;
    mutable QHash<QString, QVariant> m_cache;
    QScopedPointer<QueuedObserverHandOver> m_handOver;
};
