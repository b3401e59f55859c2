#include "remote/PageNotifier.h"

PageNotifier::PageNotifier(QObject *parent)
    : QObject(parent)
{ }

void PageNotifier::emitPageProgress(int numberOfObjects, int totalNumberOfObjects)
{
    emit pageProgress(numberOfObjects, totalNumberOfObjects);
}

void PageNotifier::emitFinished()
{
    emit finished();
}

void PageNotifier::emitFailed(const QString &message)
{
    emit failed(message);
}

#include "moc_PageNotifier.cpp"
