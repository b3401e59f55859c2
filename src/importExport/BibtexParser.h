#pragma once

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QMultiHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVector>

#include "importExport/LatexCommandParser.h"

class QIODevice;
class QTextCodec;

// Reads BibTeX text from a device one record entry at a time, with @string
// macros, "#" concatenations and LaTeX commands resolved. Bad input is
// logged and skipped, never fatal.
class BibtexParser
{
public:
    enum TokenType {
        NoToken = 0,
        AtString = 1,
        AtPreamble = 2,
        AtComment = 3,
        AtEntry = 4,
        Quote = 5,
        Concatenation = 6,
        OpenBrace = 7,
        CloseBrace = 8,
        Comma = 9,
        Number = 10,
        Equals = 12,
        Unknown = 13,
        Name = 14,
        EndOfFile = 15,
    };

    struct Token
    {
        TokenType type = NoToken;
        QChar character;
    };

    // One record: lower-case type, the key as written and the fields by
    // lower-case name (repeatable names hold several values).
    struct Entry
    {
        QString type;
        QString key;
        QMultiHash<QString, QString> fields;

        QStringList splitNames(const QString &fieldName) const;
        QStringList authors() const;
        QStringList editors() const;
        QStringList translators() const;
        // The year field, or biblatex's date when the year gives none.
        int year() const;
        int month() const;
        // Only from a full date.
        int day() const;
        // Year, month and day; zero for what the entry does not give.
        QVector<int> date() const;
        // A biblatex date's text when the library's year, month and day do
        // not hold all of it (a range, an uncertain or unspecified date).
        QString dateTextNotHeld() const;
        QString pages() const;
        QString note() const;
        QDateTime dateTime() const;
        // Adds the fields of a cross-referenced entry that this one lacks.
        void importFields(const Entry &other);
    };

    // The device must be open for reading and seekable.
    explicit BibtexParser(QIODevice *device);

    bool hasNext() const;
    Entry next();
    qint64 position() const;
    // What could not be read as written, each with its line number, in
    // the order found.
    QStringList warnings() const { return m_warnings; }
    // The warnings of entries read in part: one cut off, one whose rest
    // was skipped, one without its closing brace.
    QStringList damagedEntries() const { return m_damagedEntries; }

    // The most bytes one value, key or name may hold: far beyond any real
    // file's longest field.
    static const int maxHeldBytes = 16 * 1024 * 1024;
    // Whether a value grew past maxHeldBytes; reading then stops at once,
    // and the entries read are no whole file.
    bool overflowed() const { return m_overflowLine > 0; }
    // The line of that value, for the import's error.
    QString overflowText() const;

    static QString simplifiedPreservingNewLines(const QString &text);
    static bool preserveNewLinesInField(const QString &name);
    static bool isNameField(const QString &name);
    // The export's field beside a name field ("author") that holds its
    // people with every part, in biblatex's keyed form where BibTeX's own
    // cannot say them; BibTeX readers pass over it.
    static QString namePartsField(const QString &nameField);
    // Fields whose text is no LaTeX: links, identifiers, dates.
    static bool isVerbatimField(const QString &name);
    // Verbatim fields in which other writers escape LaTeX's special
    // characters ("\_" in a link) all the same.
    static bool isLinkField(const QString &name);

private:
    Token readToken();
    Token nextToken();
    Token peekToken();
    Token eatToken(TokenType expected);

    void skipWhitespace();
    // Passes the text before the next "@" without holding it.
    void skipToEntry();
    // Whether the bytes may take one more; stops the reading when not.
    // Asked for every byte read: the common answer is inline.
    bool mayHold(int size) { return size < maxHeldBytes || holdsTooMuch(); }
    // Stops the reading at the first value too long; false.
    bool holdsTooMuch();
    QString readUntil(const QString &terminators, bool consumeTerminator,
                      bool skipLeadingWhitespace);
    // Appends the bytes read to *bytes; readUntil() decodes them.
    void readBytesUntil(const QString &terminators, bool consumeTerminator,
                        bool skipLeadingWhitespace, QVarLengthArray<char, 256> *bytes);
    QString readName();
    QString readUntilNested(QChar open, QChar close);
    QString readComment();
    QString varLengthArrayToString(const QVarLengthArray<char, 256> &bytes) const;

    void addPredefinedStrings();
    void parseStringEntry();
    void parsePreambleEntry();
    Entry parseRecordEntry();
    // Reads the name first unless it was read already.
    QPair<QString, QString> parseField(const QString &readName = QString(), bool macro = false);
    // The LaTeX commands of a value as Unicode text, inline maths aside.
    QString decodeCommands(const QString &value) const;
    // Whether an "=" comes next, without moving.
    bool equalsFollows();
    // Whether a brace or parenthesis opens an entry next, without moving.
    bool entryBodyFollows();
    void warn(const QString &message, bool damagedEntry = false);
    int currentLine();
    QString parseValue();
    QString parseSingleValue();

    // The device's bytes, read from memory: through the device, a call per
    // byte was a sixth of an import.
    class Input
    {
    public:
        void setBytes(const QByteArray &bytes)
        {
            m_bytes = bytes;
            m_pos = 0;
        }
        bool getChar(char *c)
        {
            if (m_pos >= m_bytes.size())
                return false;
            *c = m_bytes.at(int(m_pos++));
            return true;
        }
        void ungetChar(char)
        {
            if (m_pos > 0)
                --m_pos;
        }
        bool atEnd() const { return m_pos >= m_bytes.size(); }
        qint64 pos() const { return m_pos; }
        qint64 size() const { return m_bytes.size(); }
        bool seek(qint64 position)
        {
            if (position < 0 || position > m_bytes.size())
                return false;
            m_pos = position;
            return true;
        }
        QByteArray peek(qint64 length) const { return m_bytes.mid(int(m_pos), int(length)); }
        QByteArray read(qint64 length)
        {
            const QByteArray bytes = peek(length);
            m_pos += bytes.size();
            return bytes;
        }
        qint64 skip(qint64 length)
        {
            const qint64 skipped = qMin(length, m_bytes.size() - m_pos);
            m_pos += skipped;
            return skipped;
        }

    private:
        QByteArray m_bytes;
        qint64 m_pos = 0;
    };

    Input m_input;
    Token m_token;
    QString m_text;
    Entry m_entry;
    // Whether m_entry was read and not handed out yet.
    bool m_hasEntry = false;
    // The token read last began the next entry, which is still to read.
    bool m_entryBegun = false;
    QTextCodec *m_codec = nullptr;
    QHash<QString, QString> m_strings;
    LatexCommandParser m_latexParser;
    QStringList m_warnings;
    QStringList m_damagedEntries;
    // Lines counted up to m_countedPosition, so warnings count only anew.
    qint64 m_countedPosition = 0;
    int m_overflowLine = 0;
    int m_countedLines = 1;

    static QStringList m_keepMultipleValuesFields;
};
