#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads the name lines of tagged and XML bibliography files into people:
// a line is parted into several people only where its shape says it lists
// them, and the names of bodies stay whole, commas and all.
class PersonNameShapes
{
public:
    // One line of a name tag: one person, or those of a ";"-separated
    // list, a list of "Given Family", "Given FAMILY" or "Family Initials"
    // names, or of "Family, Given[, Jr.]" pairs whose every given part has
    // a given name's shape (a few single words pair up too). A long list of
    // single words, a line ending in a body's comma, or one of no shape
    // above is kept as written; people with a stray comma after them are
    // read as people.
    static QList<QStringList> peopleOfLine(const QString &line);
    // One person as name parts, given names first; a body's name, a braced
    // text or one the comma form cannot part is one part as written.
    static QStringList personOfText(const QString &text);
    // Whether a text without a given name's comma reads as the name of a
    // body ("World Health Organization", "Institute of Medicine").
    static bool looksCorporate(const QString &text);
    // Whether a word heads the names of bodies ("Organization", "Institute").
    static bool isBodyNameWord(const QString &word);
};
