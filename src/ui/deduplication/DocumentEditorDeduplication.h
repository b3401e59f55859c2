#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "data/DocumentsMerger.h"

class DocumentEditor;
class QCheckBox;

// The narrow column of merge check boxes beside the document editor; the
// editor reports where its field and file rows sit through the two records.
// The column holds no merge data: the duplicates view says which boxes are
// checked and hears of the user's clicks and edits.
class DocumentEditorDeduplication : public QWidget
{
    Q_OBJECT

public:
    struct DocumentFieldPosition
    {
        DocumentEnums::Field field = DocumentEnums::NullField;
        int y = 0;
    };

    struct DocumentFilePosition
    {
        QString hash;
        int y = 0;
    };

    explicit DocumentEditorDeduplication(QWidget *parent = nullptr);

    void setDocumentEditor(DocumentEditor *editor);
    bool isDeduplicationView() const { return m_deduplicationView; }

    void setCheckboxField(DocumentEnums::Field field, bool checked);
    void setCheckboxesFields(const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &fields);
    void setCheckboxesFiles(const QStringList &hashes);
    void setCheckboxes(const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &fields,
                       const QStringList &hashes);
    void setTooltips(const QString &text);
    bool allCheckboxesChecked() const;

    // The boxes placed at the last layout, for the view and for tests.
    QCheckBox *fieldCheckbox(DocumentEnums::Field field) const;
    QCheckBox *fileCheckbox(const QString &hash) const;
    QList<QCheckBox *> placedFieldCheckboxes() const { return m_fieldCheckboxes.keys(); }
    QList<QCheckBox *> placedFileCheckboxes() const { return m_fileCheckboxes.keys(); }

public slots:
    void refreshCheckboxes();
    void setDocumentEditorDeduplicationVisible(bool deduplicationView);
    void updateCheckboxesPositions();
    void setAdditionalFields(QList<Document::Field> fields);
    void setupCheckboxesPositions();

signals:
    void fieldValueChanged(Document::Field field, bool checked, Document::FieldSource source);
    void fileCheckboxClicked(QString hash, bool checked);

private slots:
    void fieldManuallyChanged(Document::Field field);
    void checkBoxClicked(bool checked);
    void updateCheckboxesPositionsFields();
    void updateCheckboxesPositionsFiles();

private:
    void setupCheckboxesPositionsFields();
    void setupCheckboxesPositionsFiles();
    void addCheckBoxesIfNeeded(QList<QCheckBox *> *list, int count);
    static void makeCheckboxesInvisibleAndUnchecked(QList<QCheckBox *> *list);
    void saveCheckboxStates();
    void restoreCheckboxStates();

    QHash<QCheckBox *, DocumentEnums::Field> m_fieldCheckboxes;
    QList<QCheckBox *> m_fieldCheckboxList;
    QHash<QCheckBox *, QString> m_fileCheckboxes;
    QList<QCheckBox *> m_fileCheckboxList;
    DocumentEditor *m_documentEditor = nullptr;
    bool m_deduplicationView = false;
    QList<DocumentEnums::Field> m_savedAdditionalFields;
    DocumentEnums::Field m_lastManualField = DocumentEnums::NullField;
    QList<DocumentEnums::Field> m_checkedBeforeRefresh;
    QMetaObject::Connection m_manualChangeConnection;
};
