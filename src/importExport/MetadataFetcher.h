#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>

#include "data/Document.h"

// Improves documents' details by online lookup: looks the documents up one
// after another, writes what it finds into those very documents and reports
// each document once when done with it.
class MetadataFetcher : public QObject
{
    Q_OBJECT

public:
    struct LookupResult
    {
        // True when a record was found and copied into the document.
        bool success = false;
    };

    using QObject::QObject;

    // When set, the lookup may replace fields the user marked as confirmed.
    virtual void setOverwriteConfirmedFields(bool overwrite) = 0;
    // Drops every queued document; none of them is reported any more.
    virtual void cancel() = 0;
    virtual void process(const QList<Document::Pointer> &documents) = 0;

signals:
    void processed(Document::Pointer document, MetadataFetcher::LookupResult result);
};

Q_DECLARE_METATYPE(MetadataFetcher::LookupResult)
