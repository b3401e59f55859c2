#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>

#include "data/Document.h"
#include "data/DocumentObserver.h"

class DataStore;
class Group;

// The flat table of every document of the open library: one row per
// document of every group of the store, one column per field. Follows the
// store's groups and the documents' changes; finds documents by uuid.
class DocumentsModel : public QAbstractTableModel, public DocumentObserver
{
    Q_OBJECT

public:
    enum Roles { DocumentRole = Qt::UserRole, FieldRole = Qt::UserRole + 2 };

    explicit DocumentsModel(DataStore *store, QObject *parent = nullptr);
    ~DocumentsModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The document at the index of this model, or the DocumentRole value of
    // an index of a model over it.
    static Document::Pointer document(const QModelIndex &index);
    // Exact uuid text, braces included; null when no row holds it.
    Document::Pointer documentFromUuid(const QString &uuid) const;

    void documentAboutToBeModified(const Document::Pointer &document, DocumentEnums::Field field,
                                   const QVariant &value) override;
    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;

public slots:
    void groupsAdded(QList<Group *> groups);
    void groupsRemoved(QList<Group *> groups);
    void documentsAdded(QList<Document::Pointer> newDocuments);
    void documentsRemoved(QList<Document::Pointer> removedDocuments);

private:
    void connectGroup(Group *group);
    void follow(const Document::Pointer &document);
    static QString uuidOf(const Document::Pointer &document);

    DataStore *m_dataStore = nullptr;
    QList<Document::Pointer> m_documents;
    QHash<QString, Document::Pointer> m_documentsByUuid;
};
