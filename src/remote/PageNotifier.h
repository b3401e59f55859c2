#pragma once

#include <QObject>

// Passes on the page progress of a paginated listing to whoever follows it.
class PageNotifier : public QObject
{
    Q_OBJECT

public:
    explicit PageNotifier(QObject *parent = nullptr);

    void emitPageProgress(int numberOfObjects, int totalNumberOfObjects);
    void emitFinished();

signals:
    void pageProgress(int numberOfObjects, int totalNumberOfObjects);
    void finished();
};
