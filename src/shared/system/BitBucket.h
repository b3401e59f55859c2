#pragma once

#include <QIODevice>

// A device that swallows everything written to it and never has data.
class BitBucket : public QIODevice
{
    Q_OBJECT

public:
    // Open from the start, as isOpen says: QIODevice refuses writes to a
    // device that was never opened.
    explicit BitBucket(QObject *parent = nullptr);

    virtual bool isOpen() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;
};
