#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>

#include <memory>
#include <type_traits>

class XmlTokenFeed;

// A QXmlStreamReader with the steps record readers repeat: reading to the next
// start element, collecting an element's nested text, skipping elements while
// noting their names, dispatching child elements, and a readable error.
class XmlStreamReader : public QXmlStreamReader
{
public:
    XmlStreamReader();
    explicit XmlStreamReader(QIODevice *device);
    explicit XmlStreamReader(const QByteArray &data);
    explicit XmlStreamReader(const char *data);
    explicit XmlStreamReader(const QString &data);
    ~XmlStreamReader();

    // A device is read through an XmlTokenFeed: a token longer than the
    // feed's bound ends the reading with an error, and tokenTooLong() is
    // true. device() is the device given.
    void setDevice(QIODevice *device);
    QIODevice *device() const;
    bool tokenTooLong() const;
    // Every token is read through here, so the feed knows where they end.
    TokenType readNext();

    // Reads at least once (unless at the end) until a token of that type.
    bool readTo(TokenType type);
    bool readToStartElement();
    bool atEndElement(const QString &name) const;

    // From a start element to its end tag: the element's nested text, pieces
    // of white space only left out. With keepText false, just skips it.
    QString readNestedElementText(bool keepText);

    // Skip the current element, noting its local name.
    void skipUnhandledElement();
    void skipUnexpectedElement();
    const QSet<QString> &unhandledElements() const { return m_unhandledElements; }
    const QSet<QString> &unexpectedElements() const { return m_unexpectedElements; }
    // A record of the file begins: a name skipped again within it counts once.
    void beginRecord() { ++m_record; }
    // The skipped names, each with the number of records that held it.
    QMap<QString, int> unhandledElementCounts() const { return counts(m_unhandledRecords); }
    QMap<QString, int> unexpectedElementCounts() const { return counts(m_unexpectedRecords); }

    // The error with its position and, for a seekable device, the text of
    // the line up to the error with a caret under it.
    QString prettyErrorString() const;

    // From a start element, calls method for each child start element; each
    // call must leave the reader on that child's end tag.
    template<class Reader, class Arg>
    void readChildElements(void (Reader::*method)(Arg), std::decay_t<Arg> arg)
    {
        while (!atEnd()) {
            readNext();
            if (isEndElement())
                break;
            if (isStartElement())
                (static_cast<Reader *>(this)->*method)(arg);
        }
    }

private:
    struct Records
    {
        int count = 0;
        int last = -1;
    };
    void noteSkipped(QSet<QString> *names, QMap<QString, Records> *records);
    static QMap<QString, int> counts(const QMap<QString, Records> &records);

    QSet<QString> m_unhandledElements;
    QSet<QString> m_unexpectedElements;
    QMap<QString, Records> m_unhandledRecords;
    QMap<QString, Records> m_unexpectedRecords;
    int m_record = 0;
    std::unique_ptr<XmlTokenFeed> m_feed;
};
