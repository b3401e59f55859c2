#include "shared/system/ProcessXpCompatible.h"

QByteArray ProcessXpCompatible::readAllStandardOutput()
{
    return cleanByteArray(QProcess::readAllStandardOutput());
}

QByteArray ProcessXpCompatible::readAllStandardError()
{
    return cleanByteArray(QProcess::readAllStandardError());
}

QByteArray ProcessXpCompatible::cleanByteArray(QByteArray bytes)
{
    bytes.replace('\0', QByteArray());
    return bytes;
}

#include "moc_ProcessXpCompatible.cpp"
