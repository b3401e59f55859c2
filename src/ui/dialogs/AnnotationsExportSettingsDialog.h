#pragma once

#include <QDialog>
#include <QHash>
#include <QPair>
#include <QString>

#include "data/CorvantaWebProfile.h"
#include "data/Document.h"
#include "pdfViewer/PdfAugmenterSettingsTO.h"
#include "shared/eventloop/MetaObjectConnectionList.h"

class DocumentFile;
class EventLog;
class QPushButton;
class QTreeWidgetItem;
class Ui_AnnotationsExportSettingsDialog;

// "Export PDF(s) with Annotations": lists the PDF files of the chosen
// documents and writes annotated copies of the ticked ones into a folder.
class AnnotationsExportSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // Columns of the file table.
    enum Column {
        FileNameColumn,
        PdfColumn,
        NotesColumn,
        NotesCountColumn,
        HighlightsColumn,
        HighlightsCountColumn,
        FilePathColumn,
        SummaryColumn
    };

    explicit AnnotationsExportSettingsDialog(QWidget *parent = nullptr);
    ~AnnotationsExportSettingsDialog() override;

    // Fills the table; called once, before exec(). The log may be null.
    void LoadAnnotationsExportSettings(const QList<Document::Pointer> &documents,
                                       EventLog *eventLog);

public slots:
    void onCLickBrowse();
    void gotSelfProfileAndExportFiles(CorvantaWebProfile::Pointer selfProfile);
    void gotSelfProfileFailure();
    void checkPathExistsAndStartExport();
    void openExportFolder();
    void closeEvent(QCloseEvent *event) override;

protected:
    bool event(QEvent *e) override;

private:
    enum ExportFlag { OverwriteAll = 0x1, SkipAll = 0x2, Cancelled = 0x4 };

    void prepareExport();
    PdfAugmenter::PdfAugmenterSettingsTO getPdfAugmenterSettings(const QTreeWidgetItem *item) const;
    bool exportPDFWithNotes(const DocumentFile &file, QTreeWidgetItem *item,
                            const Document::Pointer &document,
                            const CorvantaWebProfile::Pointer &profile,
                            const PdfAugmenter::PdfAugmenterSettingsTO &settings);
    bool checkFileOverwriteOptions(const QString &path, QString &message, QTreeWidgetItem *item);
    QString getEndofPageSummary(int exportedCount) const;
    void deferredMacFixup();
    void fixModalDialogClose(bool resizable);
    void setSummary(QTreeWidgetItem *item, const QString &message);
    static void disableRow(QTreeWidgetItem *item);
    static QString startFolder();

    Ui_AnnotationsExportSettingsDialog *ui;
    EventLog *m_eventLog = nullptr;
    MetaObjectConnectionList m_connections;
    // Counts the profile requests, so that a failure answering an earlier
    // press cannot drop the connections of the latest one.
    int m_profileRequest = 0;
    QHash<QTreeWidgetItem *, QPair<QString, Document::Pointer>> m_itemFiles;
    QString m_exportPath;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_openExportFolderButton = nullptr;
    int m_uniqueFileCount = 0;
    bool m_closed = false;
    int m_exportFlags = 0;
};
