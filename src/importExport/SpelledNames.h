#pragma once

#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/Document.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <functional>

// The parts a document's names were given (NameSpellings), as the
// bibliography file exports write them and the imports read them back:
// each format carries what its own name syntax can, and a name its plain
// text already reads right is written as before.
class SpelledNames
{
public:
    using NameParts = DocumentToCiteprocJson::NameParts;

    // The parts of a kept name object.
    static NameParts partsOf(const QVariantMap &name);
    // The name object to keep for a person read from a file with these
    // parts; empty where the library's rules read the person's text the
    // same way, or where the parts do not make that text.
    static QVariantMap spellingOf(const QStringList &person, const NameParts &parts);

    // BibTeX's own "von Last, Jr, First", in the form every BibTeX reader
    // parts alike: a family name braced where its words would part it, a
    // particle that is no "von" with the family or given names, given
    // names alone as one braced word. encode turns a part into the value's
    // LaTeX.
    static QString bibtexName(const NameParts &parts,
                              const std::function<QString(const QString &)> &encode);
    // biblatex's "family=…, given=…, prefix=…, useprefix=…, suffix=…",
    // which says every part; the export keeps it in a field of its own,
    // which BibTeX readers pass over.
    static QString keyedName(const NameParts &parts,
                             const std::function<QString(const QString &)> &encode);

    // RIS's and EndNote's "Family, Given, Suffix" for a name with a suffix
    // of its own; null where the plain comma form is all they can say.
    static QString commaFormWithSuffix(const NameParts &parts);
    // The parts of a "Family, Given, Suffix" text read as person; empty
    // where the text is not of that form.
    static QVariantMap spellingOfCommaForm(const QString &text, const QStringList &person);

    // The document's field keeps the spellings read for its people
    // (spelled.at(i) for people.at(i)).
    static void keep(const Document::Pointer &document, DocumentEnums::Field field,
                     const QList<QStringList> &people, const QVector<QVariantMap> &spelled);
};
