#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class QXmlStreamReader;

// Reads the XMP packet of a PDF's catalog and collects the values of the
// bibliographic properties it knows, by their names as written in the
// packet ("dc:title"), each with its values in document order.
class XmpExtractor
{
public:
    explicit XmpExtractor(const QString &filePath);

    // Fills values(); reports nothing and keeps what was read before a failure.
    void extract();
    // The packet of a document already open, which extract() then reads
    // rather than opening the file again (an empty one: no metadata).
    void setPacket(const QByteArray &packet)
    {
        m_packet = packet;
        m_hasPacket = true;
    }
    QHash<QString, QStringList> values() const { return m_values; }

    // The levels of the packet parser; each stops at its own end element
    // or at the first XML error.
    void parseXmp(const QByteArray &packet);
    void readXmpmeta(QXmlStreamReader &reader);
    void readRDF(QXmlStreamReader &reader);
    void readDescription(QXmlStreamReader &reader);
    void readXmpElement(QXmlStreamReader &reader, const QString &name);
    void readElementArray(QXmlStreamReader &reader, const QString &name,
                          const QString &containerName);

    // The property names read; any other element is ignored.
    static const QStringList &propertyNames();

private:
    void addValue(const QString &name, const QString &text);

    QString m_filePath;
    QByteArray m_packet;
    bool m_hasPacket = false;
    QHash<QString, QStringList> m_values;
};
