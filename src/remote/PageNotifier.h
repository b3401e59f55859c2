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
    void emitFailed(const QString &message);

signals:
    void pageProgress(int numberOfObjects, int totalNumberOfObjects);
    void finished();
    // The listing cannot end (its pages go round, or there are more than
    // it announced): no further page is asked for.
    void failed(const QString &message);
};
