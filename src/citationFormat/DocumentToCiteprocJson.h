#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "data/Document.h"
#include "data/NameSpellings.h"

class CitationCluster;
class DateTime;

// Library documents as CSL-JSON items, the item data the CSL processor
// formats and word-processor citations carry; the owner of that item format.
class DocumentToCiteprocJson
{
public:
    // show-access asks for "URL" and "accessed" on every document, not
    // only on web pages.
    static QMap<QString, QVariant> convert(const Document::Pointer &document, const QString &id,
                                           bool showAccess);
    // Items "ITEM-1", "ITEM-2"… in list order, one per entry.
    static QMap<QString, QVariant> convert(const QList<Document::Pointer> &documents,
                                           bool showAccess);

    // The documents of the clusters, each once, as items numbered in order of
    // first appearance; the index tells each document's number. Every missing
    // (null) document shares one placeholder item.
    static QString convert(const QList<QSharedPointer<CitationCluster>> &clusters,
                           QHash<Document::Pointer, int> *index, bool showAccess);

    // What the cache of the clusters' items holds: the items of documents
    // cited, while they exist and hold the same values, within a number of
    // bytes of item text.
    struct CacheUse
    {
        int items = 0;
        qint64 bytes = 0;
    };
    static CacheUse cachedItems();
    // Enough for the items of 60,000 typical documents.
    static constexpr qint64 defaultCachedItemByteLimit = qint64(128) * 1024 * 1024;
    // Items over the limit go at once.
    static void setCachedItemByteLimit(qint64 bytes);

    // JSON text of the map, every key written as "key" : (the engine's run
    // record finds item keys by that pattern).
    static QString serialize(const QMap<QString, QVariant> &map);
    // The same text, appended to out.
    static void serialize(const QMap<QString, QVariant> &map, QString *out);

    // Name objects with the six keys (and "comma-suffix" where the suffix
    // follows a comma), an organisation's as one "literal"; invalid for an
    // empty list. spelled: the parts each person was given in its document
    // (NameSpellings::partsOfList), none for a list without any.
    static QVariant peopleToVariant(const QList<QStringList> &people,
                                    const QVector<QVariantMap> &spelled = {});
    // One person's name object (see peopleToVariant): the parts the name
    // was given where it has any, else by the rules: a name of one part
    // goes whole, of several words as a literal, of one word as the family
    // name alone.
    static QVariantMap personToVariant(const QStringList &person,
                                       const QVariantMap &spelled = QVariantMap());

    // A name by its parts, as a CSL name object names them (a non-dropping
    // particle as trimmedParticle leaves it).
    struct NameParts
    {
        QString family;
        QString given;
        QString nonDropping;
        QString dropping;
        QString suffix;
        bool commaSuffix = false;
    };
    // The library's person for a name given by its parts, in plain text
    // as it is shown: given names with the dropping particle after them,
    // family name with the non-dropping particle before it and the suffix
    // after it ("Jean de", "La Fontaine III"); a name without given names
    // is one part ("van Gogh"). Empty for a name without any part.
    static QStringList personFromParts(const NameParts &parts);
    // The same, and where the library's rules would read that person
    // otherwise, spelled is set to the name object of the parts (the
    // name's spelling in its document, NameSpellings), which
    // personToVariant sends and the library file keeps; else it is
    // cleared.
    static QStringList recordedPerson(const NameParts &parts, QVariantMap *spelled);
    // The name object of the parts, as personToVariant gives one.
    static QVariantMap nameObject(const NameParts &parts);
    // The name object the library's rules read off a person's plain text.
    static QVariantMap personByRules(const QStringList &person);
    // {"date-parts": [[year, month, day]]} as strings; invalid for an invalid date.
    static QVariant dateTimeToVariant(const DateTime &dateTime);
    // A date field's text: its date parts where it is a date ("2003-08",
    // "5 August 2003"), otherwise {"literal": text}; invalid when empty.
    static QVariant dateTextToVariant(const QString &text);

    // A date text as a date only where it is one: the numeric forms, or
    // nothing but a month name or season, a day and a year ("5 August
    // 2003", "Spring 2001"), also approximate ("c. 1850"); a range as its
    // start ("1998/1999"); a year of at least 1. Invalid otherwise ("in
    // press", "maybe 2000").
    static DateTime readDateText(const QString &text);
    // The two ends of a date range written with a slash or a dash
    // ("1998/1999", "1998-1999", "May 2001 – June 2002"); empty for
    // any other text.
    static QStringList dateRangeEnds(const QString &text);

    // The title a record without one shows; never sent as a title.
    static QString untitledPlaceholder();

    // Particles match as written, so in lower case as the list has them; one
    // ending in an apostrophe or hyphen also matches against the name ("d’Jones").
    static QString getNonDroppingParticle(const QString &familyName);
    static QString getDroppingParticle(const QString &givenNames);
    // A particle ending in an apostrophe or hyphen stands against the name.
    static bool particleJoinsName(const QString &particle);
    // A leading particle without the blanks around it, but for the one
    // blank after a closing apostrophe: "de' Frinkle" prints with it,
    // "de'Frinkle" without, so "de' " and "de'" are different particles.
    static QString trimmedParticle(const QString &particle);
    // A word the library reads as a name's suffix at the end of a family
    // name ("Jr.", "III"); afterComma: written after a comma there ("Doe,
    // Esq."), where a few more words read as one.
    static bool isNameSuffix(const QString &word, bool afterComma);
    // "particles.txt" of the data folder, else the program's own; read once.
    static const QStringList &particles();
    // Longer first; of equal length the greater text first.
    static bool lessIfLongerThan(const QString &a, const QString &b);
};
