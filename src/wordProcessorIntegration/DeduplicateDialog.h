#pragma once

#include <QDialog>
#include <QHash>
#include <QList>

#include "data/Document.h"
#include "wordProcessorIntegration/DuplicateDocumentPair.h"

class DuplicateDocumentDelegate;
class DuplicateDocumentModel;
class Ui_DeduplicateDialogClass;

// Lets the user choose, per pair, the cited document or the similar library
// document.
class DeduplicateDialog : public QDialog
{
    Q_OBJECT

public:
    // The information text is shown as rich text; the caller escapes what it
    // puts into it.
    DeduplicateDialog(const QList<DuplicateDocumentPair> &pairs, const QString &information,
                      const QString &importedHeader, const QString &existingHeader,
                      QWidget *parent = nullptr);
    ~DeduplicateDialog() override;

    QHash<Document::Pointer, Document::Pointer> importedDocumentToDeduplicatedDocument() const;

private:
    Ui_DeduplicateDialogClass *m_ui;
    DuplicateDocumentModel *m_model;
    DuplicateDocumentDelegate *m_delegate;
};
