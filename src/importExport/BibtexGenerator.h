#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QVector>
#include <QStringList>
#include <QTextStream>

#include "importExport/BibtexParser.h"
#include "importExport/LatexCommandParser.h"

class QIODevice;

// Writes BibTeX entries as UTF-8 text to a device that is open for writing:
// the entry layout, the field order, LaTeX escapes, the braces that keep a
// title's capitals, page dashes, month names and name lists.
class BibtexGenerator
{
public:
    // The device is not owned; text reaches it at the latest when the
    // generator is destroyed.
    explicit BibtexGenerator(QIODevice *device);
    ~BibtexGenerator();

    // For text outside entries, such as a header, before the first entry.
    QTextStream &outputStream() { return m_stream; }
    // Fields in code-unit order of their names; empty values are left out.
    void writeEntry(const BibtexParser::Entry &entry);
    // name = {value}, with no separator around it.
    void writeField(const QString &name, const QString &value);

    // The text in braces when it holds an upper-case letter.
    QString addBracesToPreserveCapitalization(const QString &text) const;
    // En and em dashes as "--" and "---", a single hyphen between two pages
    // as "--"; hyphens inside page ids stay.
    QString formatPageRange(const QString &pages) const;
    // LaTeX for a value's text, which the reader turns back into the same
    // text: special characters escaped, accents and symbols as commands,
    // maths and commands the reader kept as they were.
    QString encodeText(const QString &text) const;
    // The text as the reader gives it back from a value written as is.
    QString readBack(const QString &written) const;
    // "jan" to "dec"; "unknown" outside 1 to 12.
    static QString monthVariableName(int month);
    // "Family, Given and Family, Given", each part LaTeX-encoded, in the
    // forms every BibTeX reader takes; a person with parts of its own in
    // spelled (NameSpellings::partsOfList) in the form closest to them.
    // Where the import would not read every person and part back from
    // that, keyed is set to the list with those people in biblatex's keyed
    // form, else cleared.
    QString formatNames(const QList<QStringList> &people, const QVector<QVariantMap> &spelled = {},
                        QString *keyed = nullptr) const;

private:
    Q_DISABLE_COPY(BibtexGenerator)

    // encodeText; with typography, dashes and no-break spaces as TeX writes
    // them and hyphens kept apart (not for pages, whose dashes are theirs).
    QString encodeValue(const QString &text, bool typography) const;
    // Maths kept as written; only its math-only symbols become commands.
    QString encodeMath(const QString &math) const;

    QTextStream m_stream;
    LatexCommandParser m_latexParser;
    bool m_escapeSpecialChars = false;
};
