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
class PendingImportsOffer : public QObject
{
    Q_OBJECT

public:
    explicit PendingImportsOffer(MainWindow *window);

    // Shows the question when the library holds any; false (and nothing
    // shown) when it holds none.
    bool showIfAny();
    QMessageBox *messageBox() const { return m_box; }

    static QString messageText(const QList<PendingImportJournal::Entry> &entries);

signals:
    void answered(bool importAgain);

private:
    void buttonClicked(QAbstractButton *button);
    void importAgain();
    void dismiss();

    MainWindow *m_window;
    QList<PendingImportJournal::Entry> m_entries;
    QPointer<QMessageBox> m_box;
    QAbstractButton *m_importButton = nullptr;
};
