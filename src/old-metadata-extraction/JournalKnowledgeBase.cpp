#include "JournalKnowledgeBase.h"

#include <QFile>
#include <QFileInfo>
#include <QRegExp>
#include <QSet>

#include "libCorvanta/FileSystemUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"
#include "shared/text/CsvReader.h"

const QString JournalKnowledgeBase::AbstractNamesQuery
        = QStringLiteral("select Name from abstract_names");
const QString JournalKnowledgeBase::AuthorSkipWordsQuery
        = QStringLiteral("select SkipWord from author_skip_words");
const QString JournalKnowledgeBase::CountriesQuery = QStringLiteral("select Name from countries");
const QString JournalKnowledgeBase::InstituteNamesQuery
        = QStringLiteral("select Name from institution_names");
const QString JournalKnowledgeBase::IssueNamesQuery
        = QStringLiteral("select Name from issue_names");
const QString JournalKnowledgeBase::KeywordNamesQuery
        = QStringLiteral("select Name from keyword_names");
const QString JournalKnowledgeBase::PageNamesQuery = QStringLiteral("select Name from pages_names");
const QString JournalKnowledgeBase::ReferencesNamesQuery
        = QStringLiteral("select Name from references_names");
const QString JournalKnowledgeBase::VolumeNamesQuery
        = QStringLiteral("select Name from volume_names");
const QString JournalKnowledgeBase::JournalDatabaseName = QStringLiteral("journals");
const QString JournalKnowledgeBase::AuthorNameDatabaseName = QStringLiteral("authors");
const QString JournalKnowledgeBase::CityDatabaseName = QStringLiteral("cities");
const QString JournalKnowledgeBase::ConnectionName
        = QStringLiteral("JournalKnowledgeBaseConnection");
const QString JournalKnowledgeBase::AuthorNameConnectionName
        = QStringLiteral("AuthorNameKnowledgeBaseConnection");

class JournalKnowledgeBase::JournalKnowledgeBaseImpl
{
public:
    SqliteDatabase::Pointer m_journalsDatabase = SqliteDatabase::create();
    SqliteDatabase::Pointer m_authorNamesDatabase = SqliteDatabase::create();
    QSet<QString> m_supportedFields {
            QStringLiteral("JournalName"),   QStringLiteral("Discipline"),
            QStringLiteral("Subdiscipline"), QStringLiteral("ImpactFactor"),
            QStringLiteral("City"),          QStringLiteral("author")};
    QString m_journalsFilePath;
};

JournalKnowledgeBase::JournalKnowledgeBase()
    : m_impl(new JournalKnowledgeBaseImpl)
{ }

JournalKnowledgeBase::~JournalKnowledgeBase() = default;

bool JournalKnowledgeBase::init(const QString &databasePath, const QString &journalsFilePath)
{
    m_impl->m_journalsFilePath = journalsFilePath;
    if (!QFileInfo::exists(databasePath)) {
        LOG << "ERROR: Cannot locate journals database.";
        return false;
    }
    if (!m_impl->m_journalsDatabase->open(databasePath, SqliteDatabase::ReadOnly, nullptr)) {
        LOG << "Cannot open journals database.";
        return false;
    }
    // The "authors" and "cities" tables ship in the journals file, so the
    // author-name connection is a second read-only view of it.
    if (!m_impl->m_authorNamesDatabase->open(databasePath, SqliteDatabase::ReadOnly, nullptr))
        LOG << "Cannot open author names database.";

    return LoadAbstractNames() && LoadAuthorSkipWords() && LoadCountriesNames()
            && LoadInstitutesNames() && LoadIssueNames() && LoadKeywordNames() && LoadPageNames()
            && LoadReferencesNames() && LoadVolumeNames();
}

bool JournalKnowledgeBase::LoadAbstractNames()
{
    return LoadFlatTable(AbstractNamesQuery, QStringLiteral("Name"), m_abstractNames);
}

bool JournalKnowledgeBase::LoadAuthorSkipWords()
{
    return LoadFlatTable(AuthorSkipWordsQuery, QStringLiteral("SkipWord"), m_authorSkipWords);
}

bool JournalKnowledgeBase::LoadCountriesNames()
{
    return LoadFlatTable(CountriesQuery, QStringLiteral("Name"), m_countriesNames);
}

bool JournalKnowledgeBase::LoadInstitutesNames()
{
    return LoadFlatTable(InstituteNamesQuery, QStringLiteral("Name"), m_institutesNames);
}

bool JournalKnowledgeBase::LoadIssueNames()
{
    return LoadFlatTable(IssueNamesQuery, QStringLiteral("Name"), m_issueNames);
}

bool JournalKnowledgeBase::LoadKeywordNames()
{
    return LoadFlatTable(KeywordNamesQuery, QStringLiteral("Name"), m_keywordNames);
}

bool JournalKnowledgeBase::LoadPageNames()
{
    return LoadFlatTable(PageNamesQuery, QStringLiteral("Name"), m_pageNames);
}

