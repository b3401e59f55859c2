#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

class MainWindowTabViewController;

// Binds the details pane to the main window's tabs. So far it holds what the
// annotation undo commands of every viewer tab share: their undo context.
class PropertiesContextMapper : public QObject
{
    Q_OBJECT

public:
    // One per main window, shared by all viewer tabs and all annotation
    // commands: re-adding an annotation stores a copy under a new uuid, so a
    // command finds its annotation through the uuid recorded under its id.
    class UndoContext
    {
    public:
        using Pointer = QSharedPointer<UndoContext>;

        explicit UndoContext(MainWindowTabViewController *controller);

        // 1, 2, 3, ... for the context's life; never reused.
        int getNextAnnotationCommandLocId();
        // Command id to the uuid of the annotation the command stands for.
        QHash<int, QString> &getAnnotationCommandLocId2uuId()
        {
            return m_annotationCommandLocId2uuId;
        }
        // Null once the main window's tab controller is gone.
        QPointer<MainWindowTabViewController> getTabViewController() const
        {
            return m_tabViewController;
        }

    private:
        int m_lastAnnotationCommandLocId = 0;
        QHash<int, QString> m_annotationCommandLocId2uuId;
        QPointer<MainWindowTabViewController> m_tabViewController;
    };
};
