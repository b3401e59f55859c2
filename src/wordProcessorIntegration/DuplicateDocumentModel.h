#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>

#include "data/Document.h"
#include "wordProcessorIntegration/DuplicateDocumentPair.h"

// Pairs of a cited document and a similar library document, most similar
// first, with the user's choice of one of the two per row.
class DuplicateDocumentModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static constexpr int IMPORTED_COLUMN = 0;
    static constexpr int EXISTING_COLUMN = 1;
    // Above this (strictly) the library document is chosen at first.
    static constexpr float SIMILARITY_THRESHOLD = 0.8f;

    DuplicateDocumentModel(const QList<DuplicateDocumentPair> &pairs,
                           const QString &importedHeader, const QString &existingHeader,
                           QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // May be null.
    Document::Pointer document(int row, int column) const;
    int selectedColumn(int row) const;
    void setSelectedColumn(int row, int column);
    // Each cited document whose row has the library document chosen, with it.
    QHash<Document::Pointer, Document::Pointer> citedDocumentToDeduplicatedDocument() const;

private:
    QList<DuplicateDocumentPair> m_pairs;
    QHash<int, int> m_selectedColumns;
    QString m_importedHeader;
    QString m_existingHeader;
};
