#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "data/Document.h"

class DocumentsModel;

// CSL-JSON items back into documents, for cited works a word-processor
// citation carries but the library lacks. Reads the simple variables, the
// people, type, issue and accessed dates, pages, PubMed id and place;
// nothing else.
class CiteprocJsonToDocument
{
public:
    // JSON text of a map from item id to item; text that does not parse
    // gives no documents.
    static QList<Document::Pointer> convert(const QString &json, const DocumentsModel *model);
    // Keys starting "ITEM", in key order; an item whose "corvanta" object
    // names a uuid the model holds gives that library document.
    static QList<Document::Pointer> convertAndStrip(const QVariantMap *items,
                                                    const DocumentsModel *model);
    // A new document, not in any library; removes the keys it consumed.
    static Document::Pointer getDocument(QVariantMap *item);
    static QList<QStringList> getContributors(const QList<QVariant> &names);
    // The same, and spelled gets for each person the parts it was given
    // where its plain text reads otherwise (empty where it does not), for
    // NameSpellings::setList of the document the people go to.
    static QList<QStringList> getContributors(const QList<QVariant> &names,
                                              QVector<QVariantMap> *spelled);
    static void setDate(const Document::Pointer &document, const QVariant &dateParts);
};
