#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

class QMimeData;

// Turns dropped or pasted data into the URLs to import: a URL list first,
// then web addresses in plain text, then the links of an HTML fragment.
// Does not own the data and must not outlive it.
class MimeDataParser
{
public:
    explicit MimeDataParser(const QMimeData *mimeData);

    const QMimeData *mimeData() const;
    QList<QUrl> parseUrlList() const;

    // The formats a drop of URLs may come in, most specific first.
    static QStringList urlMimeFormats();
    static bool mimeDataSupportsMimeType(const QMimeData *mimeData, const QStringList &formats);

    // Hooks for inspecting drops while debugging; they report nothing.
    static void debugPrintMimeData(const QMimeData *mimeData);
    void debugPrintMimeData() const;

private:
    const QMimeData *m_mimeData;
};
