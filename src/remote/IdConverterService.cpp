#include "remote/IdConverterService.h"

IdConverterService::IdConverterService(QObject *parent)
    : QObject(parent)
{ }

IdConverterService::~IdConverterService() = default;

#include "moc_IdConverterService.cpp"
