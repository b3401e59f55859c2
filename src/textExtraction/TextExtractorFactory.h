#pragma once

#include <QObject>

class QIODevice;
class TextExtractor;

// Chooses the extractor for a file from the file's first bytes.
class TextExtractorFactory : public QObject
{
    Q_OBJECT

public:
    explicit TextExtractorFactory(QObject *parent = nullptr);

    // The caller owns the result; null for a file that is neither PDF nor
    // HTML or cannot be read.
    virtual TextExtractor *createExtractorForFile(QIODevice *device, const QString &path);
};
