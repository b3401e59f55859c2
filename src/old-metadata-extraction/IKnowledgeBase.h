#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace OldClient {

// Answers the extractors' questions about known journals, cities and
// author names.
class IKnowledgeBase
{
public:
    struct Request
    {
        QString m_field;
    };

    struct Condition
    {
        enum Operator { Equal = 0, NotEqual = 1, Like = 2, NoCondition = 3 };

        QString m_column;
        QString m_value;
        int m_limit = -1;
        bool m_distinct = false;
        int m_operator = NoCondition;
    };

    struct Response
    {
        enum Status { Success = 0, UnsupportedField = 1, QueryFailed = 2 };

        QVector<QString> m_results;
        int m_status = Success;
    };

    virtual Response GetKnowledge(const Request &request, const Condition &condition) = 0;
    virtual QStringList GetSupportedFields() const = 0;
    virtual bool Initialize(const QString &path) = 0;
    virtual ~IKnowledgeBase() = default;
};

} // namespace OldClient