bool JournalKnowledgeBase::LoadReferencesNames()
{
    return LoadFlatTable(ReferencesNamesQuery, QStringLiteral("Name"), m_referencesNames);
}

bool JournalKnowledgeBase::LoadVolumeNames()
{
    return LoadFlatTable(VolumeNamesQuery, QStringLiteral("Name"), m_volumeNames);
}

bool JournalKnowledgeBase::LoadFlatTable(QString statement, QString column, QVector<QString> &list)
{
    SqliteQuery query(m_impl->m_journalsDatabase);
    if (!query.prepare(statement) || !query.exec())
        return false;
    const int index = SqliteUtils::columnIndex(&query, column);
    while (query.next())
        list.append(query.value(index).toString());
    return true;
}

bool JournalKnowledgeBase::LoadJournalsInfo()
{
    m_journalsInfo.reset(new QVector<JournalInfo>);
    m_abbreviationsByLoweredName.clear();
    QFile file(m_impl->m_journalsFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG << "Failed to load journals file" << m_impl->m_journalsFilePath;
        return false;
    }
    CsvReader reader(FileSystemUtils::fastReadUtf8Text(&file));
    while (reader.readLine()) {
        const auto column = [&reader](int index) {
            return index < reader.fieldCount() ? reader.fieldAt(index) : QString();
        };
        JournalInfo info;
        info.SetName(column(1));
        info.SetDiscipline(column(2));
        info.SetSubDiscipline(column(3));
        info.SetImpactFactor(column(4).toDouble());
        if (!column(5).isEmpty())
            info.SetAbbreviations({column(5)});
        if (EmptyJournalInfo(info))
            continue;
        m_journalsInfo->append(info);
        QVector<QString> &abbreviations = m_abbreviationsByLoweredName[info.GetLoweredName()];
        abbreviations += info.GetAbbreviations();
    }
    return true;
}

QString JournalKnowledgeBase::BuildStatement(const Request &request, const Condition &condition)
{
    QString statement = QStringLiteral("SELECT ");
    if (condition.m_distinct)
        statement += QStringLiteral("DISTINCT ");
    statement += request.m_field + QStringLiteral(" FROM ");
    if (request.m_field == QLatin1String("City"))
        statement += CityDatabaseName;
    else if (request.m_field == QLatin1String("author"))
        statement += AuthorNameDatabaseName;
    else
        statement += JournalDatabaseName;

    if (condition.m_operator != Condition::NoCondition) {
        // The column becomes part of the statement, so it must be a name.
        const QRegExp columnName(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
        if (!columnName.exactMatch(condition.m_column))
            return QString();
        QString op;
        switch (condition.m_operator) {
        case Condition::Equal:
            op = QStringLiteral("=");
            break;
        case Condition::NotEqual:
            op = QStringLiteral("<>");
            break;
        case Condition::Like:
            op = QStringLiteral("LIKE");
            break;
        default:
            return QString();
        }
        statement += QStringLiteral(" WHERE ") + condition.m_column + QLatin1Char(' ') + op
                + QStringLiteral(" :") + condition.m_column;
    }
    if (condition.m_limit != -1)
        statement += QStringLiteral(" LIMIT ") + QString::number(condition.m_limit);
    return statement;
}

OldClient::IKnowledgeBase::Response JournalKnowledgeBase::GetKnowledge(const Request &request,
                                                                       const Condition &condition)
{
    Response response;
    if (!m_impl->m_supportedFields.contains(request.m_field)) {
        response.m_status = Response::UnsupportedField;
        return response;
    }
    if (!m_impl->m_journalsDatabase->isOpen() || !m_impl->m_authorNamesDatabase->isOpen()) {
        response.m_status = Response::QueryFailed;
        return response;
    }

    // The field and column name the table's own columns (the supported set
    // above); the compared value is always bound, never part of the text.
    const QString statement = BuildStatement(request, condition);
    SqliteQuery query(request.m_field == QLatin1String("author") ? m_impl->m_authorNamesDatabase
                                                                 : m_impl->m_journalsDatabase);
    if (statement.isEmpty() || !query.prepare(statement)) {
        response.m_status = Response::QueryFailed;
        return response;
    }
    if (condition.m_operator == Condition::NoCondition) {
        const auto cached = m_queryCache.constFind(statement);
        if (cached != m_queryCache.constEnd()) {
            response.m_results = cached.value();
            return response;
        }
    } else {
        query.bindValue(QLatin1Char(':') + condition.m_column, condition.m_value);
    }
    if (!query.exec()) {
        response.m_status = Response::QueryFailed;
        return response;
    }
    while (query.next())
        response.m_results.append(query.value(0).toString());
    if (query.boundVariableCount() == 0)
        m_queryCache.insert(statement, response.m_results);
    return response;
}

QStringList JournalKnowledgeBase::GetSupportedFields() const
{
    return m_impl->m_supportedFields.values();
}

bool JournalKnowledgeBase::Initialize(const QString &path)
{
    Q_UNUSED(path)
    return false;
}
