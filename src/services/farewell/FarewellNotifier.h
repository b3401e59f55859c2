#pragma once

#include <QObject>
#include <QString>

// What the user interface hears of a running Zotero export. The signals are
// emitted on the export thread; receivers on the GUI thread connect queued.
class FarewellNotifier : public QObject
{
    Q_OBJECT

public:
    FarewellNotifier() = default;
    ~FarewellNotifier() override;

signals:
    void progressRange(int minimum, int maximum);
    void progressValue(int value);
    // The run has ended, whatever its result; once per run.
    void done();
    void error(const QString &text);
    // Every job of the run succeeded; at most once, before done().
    void success(const QString &text);
};
