#pragma once

#include "mainWindow/MainWindowFixture.h"

#include "data/DeduplicationTreeModel.h"
#include "data/Folder.h"
#include "data/SharedGroup.h"
#include "ui/deduplication/DeduplicationView.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FiltersView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

// Answers the confirmation boxes that come up with the button given, and
// keeps what the last one showed.
class RemovalConfirmation
{
public:
    explicit RemovalConfirmation(QMessageBox::StandardButton answer)
        : m_answer(answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_answered)
                return;
            m_answered = box;
            ++shown;
            title = box->windowTitle();
            text = box->text();
            informativeText = box->informativeText();
            icon = box->icon();
            okText = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->text() : "";
            defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton())
                                                 : QMessageBox::NoButton;
            QTest::mouseClick(box->button(m_answer), Qt::LeftButton);
        });
        m_timer.start(10);
    }

    RemovalConfirmation(const RemovalConfirmation &) = delete;
    RemovalConfirmation &operator=(const RemovalConfirmation &) = delete;

    int shown = 0;
    QString title;
    QString text;
    QString informativeText;
    QString okText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
    QPointer<QMessageBox> m_answered;
};

// A PDF of one page with its name on it, at the path given.
inline QString writeDocumentCommandsPdf(const QString &path)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    painter.drawText(QPointF(500, 500), QFileInfo(path).fileName());
    painter.end();
    return path;
}

// The attachment record of a local file: its content's hash and its URL.
inline DocumentFile documentCommandsFileOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray content = file.readAll();
    // A missing file still needs a hash of its own.
    return DocumentFile(QString::fromLatin1(QCryptographicHash::hash(
                                                    content.isEmpty() ? path.toUtf8() : content,
                                                    QCryptographicHash::Sha1)
                                                    .toHex()),
                        QUrl::fromLocalFile(path));
}

// A window over a library with a folder, a followed public group, trashed
// and duplicate-checked documents; the documents list shows citations, and
// rows and collections are picked with the mouse.
struct DocumentCommandsLibrary
{
    DocumentCommandsLibrary() { Document::initClass(); }
    ~DocumentCommandsLibrary()
    {
        if (m_startupSyncOff)
            Settings::global()->remove(Settings::Debug_DisableSyncOnStartup);
    }

    Document::Pointer add(Group *group, const QString &title, bool trashed = false)
    {
        const Document::Pointer document = fixture.addDocument(group, title, trashed);
        uuids.insert(title, document->fieldValue<QString>(DocumentEnums::UuidField));
        return document;
    }

