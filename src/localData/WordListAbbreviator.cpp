#include "WordListAbbreviator.h"

#include <QFile>
#include <QSet>

#include "libCorvanta/FileSystemUtils.h"
#include "localData/AbbreviationsStore.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/ShippedResources.h"
#include "shared/text/CsvReader.h"

namespace {

const QSet<QString> &wordListDroppedWords()
{
    static const QSet<QString> words = {
            QStringLiteral("in"),  QStringLiteral("for"), QStringLiteral("at"),
            QStringLiteral("the"), QStringLiteral("and"), QStringLiteral("on"),
            QStringLiteral("&"),   QStringLiteral("et"),  QStringLiteral("de"),
            QStringLiteral("il"),  QStringLiteral("of"),
    };
    return words;
}

// Short words without an entry are kept as they are.
const int wordListLongestKeptWord = 4;

} // namespace

WordListAbbreviator::WordListAbbreviator(QObject *parent)
    : QObject(parent)
{ }

QString WordListAbbreviator::abbreviation(const QString &title) const
{
    QString text = title;
    text.remove(QLatin1Char(':'));
    const QStringList words = text.split(QLatin1Char(' '));
    if (words.size() < 2)
        return QString();

    // Loading once is no change a caller could see.
    const_cast<WordListAbbreviator *>(this)->load();

    QString result;
    bool abbreviated = false;
    for (const QString &word : words) {
        if (wordListDroppedWords().contains(word.toLower()))
            continue;
        if (word.startsWith(QLatin1Char('(')) && word.endsWith(QLatin1Char(')')))
            continue;
        if (!result.isEmpty())
            result += QLatin1Char(' ');
        const QString wordAbbreviation = abbreviationFromWord(word);
        if (!wordAbbreviation.isEmpty()) {
            result += wordAbbreviation;
            abbreviated = true;
        } else {
            result += word;
        }
    }
    return abbreviated ? result : QString();
}

QString WordListAbbreviator::abbreviationFromWord(const QString &word) const
{
    const QString w = word.toLower();
    auto whole = m_words.constFind(w);
    if (whole != m_words.constEnd())
        return normalizeWordForOutput(whole.value(), word);

    for (int length = w.size(); length >= 1; --length) {
        auto beginning = m_beginnings.constFind(w.left(length));
        if (beginning != m_beginnings.constEnd())
            return normalizeWordForOutput(beginning.value(), word);
    }

    for (int start = 0; start < w.size(); ++start) {
        auto ending = m_endings.constFind(w.mid(start));
        if (ending != m_endings.constEnd())
            return normalizeWordForOutput(w.left(start) + ending.value(), word);
    }

    return word.size() <= wordListLongestKeptWord ? word : QString();
}

void WordListAbbreviator::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    // Each read starts afresh: the resource folder's list, read last, wins.
    for (const QString &folder : AbbreviationsStore::publicationAbbreviationsDirectories())
        readFile(QStringLiteral("%1/%2").arg(
                folder, ShippedResources::fileName(ShippedResources::JournalWordAbbreviations)));
}

bool WordListAbbreviator::readFile(const QString &path)
{
    m_words.clear();
    m_beginnings.clear();
    m_endings.clear();

    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        LOG << "WordListAbbreviator could not open:" << path;
        return false;
    }

    bool complete = true;
    CsvReader reader(FileSystemUtils::fastReadUtf8Text(&file));
    reader.setFieldSeparator(QLatin1Char('\t'));
    while (reader.readLine()) {
        if (reader.fieldCount() != 2) {
            LOG << "loading LTWA, line skipped: " << reader.lineNumber();
            complete = false;
            continue;
        }
        const QString &form = reader.fieldAt(0);
        const QString &abbreviation = reader.fieldAt(1);
        if (form.endsWith(QLatin1Char('-')))
            m_beginnings.insert(form.chopped(1), abbreviation);
        else if (form.startsWith(QLatin1Char('-')))
            m_endings.insert(form.mid(1), abbreviation.mid(1));
        else
            m_words.insert(form, abbreviation);
    }
    return complete;
}

QString WordListAbbreviator::normalizeWordForOutput(const QString &abbreviation,
                                                    const QString &word)
{
    QString result = abbreviation;
    if (!result.endsWith(QLatin1Char('.')) && result.compare(word, Qt::CaseInsensitive) != 0)
        result += QLatin1Char('.');
    if (!result.isEmpty())
        result[0] = result.at(0).toUpper();
    return result;
}

#include "moc_WordListAbbreviator.cpp"
