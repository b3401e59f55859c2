#pragma once

#include <QFlags>
#include <QHash>
#include <QPair>
#include <QString>

// Turns LaTeX commands in BibTeX values into Unicode text and Unicode
// characters back into commands, from its own lookup tables.
class LatexCommandParser
{
public:
    enum ParserState {
        TextMode = 0x1,
        MathMode = 0x2,
    };
    Q_DECLARE_FLAGS(ParserStates, ParserState)

    enum EscapeSpecialChars {
        // The special characters follow the open library's setting.
        EscapeFromSettings = 0,
        AlwaysEscape = 1,
        NeverEscape = 2,
    };

    // One row of a static table, ended by a row whose latex is null.
    struct Mapping
    {
        const char *latex; // the command text without its backslash
        const uint *unicode; // zero-terminated UCS-4
    };

    struct Command
    {
        ParserStates states;
        bool hasArguments = false;
    };

    // The standard tables; addStandardMappings() loads them.
    static const Mapping standardCommands[];
    static const Mapping mathCommands[];
    static const Mapping specialCharacters[];
    static const Mapping specialCharacters_MathMode[];

    LatexCommandParser();

    void addStandardMappings(EscapeSpecialChars mode);
    // The open library's "escape special characters" setting: false without
    // a library, on when the library never stored it.
    static bool libraryEscapesSpecialChars();
    void addMappings(const Mapping *mappings, ParserStates states);
    void addMapping(const QString &latex, const QString &unicode, ParserStates states);

    QString decode(const QString &text) const;
    QString encode(const QString &text) const;

    QString decodeCommand(const QString &command, bool *known) const;
    // Reads the command whose backslash is at *position and moves past it.
    void readCommand(const QString &text, int *position, QString *command, bool *eatSpace) const;
    // Replaces the command at *position in place; *position ends after the
    // replacement, or after the command when it is unknown.
    void readAndExpandCommand(QString *text, int *position) const;
    // The position and length (1) of the next character with a command, or
    // (-1, 0) when there is none.
    QPair<int, int> findExpansion(const QString &text, int position) const;
    int readArguments(const QString &text, int position, QChar open, QChar close,
                      bool *closed) const;
    QString commandName(const QString &command) const;
    bool shouldEncodeCharacter(const QString &text) const;

    static bool isAsciiLetter(QChar c);
    static bool isSpecialChar(QChar c);

private:
    // -1 without an open library, else 1 when the setting is on.
    static int libraryEscapeSetting();
    void readCommandAt(const QString &text, int *position, QString *command, bool *eatSpace,
                       int depth) const;
    // Appends the expansion of the command at *position (in text) to out.
    void expandCommandInto(const QString &text, int *position, QString *out) const;

    QHash<QString, QString> m_decodeMap;
    QHash<QString, QString> m_encodeMap;
    QHash<QString, Command> m_commands;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LatexCommandParser::ParserStates)
