#pragma once

#include <QString>
#include <QVector>

// One known journal of the knowledge base's journal list.
class JournalInfo
{
public:
    QString GetName() const { return m_name; }
    // Also keeps the name in lower case for case-insensitive matching.
    void SetName(const QString &name);
    QString GetLoweredName() const { return m_loweredName; }

    QVector<QString> GetAbbreviations() const { return m_abbreviations; }
    void SetAbbreviations(const QVector<QString> &abbreviations)
    {
        m_abbreviations = abbreviations;
    }
    QString GetDiscipline() const { return m_discipline; }
    void SetDiscipline(const QString &discipline) { m_discipline = discipline; }
    QString GetSubDiscipline() const { return m_subDiscipline; }
    void SetSubDiscipline(const QString &subDiscipline) { m_subDiscipline = subDiscipline; }
    QString GetRefFormat() const { return m_refFormat; }
    void SetRefFormat(const QString &refFormat) { m_refFormat = refFormat; }
    double GetImpactFactor() const { return m_impactFactor; }
    void SetImpactFactor(double impactFactor) { m_impactFactor = impactFactor; }

private:
    QString m_name;
    QString m_loweredName;
    QVector<QString> m_abbreviations;
    QString m_discipline;
    QString m_subDiscipline;
    QString m_refFormat;
    double m_impactFactor = 0.0;
};

// True for a journal without a name, which the journal list never keeps.
bool EmptyJournalInfo(const JournalInfo &info);
