#pragma once

#include <QFlags>
#include <QString>

#include <functional>

class FormatStream;
class QIODevice;
class QTextStream;

// The text of one document file, page by page: given a device, it reports
// its page count and writes the text of a range of pages, optionally with
// format runs. A cancel callback lets long extractions stop early. One
// extractor is used by one thread at a time.
class TextExtractor
{
public:
    enum ExtractFlag {
        // Words of every rotation, not only horizontal left-to-right ones.
        IncludeRotatedText = 0x2,
    };
    Q_DECLARE_FLAGS(ExtractFlags, ExtractFlag)

    using CancelCallback = std::function<bool()>;

    TextExtractor() = default;
    virtual ~TextExtractor();

    TextExtractor(const TextExtractor &) = delete;
    TextExtractor &operator=(const TextExtractor &) = delete;

    // The device is not owned; it must stay valid while the extractor uses it.
    virtual void setDevice(QIODevice *device);
    virtual int pageCount() const = 0;
    // Appends the text of count pages from the zero-based firstPage (-1: to
    // the end) to out, and with formats the runs of what this call wrote,
    // counted from 0. False when there was nothing to extract from or the
    // extraction was canceled.
    virtual bool extractText(QTextStream *out, int firstPage, int count, ExtractFlags flags,
                             FormatStream *formats)
            = 0;
    virtual int extractorVersion() const = 0;
    virtual QString extractorName() const = 0;

    QIODevice *device() const { return m_device; }
    void setCancelCallback(const CancelCallback &callback) { m_cancelCallback = callback; }
    bool isCanceled() const { return m_cancelCallback ? m_cancelCallback() : false; }

private:
    QIODevice *m_device = nullptr;
    CancelCallback m_cancelCallback;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TextExtractor::ExtractFlags)
