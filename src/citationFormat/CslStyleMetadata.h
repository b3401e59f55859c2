#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// What describes one CSL style: id, title, authors, last change, the parent
// of a dependent style, default locale and class. Read from the root element
// and its info child only, so the cost does not grow with the style.
class CslStyleMetadata
{
public:
    CslStyleMetadata() = default;
    // From a repository search result: no parent, locale or class.
    CslStyleMetadata(const QString &id, const QString &title, const QString &summary,
                     const QString &authors, const QDateTime &updated);

    QString id() const { return m_id; }
    QString title() const { return m_title; }
    QString summary() const { return m_summary; }
    QString authors() const { return m_authors; }
    QDateTime updated() const { return m_updated; }
    QString aliasTarget() const { return m_aliasTarget; }
    QString defaultLocale() const { return m_defaultLocale; }
    QString styleClass() const { return m_styleClass; }

    bool isAlias() const { return !m_aliasTarget.isEmpty(); }
    // An http or https id and a title.
    bool isValid() const;
    // The id's last path segment; "UnknownName" for an invalid record.
    QString suggestFileName() const;

    static CslStyleMetadata parse(const QByteArray &data);
    // The empty record when the file cannot be read.
    static CslStyleMetadata parseFile(const QString &path);

private:
    QString m_id;
    QString m_title;
    QString m_summary;
    QString m_authors;
    QDateTime m_updated;
    QString m_aliasTarget;
    QString m_defaultLocale;
    QString m_styleClass;
};
