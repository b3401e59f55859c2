#include "AbbreviationsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/StringUtils.h"
#include "localData/AbbreviationsEventUtils.h"
#include "localData/PublicationList.h"
#include "localData/WordListAbbreviator.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/ShippedResources.h"
#include "shared/settings/Settings.h"
#include "shared/text/CsvReader.h"
#include "shared/utils/FileNameGenerator.h"

namespace {

QString &bundledAbbreviationListsOverride()
{
    static QString path;
    return path;
}

bool abbreviationRowLessThan(const AbbreviationsStore::PublicationAndAbbreviation &a,
                             const AbbreviationsStore::PublicationAndAbbreviation &b)
{
    if (a.publication != b.publication)
        return a.publication < b.publication;
    return a.abbreviation < b.abbreviation;
}

} // namespace

AbbreviationsStore::AbbreviationsStore(EventLog *log, QObject *parent)
    : QObject(parent)
    , m_includePeriods(
              Settings::global()->value(Settings::View_CitationStyleIncludePeriods).toBool())
    , m_currentList(
              Settings::global()->value(Settings::View_PublicationAbbreviationsList).toString())
    , m_wordListAbbreviator(new WordListAbbreviator)
    , m_eventLog(log)
{ }

AbbreviationsStore::~AbbreviationsStore()
{
    resetLists();
    delete m_wordListAbbreviator;
}

QString AbbreviationsStore::abbreviation(const QString &publication, const QString &listName) const
{
    QString result = rawAbbreviation(publication, listName);
    if (!m_includePeriods)
        result.remove(QLatin1Char('.'));
    return result;
}

QString AbbreviationsStore::abbreviation(const QString &publication) const
{
    return abbreviation(publication, m_currentList);
}

QString AbbreviationsStore::abbreviationOrPublication(const QString &publication) const
{
    const QString result = abbreviation(publication);
    return result.isEmpty() ? publication : result;
}

QHash<QString, QString>
AbbreviationsStore::publicationAbbreviations(const QStringList &publications) const
{
    QHash<QString, QString> result;
    for (const QString &publication : publications)
        result.insert(publication, abbreviationOrPublication(publication));
    return result;
}

QString AbbreviationsStore::rawAbbreviation(const QString &publication,
                                            const QString &listName) const
{
    recordOptionsOnce();
    if (listName.isEmpty())
        return publication;

    const QString key = normalizePublicationName(publication);
    for (List *candidate : lists()) {
        if (candidate->name != listName)
            continue;
        loadList(candidate);
        QString result = candidate->abbreviations.value().abbreviations.value(key);
        if (result.isEmpty() && isBundledList(candidate))
            return m_wordListAbbreviator->abbreviation(publication);
        return result;
    }
    return QString();
}

QString AbbreviationsStore::wordListAbbreviationIfBundledList(const QString &publication,
                                                              const QString &listName)
{
    return bundledListExists(listName) ? m_wordListAbbreviator->abbreviation(publication)
                                       : QString();
}

void AbbreviationsStore::loadAllLists()
{
    resetLists();
    m_allPublications.clear();
    m_unabbreviatedPublications.clear();
    m_publicationsUsedInLibrary.clear();

    for (List *each : lists())
        loadList(each);

    for (const QString &publication : qAsConst(m_libraryPublications)) {
        const QString key = normalizePublicationName(publication);
        for (List *each : lists()) {
            if (each->abbreviations.value().abbreviations.contains(key))
                continue;
            const bool abbreviated = bundledListExists(each->name)
                    && !m_wordListAbbreviator->abbreviation(key).isEmpty();
            if (!abbreviated && !m_unabbreviatedPublications.contains(publication))
                m_unabbreviatedPublications.append(publication);
        }
        m_publicationsUsedInLibrary.append(publication);
    }

    sortCaseInsensitive(m_allPublications);
    sortCaseInsensitive(m_unabbreviatedPublications);
    sortCaseInsensitive(m_publicationsUsedInLibrary);
}

void AbbreviationsStore::saveAllLists()
{
    for (List *each : lists())
        saveList(each);
}

bool AbbreviationsStore::createNewList(const QString &name)
{
    const QString path = userListPath(name);
    if (path.isEmpty())
        return false;
    const bool written = writeFile(path, {});
    loadAllLists();
    return written;
}

bool AbbreviationsStore::deleteList(const QString &name)
{
    const QString path = userListPath(name);
    if (path.isEmpty() || !FileSystemUtils::removeFile(path).ok())
        return false;
    loadAllLists();
    return true;
}

