#pragma once

#include "old-metadata-extraction/HiddenMarkovModel.h"
#include "old-metadata-extraction/HmmTypes.h"
#include "old-metadata-extraction/Metadata.h"

#include <QMap>
#include <QString>
#include <QVector>

// Turns the reference strings of a bibliography into records (authors,
// title, year, journal, volume, issue, pages) with the hidden Markov model
// that scores each reference best. Models come from the resource folder
// ":/schemas"; one that cannot be read is logged and left out.
class HmmReferenceRecognizer
{
public:
    using Models = QMap<QString, HiddenMarkovModel *>;

    HmmReferenceRecognizer();
    ~HmmReferenceRecognizer();

    HmmReferenceRecognizer(const HmmReferenceRecognizer &) = delete;
    HmmReferenceRecognizer &operator=(const HmmReferenceRecognizer &) = delete;

    QVector<Metadata> ExtractMetadatas(const QVector<QString> &references) const;

    const Models &GetModels() const { return m_models; }

private:
    Models m_models;
};

// Loads the model ":/schemas/<name>.sch" into models under its name.
void AddModel(HmmReferenceRecognizer::Models &models, const QString &name);
// 1 JournalArticle, 2 Book, 3 BookSection, 4 ConferenceProceeding,
// 5 WorkingPaper, 6 any other name.
int GetDocumentType(const QString &name);
// Moves short sentence-like tails of the title (". J. Biol. Chem.") and a
// text after a quoted title to the journal; both entries exist afterwards.
void PostprocessResults(QMap<QString, QString> &fields);
Metadata ConvertToMetadata(const QString &typeName, const QMap<QString, QString> &fields);
// The text of the first result labelled "author", or an empty text.
QString GetAuthors(const QVector<Hmm::Result> &results);
