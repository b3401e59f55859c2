#pragma once

#include <QByteArray>
#include <QProcess>

// A process whose output reads drop every zero byte (some tools write their
// text as UTF-16).
class ProcessXpCompatible : public QProcess
{
    Q_OBJECT

public:
    using QProcess::QProcess;

    QByteArray readAllStandardOutput();
    QByteArray readAllStandardError();

    static QByteArray cleanByteArray(QByteArray bytes);
};
