#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

#include "shared/utils/Option.h"

class EventLog;
class PublicationList;
class WordListAbbreviator;

// The journal abbreviation lists: tab-separated files of publication names
// and abbreviations, the user's own in the data folder and read-only ones
// delivered with the program. A user list hides a delivered list of the same
// name; delivered lists fall back to the word-list abbreviator.
class AbbreviationsStore : public QObject
{
    Q_OBJECT

public:
    struct PublicationAndAbbreviation
    {
        QString publication;
        QString abbreviation;
    };

    struct AbbreviationMap
    {
        QHash<QString, QString> abbreviations; // normalised key to abbreviation
        QHash<QString, QString> userEdits; // publication as typed to abbreviation
    };

    struct List
    {
        QString name;
        QString path;
        Option<AbbreviationMap> abbreviations; // unset until loaded
    };

    enum Filter { All = 0, OnlyUnabbreviated = 1, OnlyUsedInLibrary = 2 };

    explicit AbbreviationsStore(EventLog *log, QObject *parent = nullptr);
    ~AbbreviationsStore() override;

    QString abbreviation(const QString &publication, const QString &listName) const;
    QString abbreviation(const QString &publication) const;
    QString abbreviationOrPublication(const QString &publication) const;
    QHash<QString, QString> publicationAbbreviations(const QStringList &publications) const;
    QString rawAbbreviation(const QString &publication, const QString &listName) const;
    QString wordListAbbreviationIfBundledList(const QString &publication, const QString &listName);

    void loadAllLists();
    void saveAllLists();
    bool createNewList(const QString &name);
    bool deleteList(const QString &name);
    void setUserEdit(const QString &publication, const QString &abbreviation,
                     const QString &listName);

    QStringList listNames() const;
    bool bundledListExists(const QString &name) const;
    int publicationCount() const;
    QString publicationFromPosition(int row) const;
    void setFilter(Filter filter) { m_filter = filter; }
    void setIncludePeriods(bool includePeriods);
    void setCurrentList(const QString &name);
    QString currentList() const { return m_currentList; }
    void setPublicationList(PublicationList *publications);

    // User folder first, then the delivered lists.
    static QStringList publicationAbbreviationsDirectories();
    static QString userListsDirectory();
    static QString bundledListsDirectory();
    // Tests point this at a fixture folder; empty restores the resource folder.
    static void setBundledListsDirectory(const QString &path);
    // The name is sanitised so the file stays in the user folder; empty when
    // nothing usable remains.
    static QString userListPath(const QString &name);
    static bool isBundledFile(const QString &path);
    static bool isBundledList(const List *list);
    static QString quickNormalizePublicationName(const QString &name);
    static QString normalizePublicationName(const QString &name);
    static void sortCaseInsensitive(QStringList &list);

signals:
    void abbreviationsChanged();

private:
    const QVector<List *> &lists() const;
    void resetLists() const;
    void loadList(List *list) const;
    // The first user list of that name, else the last delivered one.
    List *list(const QString &name) const;
    bool saveList(List *list);
    static QVector<PublicationAndAbbreviation> readFile(const QString &path);
    static bool writeFile(const QString &path, QVector<PublicationAndAbbreviation> rows);
    void recordOptionsOnce() const;

    mutable QStringList m_allPublications;
    mutable Option<QVector<List *>> m_lists;
    QSet<QString> m_libraryPublications;
    QStringList m_unabbreviatedPublications;
    QStringList m_publicationsUsedInLibrary;
    bool m_includePeriods;
    QString m_currentList;
    Filter m_filter = All;
    WordListAbbreviator *m_wordListAbbreviator;
    EventLog *m_eventLog;
    mutable bool m_optionsRecorded = false;
};
