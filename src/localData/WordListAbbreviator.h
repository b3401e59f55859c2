#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// Abbreviates a journal title word by word from the title-word list
// "ltwa.csv": whole words, word beginnings ("stem-") and word endings
// ("-ending"). Function words and parenthesised words are dropped.
class WordListAbbreviator : public QObject
{
    Q_OBJECT

public:
    explicit WordListAbbreviator(QObject *parent = nullptr);

    // Null when the title cannot be abbreviated (one word, nothing known).
    QString abbreviation(const QString &title) const;
    // The abbreviation, the word itself when short, else null.
    QString abbreviationFromWord(const QString &word) const;
    void load();
    // False when the file cannot be opened or a record was skipped; a
    // missing file is no failure.
    bool readFile(const QString &path);

    static QString normalizeWordForOutput(const QString &abbreviation, const QString &word);

private:
    QHash<QString, QString> m_words;
    QHash<QString, QString> m_beginnings;
    QHash<QString, QString> m_endings;
    bool m_loaded = false;
};
