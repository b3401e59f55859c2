#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads person names in the BibTeX form and the plain comma form, and writes
// them back in the forms the exports and lists use. A name is a list of given
// names or initials followed by one element holding the whole surname.
class NameParser
{
public:
    enum InputFormat { CommaSeparatedInput = 0, BibtexInput = 1 };
    enum InputProcessingFlag { NormalizeCase = 1 };
    Q_DECLARE_FLAGS(InputProcessingFlags, InputProcessingFlag)
    enum OutputFormat {
        BibtexOutput = 0,
        LastFirstOutput = 1,
        FirstLastOutput = 2,
        InitialsLastOutput = 3
    };

    struct BibtexName
    {
        QString first;
        QString last;
        QString von;
        QString jr;
    };

    // The words of a BibTeX name and the character that ended each.
    struct NameParts
    {
        QStringList parts;
        QVector<QChar> terminators;
    };

    static QStringList parseName(const QString &text, InputFormat format,
                                 InputProcessingFlags flags = InputProcessingFlags());
    static QList<QStringList> parseNameList(const QString &text, InputFormat format,
                                            QChar separator);

    static QString formatName(const QStringList &name, OutputFormat format);
    static void formatName(QString *out, const QStringList &name, OutputFormat format);
    // At most maximum names, then " et al." when some were left out.
    static void formatNameList(QString *out, const QList<QStringList> &names, OutputFormat format,
                               const QString &separator, int maximum);
    static QString formatBibtexName(const QStringList &name);
    // A generational suffix written after the surname, as in "William J.
    // Hansen Jr": part of the surname, never a surname of its own.
    static bool isSuffix(const QString &part);
    // The suffixes a surname ends in that BibTeX writes apart, after the
    // family name ("Smith, Jr., John"): isSuffix's, "Jnr." and "Snr.".
    static bool isGenerationSuffix(const QString &part);

    static BibtexName parseBibtexName(const QString &text);
    static QStringList bibtexNameToStringList(const BibtexName &name);
    static QStringList parseCommaSeparatedName(const QString &text);

    static QStringList normalizeCase(const QStringList &parts);
    // Runs of up to three capitals (with full stops) between from and to,
    // inclusive, become one element per letter, each with its full stop.
    static QStringList splitInitials(const QStringList &parts, int from, int to);
    static int countUpperCaseWords(const QString &text);

    static NameParts extractNameParts(const QString &text);
    static QString namePartsJoin(const QStringList &parts, int from, int to);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NameParser::InputProcessingFlags)
