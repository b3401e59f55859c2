#pragma once

#include <QDialog>
#include <QMap>
#include <QTimer>

#include "data/Document.h"
#include "data/DocumentFile.h"

class DocumentEditor;
class EventLog;
class FieldsModel;
class QAbstractButton;
class SearchEngine;

namespace Ui {
class DocumentForm;
}

// The metadata editor as a dialog of its own, for adding a document by hand
// and for editing one from a context menu. The editor's values are written
// into the document every 500 ms while it is open; the buttons only decide
// how it ends.
class DocumentForm : public QDialog
{
    Q_OBJECT

public:
    explicit DocumentForm(QWidget *parent = nullptr);
    ~DocumentForm() override;

    DocumentEditor *editor() const;

    // A new confirmed document typed in by the user; null when the dialog
    // was not saved or the title was left empty. The caller adds it to the
    // library.
    static Document::Pointer
    createDocument(const QMap<DocumentEnums::Field, FieldsModel *> &autoCompleteModels,
                   FieldsModel *peopleModel, SearchEngine *searchEngine, EventLog *eventLog,
                   QWidget *parent);
    static void editDocument(const Document::Pointer &document,
                             const QMap<DocumentEnums::Field, FieldsModel *> &autoCompleteModels,
                             FieldsModel *peopleModel, SearchEngine *searchEngine, QWidget *parent);

private slots:
    void buttonPressed(QAbstractButton *button);
    void editorModifiedChanged(bool modified);
    void handleFileOpenRequest(const Document::Pointer &document, const DocumentFile &file);
    void updateModelFromGui();

private:
    QTimer m_timer;
    Ui::DocumentForm *m_ui;
};
