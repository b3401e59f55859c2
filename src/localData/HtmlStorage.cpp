#include "HtmlStorage.h"

HtmlStorage::HtmlStorage(QObject *parent)
    : QObject(parent)
{
}
