#pragma once

#include <QMenu>
#include <QMessageBox>
#include <QModelIndex>

#include <functional>

class EventLog;
class SharedAction;

// The context menu of a row of the style dialog's lists: update, uninstall,
// edit online, copy the link. Updating and uninstalling are requests written
// back to the style registry.
class StyleContextMenu : public QMenu
{
    Q_OBJECT

public:
    StyleContextMenu(EventLog *eventLog, QWidget *parent = nullptr);

    void setModelIndex(const QModelIndex &index) { m_index = index; }

    SharedAction *createSharedAction(const QString &text, const QString &objectName,
                                     QObject *parent) const;

    // Asks a yes-or-no question; a modal message box unless replaced (tests
    // replace it).
    using Question = std::function<QMessageBox::StandardButton(
            QWidget *parent, const QString &title, const QString &text)>;
    static void setQuestion(const Question &question);

private slots:
    void uninstallStyle();
    void updateStyle();
    void editStyle();
    void updateMenus();
    void copyStyleLink();

private:
    QModelIndex m_index;
    SharedAction *m_editAction = nullptr;
    SharedAction *m_uninstallAction = nullptr;
    SharedAction *m_updateAction = nullptr;
    SharedAction *m_copyLinkAction = nullptr;
    EventLog *m_eventLog;
};
