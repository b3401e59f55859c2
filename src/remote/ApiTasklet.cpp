#include "remote/ApiTasklet.h"

ApiTasklet::ApiTasklet(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ApiTasklet::Pointer>("ApiTasklet::Pointer");
}

void ApiTasklet::emitTaskFinished()
{
    emit taskFinished(this);
}

#include "moc_ApiTasklet.cpp"
