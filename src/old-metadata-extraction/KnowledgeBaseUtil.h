#pragma once

#include <QString>
#include <QStringList>

namespace OldClient {
class IKnowledgeBase;
}

// The questions the rule-based extractor asks the journal knowledge base
// about journals and their disciplines; a failed query gives no values.
class KnowledgeBaseUtil
{
public:
    static QString GetDiscipline(OldClient::IKnowledgeBase *knowledgeBase,
                                 const QString &journalName);
    static QString GetSubdiscipline(OldClient::IKnowledgeBase *knowledgeBase,
                                    const QString &journalName);
    // "discipline/subdiscipline", or empty when the journal has no discipline.
    static QString GetFullDiscipline(OldClient::IKnowledgeBase *knowledgeBase,
                                     const QString &journalName);
    // The non-empty disciplines, then "Other".
    static QStringList GetDisciplines(OldClient::IKnowledgeBase *knowledgeBase);
    // At most 100 journal names matching the LIKE pattern.
    static QStringList GetJournals(OldClient::IKnowledgeBase *knowledgeBase,
                                   const QString &pattern);
    static QStringList GetJournals(OldClient::IKnowledgeBase *knowledgeBase);
    static QStringList GetSubdisciplines(OldClient::IKnowledgeBase *knowledgeBase,
                                         const QString &discipline);
};
