#include "importExport/BibtexGenerator.h"

#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>

#include "data/BibtexCitationKeys.h"
#include "shared/text/ExportUtilities.h"
#include "shared/text/NameParser.h"

BibtexGenerator::BibtexGenerator(QIODevice *device)
    : m_stream(device)
{
    m_stream.setCodec("UTF-8");
    m_stream.setGenerateByteOrderMark(false);
    m_latexParser.addStandardMappings(LatexCommandParser::EscapeFromSettings);
}

BibtexGenerator::~BibtexGenerator()
{
    m_stream.flush();
}

void BibtexGenerator::writeEntry(const BibtexParser::Entry &entry)
{
    m_stream << '@' << entry.type << '{' << entry.key;
    QStringList names = entry.fields.uniqueKeys();
    // Plain code-unit order: capitalised names before small ones.
    std::sort(names.begin(), names.end());
    for (const QString &name : qAsConst(names)) {
        const QString value = entry.fields.value(name);
        if (name.isEmpty() || value.isEmpty())
            continue;
        m_stream << ",\n";
        writeField(name, value);
    }
    m_stream << "\n}\n";
}

void BibtexGenerator::writeField(const QString &name, const QString &value)
{
    QString text;
    if (BibtexParser::isNameField(name)) {
        // People come from formatNames() with each part already encoded.
        text = value;
    } else if (name == QLatin1String("url")) {
        // A tilde in a web address stays as it is in either escape mode:
        // other readers take the address literally.
        QStringList pieces = value.split(QLatin1Char('~'));
        for (QString &piece : pieces)
            piece = m_latexParser.encode(piece);
        text = pieces.join(QLatin1Char('~'));
    } else {
        text = m_latexParser.encode(value);
    }
    const QString writtenName = BibtexCitationKeys::sanitiseKeyName(name);
    if (name == QLatin1String("title"))
        text = addBracesToPreserveCapitalization(text);

    if (name == QLatin1String("month")) {
        m_stream << writtenName << " = {" << text << '}';
        return;
    }
    if (name == QLatin1String("doi")) {
        // A DOI may hold "_" and other characters the encoder would escape;
        // it is balanced all the same, as one stray brace would make readers
        // take the rest of the file into this value.
        m_stream << writtenName << " = {" << ExportUtilities::balanceBibtexBraces(value) << '}';
        return;
    }
    text = ExportUtilities::balanceBibtexBraces(text);
    m_stream << writtenName << " = {" << text << '}';
}

QString BibtexGenerator::addBracesToPreserveCapitalization(const QString &text) const
{
    const bool hasCapital = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c.unicode() > 0x7f && c.category() == QChar::Letter_Uppercase);
    });
    return hasCapital ? QLatin1Char('{') + text + QLatin1Char('}') : text;
}

QString BibtexGenerator::formatPageRange(const QString &pages) const
{
    // A range stored as 7--9 stays 7--9 rather than doubling to 7----9.
    static const QRegularExpression hyphens(QStringLiteral("-+"));
    return ExportUtilities::cleanPageRange(pages).replace(hyphens, QStringLiteral("--"));
}

QString BibtexGenerator::monthVariableName(int month)
{
    static const char *const names[]
            = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    if (month < 1 || month > 12)
        return QStringLiteral("unknown");
    return QLatin1String(names[month - 1]);
}

QString BibtexGenerator::formatNames(const QList<QStringList> &people) const
{
    QString result;
    for (int i = 0; i < people.size(); ++i) {
        QStringList parts;
        parts.reserve(people.at(i).size());
        for (const QString &part : people.at(i))
            parts.append(m_latexParser.encode(part));
        if (i > 0)
            result += QLatin1String(" and ");
        result += NameParser::formatName(parts, NameParser::BibtexOutput);
    }
    return result;
}
