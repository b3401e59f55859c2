#pragma once

#include <QObject>

class QDropEvent;

// What a view asks when something is dragged onto it or dropped on it, so
// that the view need not know what the dropped data means.
class GenericDropHandler : public QObject
{
    Q_OBJECT

public:
    enum Result { Invalid = -1, Ignored = 0, Handled = 1 };
    Q_ENUM(Result)

    GenericDropHandler(const GenericDropHandler::Result &result, QObject *parent);

public slots:
    // Whether the handler would take this drag or drop.
    virtual bool canHandle(QDropEvent *event) const = 0;
    // Takes the drop: Handled when canHandle agrees, else Ignored.
    virtual GenericDropHandler::Result handle(QDropEvent *event) const;

private:
    Result m_result;
};
