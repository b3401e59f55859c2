/*
 * Prepares input for the metadata tests: it writes files and word lists to disk and turns tokens
 * into token features. The writers return a bool that a test can assert on before it reads the
 * file back. findFeatures takes the tokens that Tokenizer returned, and the tests then look the
 * features up by token index.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#include "new-metadata-extraction/CharFeatureDetector.h"
#include "new-metadata-extraction/FeatureEnum.h"
#include "new-metadata-extraction/FeatureFinder.h"
#include "new-metadata-extraction/ListFeatureDetector.h"
#include "new-metadata-extraction/Tokenizer.h"
#include "new-metadata-extraction/WordListFeatureDetector.h"
#include "new-metadata-extraction/WordListReader.h"
#include "shared/settings/Locations.h"

// Small word lists and token features for the metadata extraction tests.
namespace MetadataTestSupport {

inline bool writeFile(const QString &path, const QByteArray &contents)
{
    // Opening a QFile does not create missing folders, so the parent path is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too. Truncate drops what an earlier call left under the
    // same name.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(contents) == contents.size();
}

inline bool writeWordList(const QString &path, const QStringList &words)
{
    return writeFile(path, words.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// Where the extractor finds "word-lists/<name>" in a test's fresh home.
inline QString resourceWordListPath(const QString &name)
{
    return Locations::documentsLocation() + QLatin1String("/word-lists/") + name;
}

// The lists the author line tests assume: a title, a particle, an
// institution cue and a country.
inline void addAuthorWordLists(WordListFeatureDetector *detector)
{
    detector->addWordList({QStringLiteral("van")}, FeatureEnum::WordList_VanName);
    detector->addWordList({QStringLiteral("Germany")}, FeatureEnum::WordList_Country);
    detector->addWordList({QStringLiteral("Prof")}, FeatureEnum::WordList_Title);
    detector->addWordList({QStringLiteral("University")}, FeatureEnum::WordList_Cue_Insitution);
}

// The finder sees the whole token list at once. With a null wordLists the character and list
// detectors run alone, which suits tests that expect no word list feature.
inline TokenFeatureMap findFeatures(const QVector<Token> &tokens,
                                    WordListFeatureDetector *wordLists)
{
    FeatureFinder finder;
    finder.addDetector(new CharFeatureDetector);
    finder.addDetector(new ListFeatureDetector);
    if (wordLists)
        finder.addDetector(wordLists);
    return finder.findFeatures(tokens);
}

inline QStringList texts(const QVector<Token> &tokens)
{
    QStringList result;
    for (const Token &token : tokens)
        result << token.text;
    return result;
}

} // namespace MetadataTestSupport
