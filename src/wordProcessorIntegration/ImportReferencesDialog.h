#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class Filter;
class LibraryGroup;
class SharedGroup;
class ThrobberWidget;
class Ui_ImportReferencesDialog;

// Asks where the cited references missing from the library go (the library,
// one of its folders, a new folder or a shared group), then shows that
// duplicates are being searched until it is accepted from outside.
class ImportReferencesDialog : public QDialog
{
    Q_OBJECT

public:
    enum ImportMode { ExistingFolderMode = 0, NewFolderMode = 1, SharedGroupMode = 2 };

    explicit ImportReferencesDialog(QDialog *parent = nullptr);
    ~ImportReferencesDialog() override;

    void setNumberOfDocuments(int count);
    void setLibraryGroup(LibraryGroup *libraryGroup);
    // Every new question starts in the existing-folder mode.
    void setSharedGroups(const QList<SharedGroup *> &groups);
    void setFolderNames(const QStringList &names);
    // Null when there is nothing to import into; in the new-folder mode the
    // folder is created in the library by this call.
    Filter *chosenFilter();
    int importMode() const { return m_importMode; }

signals:
    void importConfirmed(Filter *chosenFilter);

public slots:
    void acceptImport();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void refresh();
    void onFinished(int resultCode);

private:
    void fitHeight();

    Ui_ImportReferencesDialog *m_ui;
    QList<SharedGroup *> m_sharedGroups;
    LibraryGroup *m_libraryGroup = nullptr;
    ThrobberWidget *m_throbber;
    int m_importMode = ExistingFolderMode;
};