    // A group the user follows: nothing of it may change. The service does
    // not list it, so the window's start-up sync, once its timer fires on a
    // slow run, would take it for a group left and remove it: it is off.
    SharedGroup *addFollowedGroup(const QString &name)
    {
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);
        m_startupSyncOff = true;
        auto *group = new SharedGroup(name, fixture.personal(), nullptr, fixture.synced());
        group->setName(name);
        group->setIsOwner(false);
        group->setPermissions(Group::ReadOnly);
        fixture.synced()->addSharedGroupForTests(group);
        return group;
    }

    MainWindow *show()
    {
        MainWindow *window = fixture.show();
        if (!window)
            return nullptr;
        QCoreApplication::processEvents();
        // The library tab's mode, which the library commands are shown in.
        window->setViewMode(MainWindow::LibraryMode);
        window->documentsView()->setViewMode(DocumentsView::CitationsView);
        return window;
    }

    bool clickCollection(const QString &label)
    {
        if (!fixture.clickCollection(label))
            return false;
        // The mode the library tab takes for the collection, on which the
        // trash's commands and the library's are shown.
        fixture.window->setViewMode(label == QLatin1String("Trash") ? MainWindow::TrashMode
                                                                    : MainWindow::LibraryMode);
        return true;
    }

    DocumentsTableView *table() { return fixture.find<DocumentsTableView>("documentsTableView"); }
    DeduplicationView *duplicates() { return fixture.find<DeduplicationView>("deduplicationView"); }

    QStringList listed()
    {
        QStringList titles;
        DocumentsView *view = fixture.window->documentsView();
        for (int row = 0; row < view->rowCount(); ++row)
            titles.append(
                    view->documentForRow(row)->fieldValue<QString>(DocumentEnums::TitleField));
        titles.sort();
        return titles;
    }

    int rowOf(const QString &title)
    {
        DocumentsView *view = fixture.window->documentsView();
        for (int row = 0; row < view->rowCount(); ++row) {
            if (view->documentForRow(row)->fieldValue<QString>(DocumentEnums::TitleField) == title)
                return row;
        }
        return -1;
    }

    // The centre of a row's citation cell: the narrow cells at the front
    // toggle marks when clicked.
    QPoint rowPoint(int row)
    {
        DocumentsTableView *view = table();
        int column = view->model()->columnCount() - 1;
        while (column > 0 && (view->isColumnHidden(column) || view->columnWidth(column) < 80))
            --column;
        return view->visualRect(view->model()->index(row, column)).center();
    }

    // Clicks the rows of the titles, the first plainly and the others with
    // Ctrl; false when one is not listed.
    bool select(const QStringList &titles)
    {
        bool first = true;
        for (const QString &title : titles) {
            const int row = rowOf(title);
            if (row < 0)
                return false;
            QTest::mouseClick(table()->viewport(), Qt::LeftButton,
                              first ? Qt::NoModifier : Qt::ControlModifier, rowPoint(row));
            first = false;
        }
        // The window hears of the selection through a queued call.
        QCoreApplication::processEvents();
        return true;
    }

    void rightClick(QAbstractItemView *view, const QPoint &point)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &event);
    }

    void pressDelete(QWidget *view, Qt::KeyboardModifiers modifiers)
    {
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete, modifiers);
        // The removal runs from a queued call, its confirmation inside it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QUndoStack *undoStack() { return fixture.window->findChild<QUndoStack *>(); }

    // The entry of a menu by its object name.
    static QAction *entry(const QMenu *menu, const QString &name)
    {
        for (QAction *action : menu->actions()) {
            if (action->objectName() == name)
                return action;
        }
        return nullptr;
    }

    // The Edit menu's undo or redo entry.
    QAction *editEntry(QKeySequence::StandardKey key)
    {
        for (QMenu *menu : fixture.window->findChildren<QMenu *>(QStringLiteral("menuEdit"))) {
            for (QAction *action : menu->actions()) {
                if (action->shortcut() == QKeySequence(key))
                    return action;
            }
        }
        return nullptr;
    }

    // Shows the duplicates of the documents in place of the list, as the
    // duplicates command does, once the search has found them.
    bool showDuplicates(const QList<Document::Pointer> &documents)
    {
        DeduplicationView *view = duplicates();
        view->setLocalDataStore(qobject_cast<LocalDataStore *>(fixture.window->dataStore()));
        QSignalSpy finished(view, &DeduplicationView::findDuplicatesFinished);
        view->searchDuplicates(documents);
        if (finished.isEmpty() && !finished.wait(TestTime::scaled(20000)))
            return false;
        view->show();
        fixture.window->documentsView()->setVisible(false);
        view->expandAll();
        QCoreApplication::processEvents();
        return view->isVisible();
    }

    // The row of a library document under its set in the duplicates tree.
    QModelIndex duplicateRow(const QString &uuid)
    {
        QAbstractItemModel *model = duplicates()->model();
        for (int set = 0; set < model->rowCount(); ++set) {
            const QModelIndex parent = model->index(set, 0);
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                const Document::Pointer document = DeduplicationTreeModel::document(index);
                if (document && document->fieldValue<QString>(DocumentEnums::UuidField) == uuid)
                    return index;
            }
        }
        return {};
    }

    // The library file as the next start reads it, after the window is gone.
    LocalDataStore *reopen()
    {
        fixture.close();
        return fixture.library.reopen();
    }

    static QStringList folderNames(const Document::Pointer &document)
    {
        QStringList names;
        for (Folder *folder : document->folders())
            names.append(folder->name());
        names.sort();
        return names;
    }

    MainWindowFixture fixture;
    QHash<QString, QString> uuids;

private:
    bool m_startupSyncOff = false;
};
