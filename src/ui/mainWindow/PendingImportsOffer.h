#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include "importExport/PendingImportJournal.h"

class MainWindow;
class QAbstractButton;


// At the opening of a library: tells the user which imports a crash or a
// quit cut short (those the library's journal of pending imports still
// holds) and offers to run them again. The new run goes through the normal
// import, whose duplicate check folds in what was filed before the cut.
// Documents a quit filed before their duplicate check are told of too, with
// the library's duplicate finder offered for them.
class PendingImportsOffer : public QObject
{
    Q_OBJECT

public:
    explicit PendingImportsOffer(MainWindow *window);

    // Shows the question when the library holds any; false (and nothing
    // shown) when it holds none.
    bool showIfAny();
    QMessageBox *messageBox() const { return m_box; }

    // The first few entries told of one by one, the others counted.
    static QString messageText(const QList<PendingImportJournal::Entry> &entries);
    // Of one entry: how many of its documents were added, folded into
    // documents already held, added without the duplicate check, and not
    // added, with where its file was.
    static QString entryText(const PendingImportJournal::Entry &entry);

signals:
    void answered(bool importAgain);

private:
    void buttonClicked(QAbstractButton *button);
    void importAgain();
    void checkForDuplicates();
    void dismiss();
    void removeEntries(const QString &why);
    // Whether documents of the entry are still missing from the library.
    static bool needsImport(const PendingImportJournal::Entry &entry);

    MainWindow *m_window;
    QList<PendingImportJournal::Entry> m_entries;
    QPointer<QMessageBox> m_box;
    QAbstractButton *m_importButton = nullptr;
    QAbstractButton *m_checkButton = nullptr;
};
