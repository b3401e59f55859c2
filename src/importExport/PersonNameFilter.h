#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "new-metadata-extraction/WordListReader.h"

// Tells person names from the other capitalised phrases a first page holds:
// affiliations, places and phrases made of ordinary words ("Cape Town",
// "Big Bang", "Nobel Prize").
class PersonNameFilter
{
public:
    PersonNameFilter() = default;
    // commonWords holds ordinary words in lower case, and capitalised those
    // also listed so: a word the dictionary knows only as a proper noun may
    // well be a name, one it lists both ways may be a given name.
    PersonNameFilter(const WordListReader::WordSet &givenNames,
                     const WordListReader::WordSet &surnames, const QSet<QString> &commonWords,
                     const WordListReader::WordSet &places,
                     const WordListReader::WordSet &institutionWords);

    // The lower-case words of a dictionary file, one word a line, and the
    // capitalised entries of those among them ("Mike" beside "mike").
    static QSet<QString> readCommonWords(const QString &path);

    bool isPerson(const QString &name) const;
    // Whether a word is the acronym, in capitals, that an institution goes
    // by ("ETH", "UC", "TU").
    static bool isInstitutionAcronym(const QString &word);
    // Whether the words hold the name of an institution known without a
    // word that says so ("Carnegie Mellon", "Max Planck").
    static bool holdsInstitutionName(const QStringList &words);
    // Whether the words spell a heading set in small capitals that the
    // text layer split after its capital ("A Bstract", "I. I Ntroduction").
    static bool isSpacedHeading(const QStringList &words);
    QStringList filter(const QStringList &names) const;

private:
    WordListReader::WordSet m_givenNames;
    WordListReader::WordSet m_surnames;
    QSet<QString> m_commonWords;
    WordListReader::WordSet m_places;
    WordListReader::WordSet m_institutionWords;
};
