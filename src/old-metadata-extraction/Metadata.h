#pragma once

#include "old-metadata-extraction/FuzzyHash.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QDataStream;

// What the rule-based extractor finds in a document or in one of its
// references. Setters add a bit to GetSetFields() only when they change
// something, so callers can tell which fields an extraction step filled.
class Metadata
{
public:
    enum SetField {
        TitleField = 0x1,
        AuthorsField = 0x2,
        DisciplineField = 0x4,
        YearField = 0x8,
        KeywordsField = 0x10,
        ReferencesField = 0x20,
        FilepathsField = 0x80,
        TagsField = 0x200,
        DraftFragmentsField = 0x1000,
        CustomField = 0x4000,
        DocumentTypeField = 0x20000,
    };

    Metadata();
    Metadata(const Metadata &) = default;
    Metadata &operator=(const Metadata &) = default;
    virtual ~Metadata();

    // Empties what an extraction fills; the references, the spare
    // date-time and the spare texts 3 to 5 stay.
    void Clear();

    // Two records name the same work when title and authors agree.
    bool operator==(const Metadata &other) const;
    bool operator!=(const Metadata &other) const { return !(*this == other); }

    void SetTitle(const QString &title);
    void SetAuthors(const QStringList &authors);
    void SetDiscipline(const QString &discipline);
    void SetYear(int year);
    void SetDocumentType(int documentType);
    void SetKeywords(const QStringList &keywords);

    void AddAuthor(const QString &author);
    void AddKeyword(const QString &keyword);
    void AddReferenceID(unsigned int id);
    void AddReference(const Metadata &reference);
    void AddFilepath(const QString &path);
    void AddTag(const QString &tag);
    void AddDraftFragment(const QString &fragment);
    void AddDraftFragments(const QStringList &fragments);

    void SetCustom(const QString &key, const QVariant &value);
    QVariant GetCustom(const QString &key) const;

    QString GetTitle() const { return m_title; }
    QStringList GetAuthors() const { return m_authors; }
    QString GetDiscipline() const { return m_discipline; }
    // One level of the "/"-separated discipline path, counted from 0 over
    // its non-empty parts; -1 gives the whole path.
    QString GetDiscipline(int level) const;
    int GetYear() const { return m_year; }
    int GetDocumentType() const { return m_documentType; }
    QStringList GetKeywords() const { return m_keywords; }
    QVector<unsigned int> GetReferenceIDs() const { return m_referenceIds; }
    QVector<Metadata> GetReferences() const { return m_references; }
    QStringList GetFilepaths() const { return m_filepaths; }
    QString GetFirstFilepath() const;
    QStringList GetTags() const { return m_tags; }
    QStringList GetDraftFragments() const { return m_draftFragments; }
    QMap<QString, QVariant> GetCustomFields() const { return m_customFields; }
    int GetSetFields() const { return m_setFields; }
    const FuzzyHash &GetFuzzyHash() const { return m_fuzzyHash; }

    // Authors, title, year, keywords and the custom values in key order.
    QStringList GetAllFields() const;
    // The title followed by each author's initial and surname.
    QString GetSnapshot() const;

    // Fields the program carries without giving them a meaning.
    int GetSpareNumber1() const { return m_spareNumber1; }
    void SetSpareNumber1(int value) { m_spareNumber1 = value; }
    int GetSpareNumber2() const { return m_spareNumber2; }
    void SetSpareNumber2(int value) { m_spareNumber2 = value; }
    bool GetSpareFlag() const { return m_spareFlag; }
    void SetSpareFlag(bool value) { m_spareFlag = value; }
    double GetSpareReal() const { return m_spareReal; }
    void SetSpareReal(double value) { m_spareReal = value; }
    QDateTime GetSpareDateTime() const { return m_spareDateTime; }
    void SetSpareDateTime(const QDateTime &value) { m_spareDateTime = value; }
    // Spare texts 1 to 6.
    QString GetSpareText(int index) const;
    void SetSpareText(int index, const QString &value);
    void SetFuzzyHash(const FuzzyHash &hash) { m_fuzzyHash = hash; }

    friend QDataStream &operator<<(QDataStream &stream, const Metadata &metadata);
    friend QDataStream &operator>>(QDataStream &stream, Metadata &metadata);

protected:
    friend class FormatConverter;

    // For records whose type is fixed by their class: no bit is added.
    void InitDocumentType(int documentType) { m_documentType = documentType; }

private:
    QString *spareText(int index);

    qint32 m_spareNumber1 = 0;
    QStringList m_authors;
    QString m_title;
    QString m_discipline;
    qint32 m_year = 0;
    QStringList m_keywords;
    QVector<unsigned int> m_referenceIds;
    QString m_spareText1;
    QStringList m_filepaths;
    QMap<QString, QVariant> m_customFields;
    qint32 m_spareNumber2 = 0;
    qint32 m_documentType = 0;
    bool m_spareFlag = false;
    QStringList m_tags;
    QString m_spareText2;
    double m_spareReal = 0.0;
    QStringList m_draftFragments;
    QDateTime m_spareDateTime;
    QVector<Metadata> m_references;
    QString m_spareText3;
    QString m_spareText4;
    qint32 m_setFields = 0;
    QString m_spareText5;
    QString m_spareText6;
    FuzzyHash m_fuzzyHash;
};

QDataStream &operator<<(QDataStream &stream, const Metadata &metadata);
QDataStream &operator>>(QDataStream &stream, Metadata &metadata);
