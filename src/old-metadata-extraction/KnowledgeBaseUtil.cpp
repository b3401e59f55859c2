/*
 * Turns questions about journals and disciplines into single-field queries on the knowledge base.
 * The public methods choose a field and a condition, knowledgeCondition packs the condition, and
 * askKnowledgeBase runs the query. A null base and a failed query both end as an empty list, so
 * callers cannot tell a failure from a question without hits. Nothing is kept between calls, so
 * asking again queries the base again.
 */
#include "KnowledgeBaseUtil.h"

#include "old-metadata-extraction/IKnowledgeBase.h"

namespace {

using KnowledgeCondition = OldClient::IKnowledgeBase::Condition;

// The values of field in the rows meeting the condition; none when the
// query did not run.
QStringList askKnowledgeBase(OldClient::IKnowledgeBase *knowledgeBase, const QString &field,
                             const KnowledgeCondition &condition)
{
    if (!knowledgeBase)
        return {};
    OldClient::IKnowledgeBase::Request request;
    request.m_field = field;
    const OldClient::IKnowledgeBase::Response response
            = knowledgeBase->GetKnowledge(request, condition);
    if (response.m_status != OldClient::IKnowledgeBase::Response::Success)
        return {};
    return response.m_results.toList();
}

KnowledgeCondition knowledgeCondition(const QString &column, const QString &value, int op,
                                      bool distinct, int limit = -1)
{
    KnowledgeCondition condition;
    condition.m_column = column;
    condition.m_value = value;
    condition.m_operator = op;
    condition.m_distinct = distinct;
    condition.m_limit = limit;
    return condition;
}

// The first value of field for the journal, or an empty text.
QString firstJournalKnowledge(OldClient::IKnowledgeBase *knowledgeBase, const QString &field,
                              const QString &journalName)
{
    // value(0) gives an empty text when the list is empty, so no hit needs no separate check.
    return askKnowledgeBase(knowledgeBase, field,
                            knowledgeCondition(QStringLiteral("JournalName"), journalName,
                                               KnowledgeCondition::Equal, true))
            .value(0);
}

QStringList withoutEmptyKnowledge(QStringList values)
{
    // In Qt a null QString equals an empty one, so this removes both kinds.
    values.removeAll(QString());
    return values;
}

} // namespace

QString KnowledgeBaseUtil::GetDiscipline(OldClient::IKnowledgeBase *knowledgeBase,
                                         const QString &journalName)
{
    return firstJournalKnowledge(knowledgeBase, QStringLiteral("Discipline"), journalName);
}

QString KnowledgeBaseUtil::GetSubdiscipline(OldClient::IKnowledgeBase *knowledgeBase,
                                            const QString &journalName)
{
    return firstJournalKnowledge(knowledgeBase, QStringLiteral("Subdiscipline"), journalName);
}

QString KnowledgeBaseUtil::GetFullDiscipline(OldClient::IKnowledgeBase *knowledgeBase,
                                             const QString &journalName)
{
    const QString discipline = GetDiscipline(knowledgeBase, journalName);
    // Without this check a journal the base does not know would come out as a lone "/".
    if (discipline.isEmpty())
        return QString();
    // The slash is added even when there is no subdiscipline: "Physics" alone becomes "Physics/".
    // Metadata::GetDiscipline(int) skips empty parts, so level 0 of that text is still "Physics".
    return discipline + QLatin1Char('/') + GetSubdiscipline(knowledgeBase, journalName);
}

QStringList KnowledgeBaseUtil::GetDisciplines(OldClient::IKnowledgeBase *knowledgeBase)
{
    QStringList disciplines = withoutEmptyKnowledge(askKnowledgeBase(
            knowledgeBase, QStringLiteral("Discipline"),
            knowledgeCondition(QString(), QString(), KnowledgeCondition::NoCondition, true)));
    // Added after the query, so the list holds at least this entry even when the base is null or
    // the query fails.
    disciplines.append(QStringLiteral("Other"));
    return disciplines;
}

QStringList KnowledgeBaseUtil::GetJournals(OldClient::IKnowledgeBase *knowledgeBase,
                                           const QString &pattern)
{
    // The pattern goes into the condition as given; any wildcards are for the caller to add.
    return askKnowledgeBase(knowledgeBase, QStringLiteral("JournalName"),
                            knowledgeCondition(QStringLiteral("JournalName"), pattern,
                                               KnowledgeCondition::Like, true, 100));
}

QStringList KnowledgeBaseUtil::GetJournals(OldClient::IKnowledgeBase *knowledgeBase)
{
    // Unlike the overload with a pattern, this asks for neither distinct names nor a limit of 100.
    return askKnowledgeBase(
            knowledgeBase, QStringLiteral("JournalName"),
            knowledgeCondition(QString(), QString(), KnowledgeCondition::NoCondition, false));
}

QStringList KnowledgeBaseUtil::GetSubdisciplines(OldClient::IKnowledgeBase *knowledgeBase,
                                                 const QString &discipline)
{
    // No "Other" is added here: a discipline without hits gives an empty list.
    return withoutEmptyKnowledge(
            askKnowledgeBase(knowledgeBase, QStringLiteral("Subdiscipline"),
                             knowledgeCondition(QStringLiteral("Discipline"), discipline,
                                                KnowledgeCondition::Equal, true)));
}
