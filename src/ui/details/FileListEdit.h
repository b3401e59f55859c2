#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "ui/deduplication/DocumentEditorDeduplication.h"

class FileDisplay;
class Organizer;
class QSignalMapper;

// The attached-files editor of the document editor: one row per linked file
// (open button, name, remove button) and an "Add File..." row. It edits a
// copy of the document's list: removed files stay in it, marked unlinked.
class FileListEdit : public QWidget
{
    Q_OBJECT

public:
    // Asks the user for files to attach: the parent, the caption, the start
    // folder and the name filter; the chosen paths come back.
    using FileChooser = std::function<QStringList(QWidget *parent, const QString &caption,
                                                  const QString &directory, const QString &filter)>;

    explicit FileListEdit(QWidget *parent = nullptr);
    ~FileListEdit() override;

    void setFileList(const QList<DocumentFile> &files, const Document::Pointer &document);
    QList<DocumentFile> fileList() const { return m_files; }
    void removeFile(const DocumentFile &file);

    // Hides the add row and the remove buttons; files still open.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    void setOrganizer(Organizer *organizer) { m_organizer = organizer; }

    // A file dialog unless replaced.
    void setFileChooser(const FileChooser &chooser);

    QList<DocumentEditorDeduplication::DocumentFilePosition> documentFilePosition() const;
    QString displayNameForFile(const DocumentFile &file, const Document::Pointer &document) const;

    // The row widgets of a list position; null when it has no row.
    QWidget *openButton(int index) const { return m_openButtons.value(index); }
    QWidget *fileDisplay(int index) const { return m_fileDisplays.value(index); }
    QWidget *removeButton(int index) const { return m_removeButtons.value(index); }
    QWidget *addFileDisplay() const;

signals:
    void modified();
    void fileOpenRequested(DocumentFile file);
    void contextMenuRequested(DocumentFile file, QPoint point);

private slots:
    void openFile(int index);
    void removeFile(int index);
    void dispatchContextRequestForSender(QPoint point);
    void addFiles();

private:
    static QString attachFilter();

    QList<DocumentFile> m_files;
    QHash<int, QWidget *> m_openButtons;
    QHash<int, QWidget *> m_fileDisplays;
    QHash<QWidget *, int> m_displayIndex;
    QHash<int, QWidget *> m_removeButtons;
    FileDisplay *m_addFileDisplay = nullptr;
    QSignalMapper *m_openMapper = nullptr;
    QSignalMapper *m_removeMapper = nullptr;
    Document::Pointer m_document;
    Organizer *m_organizer = nullptr;
    bool m_readOnly = false;
    FileChooser m_fileChooser;
};
