#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QScopedPointer>

#include "data/DocumentObserver.h"

class QueuedObserverHandOver;

// Documents offered for import, one row each with a check box: the user marks
// what to import; documents already imported show partly checked.
class ImportDocumentsModel : public QAbstractTableModel, public DocumentObserver
{
    Q_OBJECT

public:
    enum ImportStatus { DoNotImport = 0, ToImport = 1, Imported = 2 };

    struct Entry
    {
        ImportStatus status = DoNotImport;
        Document::Pointer document;
    };

    // Decides whether a document starts marked for import.
    class ImportByDefaultFilter
    {
    public:
        virtual ~ImportByDefaultFilter() = default;
        virtual bool importByDefault(Document::Pointer document) = 0;
    };

    explicit ImportDocumentsModel(QObject *parent = nullptr);
    ~ImportDocumentsModel() override;

    void setDocuments(const QList<Document::Pointer> &documents);
    QList<Document::Pointer> documents() const;
    QList<Document::Pointer> documentsToImport() const;
    QList<int> documentsToImportIndexes() const;
    // The number marked when the documents were set.
    int documentsToImportCount() const { return m_documentsToImportCount; }
    // Row + 1 for each row the user marked, -(row + 1) for each unmarked.
    QList<int> selectionHistory() const { return m_selectionHistory; }

    void setTopNDocumentsToImport(int n);
    void markAsImported();

    // Takes ownership; applies from the next setDocuments.
    void setImportByDefaultFilter(ImportByDefaultFilter *filter);
    ImportByDefaultFilter *importByDefaultFilter() const { return m_importByDefaultFilter; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;

public slots:
    void toggleImport(const QModelIndex &index);
    void importAll();
    void importNone();

signals:
    void countChanged(int count);

private:
    void setAllNotImported(ImportStatus status);

    QList<Entry> m_entries;
    QList<int> m_selectionHistory;
    ImportByDefaultFilter *m_importByDefaultFilter = nullptr;
    int m_documentsToImportCount = 0;
    // Changes made on other threads reach the views on this model's thread.
    QScopedPointer<QueuedObserverHandOver> m_handOver;
};
