#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "data/DocumentFile.h"

// Proposes the merged record of a set of duplicates field by field: the
// value, the documents it comes from, and whether it needs review. Weighs
// documents by how they were imported, read and confirmed.
class DocumentsMerger : public QObject
{
    Q_OBJECT

public:
    struct MergedField
    {
        MergedField() = default;
        MergedField(const QStringList &sources, const QVariant &value, bool settled)
            : sources(sources)
            , value(value)
            , settled(settled)
        { }

        QStringList sources;
        QVariant value;
        bool settled = false;
    };

    // One distinct value of a field under the general rule.
    struct FieldInfos
    {
        QStringList sources;
        QVariant value;
        int weight = 0;
    };

    explicit DocumentsMerger(QObject *parent = nullptr);

    static DocumentsMerger *buildDefault(QObject *parent);

    QHash<DocumentEnums::Field, MergedField>
    suggestMerge(const QList<Document::Pointer> &documents) const;

    static QList<QStringList> getMergedPersons(DocumentEnums::Field field,
                                               const QList<Document::Pointer> &documents,
                                               bool *settled, QStringList &sources);
    static QString getMergedNotes(const QList<Document::Pointer> &documents, bool *settled,
                                  QStringList &sources);
    static QList<DocumentFile> getMergedDocumentFiles(const QList<DocumentFile> &files);
    // The name parts the merged document's people had in the documents
    // merged: a name taken from one of them keeps the parts it had there.
    // takenFrom: per people field, the uuids of the documents its value was
    // taken from, first the one it was picked from; a field it does not
    // name takes them from any source.
    static NameSpellings mergedNameSpellings(const Document::Pointer &merged,
                                             const QList<Document::Pointer> &sources,
                                             const QHash<DocumentEnums::Field, QStringList>
                                                     &takenFrom = {});
    // Gives `into` the values of `from` that `into` lacks, as the merge of
    // the two would have them (its placeholder title and generic type count
    // as lacking); what `into` holds stays. Returns the fields given.
    QList<DocumentEnums::Field> takeMissingFields(const Document::Pointer &into,
                                                  const Document::Pointer &from) const;
    // The title a record without one shows, in English or translated: it
    // says nothing about the work.
    static bool isPlaceholderTitle(const QString &title);

private:
    int weight(const Document::Pointer &document) const;
    MergedField mergeByWeight(DocumentEnums::Field field,
                              const QList<Document::Pointer> &documents) const;

    QHash<DocumentEnums::Importer, int> m_importerWeights;
    int m_confirmedBonus = -1;
    int m_readBonus = -1;
};

// Appends to `into` each element of `from` it lacks; `added` tells whether
// any was.
template<class T>
void mergeLists(const QList<T> &from, QList<T> &into, bool &added)
{
    added = false;
    for (const T &element : from) {
        if (!into.contains(element)) {
            into.append(element);
            added = true;
        }
    }
}

// A PDF goes first, then the file met more often.
bool documentFilesComparator(const QPair<DocumentFile, int> &a, const QPair<DocumentFile, int> &b);
bool operator==(const QPair<DocumentFile, int> &a, const QPair<DocumentFile, int> &b);

Q_DECLARE_METATYPE(DocumentsMerger::MergedField)
