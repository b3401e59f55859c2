#pragma once

#include <QList>
#include <QObject>

#include "data/Document.h"

class AbbreviationsStore;
class DocumentsModel;
class QAction;

// The sub-menu of the "Copy As" action: copies the selected documents to the
// clipboard as a formatted citation, a LaTeX cite command, BibTeX entries or
// (in a debug mode) the hashes of their files.
class CopyDocumentAsMenu : public QObject
{
    Q_OBJECT

public:
    CopyDocumentAsMenu(QAction *action, QObject *parent);
    ~CopyDocumentAsMenu() override;

    void setDocumentsModel(DocumentsModel *model) { m_documentsModel = model; }
    void setAbbreviationsStore(AbbreviationsStore *store) { m_abbreviationsStore = store; }
    QAction *action() const { return m_action; }

public slots:
    void copyAsFormattedCitation();
    void copyAsCitationKey();
    void copyBibtex();
    void copyFileInfo();
    void setDocuments(QList<Document::Pointer> documents);

private:
    AbbreviationsStore *m_abbreviationsStore = nullptr;
    QAction *m_action;
    QList<Document::Pointer> m_documents;
    DocumentsModel *m_documentsModel = nullptr;
};