void AbbreviationsStore::setUserEdit(const QString &publication, const QString &abbreviation,
                                     const QString &listName)
{
    List *target = list(listName);
    if (!target)
        return;
    if (isBundledList(target)) {
        // Delivered lists are read-only: the edit goes to a user list that
        // hides the delivered one from now on.
        createNewList(listName);
        target = list(listName);
        if (!target || isBundledList(target)) {
            LOG << "AbbreviationsStore could not create a user list for" << listName;
            return;
        }
    }
    loadList(target);
    AbbreviationMap map = target->abbreviations.value();
    map.abbreviations.insert(normalizePublicationName(publication), abbreviation);
    map.userEdits.insert(publication, abbreviation);
    target->abbreviations.init(map);
    emit abbreviationsChanged();
}

QStringList AbbreviationsStore::listNames() const
{
    QStringList names;
    for (const List *each : lists()) {
        if (!names.contains(each->name))
            names.append(each->name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool AbbreviationsStore::bundledListExists(const QString &name) const
{
    for (const List *each : lists()) {
        if (each->name == name && isBundledList(each))
            return true;
    }
    return false;
}

int AbbreviationsStore::publicationCount() const
{
    switch (m_filter) {
    case OnlyUnabbreviated:
        return m_unabbreviatedPublications.size();
    case OnlyUsedInLibrary:
        return m_publicationsUsedInLibrary.size();
    case All:
        break;
    }
    return m_allPublications.size();
}

QString AbbreviationsStore::publicationFromPosition(int row) const
{
    switch (m_filter) {
    case OnlyUnabbreviated:
        return m_unabbreviatedPublications.value(row);
    case OnlyUsedInLibrary:
        return m_publicationsUsedInLibrary.value(row);
    case All:
        break;
    }
    return m_allPublications.value(row);
}

void AbbreviationsStore::setIncludePeriods(bool includePeriods)
{
    m_includePeriods = includePeriods;
    emit abbreviationsChanged();
}

void AbbreviationsStore::setCurrentList(const QString &name)
{
    Settings::global()->setValue(Settings::View_PublicationAbbreviationsList, name);
    m_currentList = name;
    emit abbreviationsChanged();
}

void AbbreviationsStore::setPublicationList(PublicationList *publications)
{
    m_libraryPublications = publications->listAllPublications();
    loadAllLists();
}

QStringList AbbreviationsStore::publicationAbbreviationsDirectories()
{
    // A missing bundled folder comes back empty, which QDir would read as the
    // working directory.
    QStringList folders {userListsDirectory()};
    const QString bundled = bundledListsDirectory();
    if (!bundled.isEmpty())
        folders.append(bundled);
    return folders;
}

QString AbbreviationsStore::userListsDirectory()
{
    return QDir::cleanPath(Locations::dataLocation() + QLatin1String("/publicationAbbreviations"));
}

QString AbbreviationsStore::bundledListsDirectory()
{
    const QString &chosen = bundledAbbreviationListsOverride();
    return chosen.isEmpty() ? ShippedResources::find(ShippedResources::PublicationAbbreviations)
                            : chosen;
}

void AbbreviationsStore::setBundledListsDirectory(const QString &path)
{
    bundledAbbreviationListsOverride() = path;
}

QString AbbreviationsStore::userListPath(const QString &name)
{
    // No separators, and no leading dots: "../x" becomes "x", and the file
    // is never hidden.
    QString fileName = name;
    FileNameGenerator::sanitizeFileName(fileName);
    while (fileName.startsWith(QLatin1Char('.')))
        fileName.remove(0, 1);
    if (fileName.isEmpty())
        return QString();
    return userListsDirectory() + QLatin1Char('/') + fileName + QLatin1String(".txt");
}

bool AbbreviationsStore::isBundledFile(const QString &path)
{
    return !QFileInfo(path).absolutePath().startsWith(userListsDirectory());
}

bool AbbreviationsStore::isBundledList(const List *list)
{
    return isBundledFile(list->path);
}

QString AbbreviationsStore::quickNormalizePublicationName(const QString &name)
{
    QString key = name.toLower();
    if (key.startsWith(QLatin1String("the ")))
        key.remove(0, 4);
    return key;
}

QString AbbreviationsStore::normalizePublicationName(const QString &name)
{
    QString key = quickNormalizePublicationName(name);
    StringUtils::stripAccents(key);
    return key;
}

void AbbreviationsStore::sortCaseInsensitive(QStringList &list)
{
    StringUtils::sortCaseInsensitive(list);
}

const QVector<AbbreviationsStore::List *> &AbbreviationsStore::lists() const
{
    if (!m_lists) {
        QVector<List *> found;
        for (const QString &folder : publicationAbbreviationsDirectories()) {
            const QFileInfoList files = QDir(folder).entryInfoList(
                    {QStringLiteral("*.txt")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo &file : files)
                found.append(new List {file.fileName().section(QLatin1Char('.'), 0, 0),
                                       file.absoluteFilePath(),
                                       {}});
        }
        m_lists.init(found);
    }
    return m_lists.value();
}

void AbbreviationsStore::resetLists() const
{
    if (m_lists)
        qDeleteAll(m_lists.value());
    m_lists.clear();
}

void AbbreviationsStore::loadList(List *list) const
{
    if (list->abbreviations)
        return;
    const bool bundled = isBundledList(list);
    AbbreviationMap map;
    const QVector<PublicationAndAbbreviation> rows = readFile(list->path);
    for (const PublicationAndAbbreviation &row : rows) {
        const QString key = bundled ? quickNormalizePublicationName(row.publication)
                                    : normalizePublicationName(row.publication);
        const bool known = std::any_of(lists().cbegin(), lists().cend(), [&key](const List *other) {
            return other->abbreviations && other->abbreviations.value().abbreviations.contains(key);
        });
        if (!known)
            m_allPublications.append(row.publication);
        map.abbreviations.insert(key, row.abbreviation);
    }
    list->abbreviations.init(map);
}

AbbreviationsStore::List *AbbreviationsStore::list(const QString &name) const
{
    List *bundled = nullptr;
    for (List *each : lists()) {
        if (each->name != name)
            continue;
        if (!isBundledList(each))
            return each;
        bundled = each;
    }
    return bundled;
}

bool AbbreviationsStore::saveList(List *list)
{
    if (!list->abbreviations || list->abbreviations.value().userEdits.isEmpty()
        || isBundledList(list))
        return true;

    QHash<QString, QString> edits = list->abbreviations.value().userEdits;
    QVector<PublicationAndAbbreviation> rows = readFile(list->path);
    for (PublicationAndAbbreviation &row : rows) {
        auto edit = edits.find(row.publication);
        if (edit != edits.end()) {
            row.abbreviation = edit.value();
            edits.erase(edit);
        }
    }
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        rows.append({it.key(), it.value()});

    // Edits stay pending when the file cannot be written, so a later save
    // can still store them.
    if (!writeFile(list->path, rows))
        return false;
    AbbreviationMap map = list->abbreviations.value();
    map.userEdits.clear();
    list->abbreviations.init(map);
    return true;
}

QVector<AbbreviationsStore::PublicationAndAbbreviation>
AbbreviationsStore::readFile(const QString &path)
{
    QVector<PublicationAndAbbreviation> rows;
    QFile file(path);
    if (!file.exists())
        return rows;
    if (!file.open(QIODevice::ReadOnly)) {
        LOG << "AbbreviationsStore could not open:" << path;
        return rows;
    }
    CsvReader reader(FileSystemUtils::fastReadUtf8Text(&file));
    reader.setFieldSeparator(QLatin1Char('\t'));
    while (reader.readLine()) {
        if (reader.fieldCount() != 2) {
            LOG << "Loading publication abbreviations, line skipped:" << reader.lineNumber();
            continue;
        }
        rows.append({reader.fieldAt(0), reader.fieldAt(1)});
    }
    return rows;
}

bool AbbreviationsStore::writeFile(const QString &path, QVector<PublicationAndAbbreviation> rows)
{
    if (!FileSystemUtils::mkpath(QFileInfo(path).absolutePath()))
        return false;
    std::sort(rows.begin(), rows.end(), abbreviationRowLessThan);

    // Written whole or not at all, so a failed save keeps the old list.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        LOG << "AbbreviationsStore could not write:" << path;
        return false;
    }
    QTextStream stream(&file);
    // The lists are read as UTF-8 whatever the system's locale.
    stream.setCodec("UTF-8");
    stream << "# File generated by Corvanta Dorazer.\n";
    for (const PublicationAndAbbreviation &row : qAsConst(rows))
        stream << QStringLiteral("%1\t%2\n").arg(row.publication, row.abbreviation);
    stream.flush();
    if (stream.status() != QTextStream::Ok || !file.commit()) {
        LOG << "AbbreviationsStore could not write:" << path;
        return false;
    }
    return true;
}

void AbbreviationsStore::recordOptionsOnce() const
{
    if (m_optionsRecorded)
        return;
    m_optionsRecorded = true;
    if (m_eventLog)
        AbbreviationsEventUtils::registerOptions(m_eventLog, Settings::global());
}

#include "moc_AbbreviationsStore.cpp"
