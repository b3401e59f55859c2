#include "HmmReferenceRecognizer.h"

#include <QRegExp>

#include <cmath>
#include <limits>

#include "old-metadata-extraction/Exception.h"
#include "old-metadata-extraction/FormatConverter.h"
#include "old-metadata-extraction/HmmReferenceParser.h"
#include "old-metadata-extraction/StringUtils.h"
#include "shared/log/ApplicationLog.h"

namespace {

const QString &hmmFolder()
{
    static const QString folder = QStringLiteral("schemas");
    return folder;
}

const QString &hmmExtension()
{
    static const QString extension = QStringLiteral("sch");
    return extension;
}

// "---" stands for the authors of the reference before, one per triple.
QString replaceHmmDittoMarks(const QString &reference, const Metadata *previous)
{
    QString result = reference;
    if (!previous)
        return result;
    const QStringList authors = previous->GetAuthors();
    const QString marks = QStringLiteral("---");
    int index = result.indexOf(marks);
    for (int i = 0; index >= 0 && i < authors.size(); ++i) {
        result.replace(index, marks.size(), authors.at(i));
        index = result.indexOf(marks, index);
    }
    return result;
}

} // namespace

HmmReferenceRecognizer::HmmReferenceRecognizer()
{
    AddModel(m_models, QStringLiteral("JournalArticle"));
}

HmmReferenceRecognizer::~HmmReferenceRecognizer()
{
    qDeleteAll(m_models);
}

QVector<Metadata> HmmReferenceRecognizer::ExtractMetadatas(const QVector<QString> &references) const
{
    QVector<Metadata> records;
    for (const QString &original : references) {
        const QString reference
                = replaceHmmDittoMarks(original, records.isEmpty() ? nullptr : &records.last());
        const QVector<Hmm::Token> tokens = HmmReferenceParser::GetTokens(reference);
        if (tokens.isEmpty())
            continue;

        // Compared as logarithms: a long reference's probability is below the
        // smallest double, though its model still explains it.
        const HiddenMarkovModel *best = nullptr;
        double bestScore = -std::numeric_limits<double>::infinity();
        for (const HiddenMarkovModel *model : m_models) {
            const double score = model->GetLogProbability(tokens);
            if (score > bestScore) {
                bestScore = score;
                best = model;
            }
        }
        if (!best)
            continue;

        QMap<QString, QString> fields = best->GetDistribution(tokens);
        PostprocessResults(fields);
        const Metadata record = ConvertToMetadata(QStringLiteral("JournalArticle"), fields);
        records.append(FormatConverter::ConvertMetadataToRequiredFormat(record));
    }
    return records;
}

void AddModel(HmmReferenceRecognizer::Models &models, const QString &name)
{
    const QString path = QStringLiteral(":/") + hmmFolder() + QLatin1Char('/') + name
            + QLatin1Char('.') + hmmExtension();
    try {
        auto *model = new HiddenMarkovModel(name, path);
        delete models.value(name);
        models.insert(name, model);
    } catch (const OldClient::Exception &exception) {
        LOG << "WARNING:" << exception.GetText();
    }
}

int GetDocumentType(const QString &name)
{
    static const QStringList names {
            QStringLiteral("JournalArticle"), QStringLiteral("Book"), QStringLiteral("BookSection"),
            QStringLiteral("ConferenceProceeding"), QStringLiteral("WorkingPaper")};
    const int index = names.indexOf(name);
    return index < 0 ? 6 : index + 1;
}

void PostprocessResults(QMap<QString, QString> &fields)
{
    QString title = fields.value(QStringLiteral("title"));
    QString journal = fields.value(QStringLiteral("journal"));

    if (title.startsWith(QLatin1String("et al."), Qt::CaseInsensitive))
        title.remove(0, 6);
    if (title.endsWith(QLatin1Char('.')))
        title.chop(1);
    if (title.startsWith(QLatin1Char('"'))) {
        title.remove(0, 1);
        const int quote = title.lastIndexOf(QLatin1Char('"'));
        if (quote >= 0) {
            journal.prepend(title.mid(quote + 1));
            title.truncate(quote);
        }
    }
    // Short tails such as ". J. Biol. Chem" are the journal, one sentence at
    // a time from the end.
    const QRegExp sentenceEnd(QStringLiteral("\\.|\\?"));
    for (;;) {
        const int index = title.lastIndexOf(sentenceEnd);
        if (index < 0 || title.size() - index > 19)
            break;
        journal.prepend(title.mid(index));
        title.truncate(index);
    }
    if (title.endsWith(QLatin1Char(',')))
        title.chop(1);

    journal = journal.trimmed();
    if (journal.startsWith(QLatin1Char('.')) || journal.startsWith(QLatin1Char('?'))
        || journal.startsWith(QLatin1Char(',')))
        journal.remove(0, 1);
    if (journal.endsWith(QLatin1Char(',')))
        journal.chop(1);
    journal = journal.trimmed();

    fields.insert(QStringLiteral("title"), title.trimmed());
    fields.insert(QStringLiteral("journal"), journal);
}

Metadata ConvertToMetadata(const QString &typeName, const QMap<QString, QString> &fields)
{
    Metadata record;
    record.SetDocumentType(GetDocumentType(typeName));

    const QString author = fields.value(QStringLiteral("author"));
    if (!author.isEmpty()) {
        QString names = StringUtils::RemoveLeadingSymbol(author.trimmed(), QLatin1Char(':'));
        names = StringUtils::RemoveLeadingSymbol(names, QLatin1Char(';'));
        record.SetAuthors(StringUtils::SplitAuthors(names));
    }

    const QString title = fields.value(QStringLiteral("title"));
    if (!title.isEmpty())
        record.SetTitle(StringUtils::RemoveLeadingSymbol(title.trimmed(), QLatin1Char(':')));

    const QString year = fields.value(QStringLiteral("year"));
    if (!year.isEmpty())
        record.SetYear(StringUtils::ExtractYear(year));

    QString pages = fields.value(QStringLiteral("pages")).trimmed();
    if (!pages.isEmpty()) {
        QString volume;
        const int colon = pages.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            volume = StringUtils::RemoveSymbols(pages.left(colon), StringUtils::SpecialSymbols);
            if (!volume.isEmpty())
                pages = pages.mid(colon + 1);
        }
        pages = StringUtils::RemoveSymbols(pages, StringUtils::SpecialSymbols);
        if (!pages.isEmpty())
            record.SetCustom(QStringLiteral("pages"), pages);
        if (!volume.isEmpty())
            record.SetCustom(QStringLiteral("volume"), volume);
    }

    const QString volume = StringUtils::RemoveSymbols(fields.value(QStringLiteral("volume")),
                                                      StringUtils::SpecialSymbols);
    if (!volume.isEmpty())
        record.SetCustom(QStringLiteral("volume"), volume);

    const QString journal = fields.value(QStringLiteral("journal")).trimmed();
    if (!journal.isEmpty())
        record.SetCustom(QStringLiteral("journal"), journal);

    const QString issue = StringUtils::RemoveSymbols(fields.value(QStringLiteral("issue")),
                                                     StringUtils::SpecialSymbols);
    if (!issue.isEmpty())
        record.SetCustom(QStringLiteral("issue"), issue);
    return record;
}

QString GetAuthors(const QVector<Hmm::Result> &results)
{
    for (const Hmm::Result &result : results) {
        if (result.label == QLatin1String("author"))
            return result.text;
    }
    return QString();
}
