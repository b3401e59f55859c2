#pragma once

#include <QIODevice>

// Passes a device's bytes to an XML reader, at most maxTokenBytes since the
// reader last finished a token. The reader holds an unfinished token (a
// text, a tag) whole, so a text without end would take the whole file into
// memory; past the bound the feed ends and says it overflowed.
class XmlTokenFeed : public QIODevice
{
public:
    // Far beyond any real element's text.
    static const qint64 maxTokenBytes = 16 * 1024 * 1024;

    // The source must be open for reading; it is not owned.
    explicit XmlTokenFeed(QIODevice *source);

    QIODevice *source() const { return m_source; }
    // The reader finished a token: what it held of the bytes is its own.
    void tokenRead() { m_sinceToken = 0; }
    bool overflowed() const { return m_overflowed; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QIODevice *m_source;
    qint64 m_sinceToken = 0;
    bool m_overflowed = false;
};
