#include "BibtexFuzzInput.h"

#include <QBuffer>

#include "importExport/BibtexParser.h"
#include "importExport/BibtexTextDecoder.h"
#include "importExport/LatexCommandParser.h"

// The encoder's own rewrites before it encodes: what decode(encode(text))
// gives back at best.
static QString bibtexFuzzExpectedRoundTrip(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    return text;
}

QString checkBibtexFuzzInput(const QByteArray &data)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    BibtexParser parser(&buffer);
    while (parser.hasNext()) {
        const BibtexParser::Entry entry = parser.next();
        entry.authors();
        entry.year();
        entry.month();
        entry.day();
        entry.pages();
        entry.note();
    }

    parser.warnings();

    const QString text = QString::fromUtf8(data);
    BibtexTextDecoder::removeBraces(BibtexTextDecoder::decode(text));

    // As loaded without a library: no special characters, so only crashes
    // and hangs count.
    static const LatexCommandParser *plain = [] {
        auto *latex = new LatexCommandParser;
        latex->addStandardMappings(LatexCommandParser::NeverEscape);
        return latex;
    }();
    plain->decode(plain->encode(text));
    plain->decode(text);

    // With the special characters every character of the text is either
    // written as is or escaped, so decoding must give the text back.
    static const LatexCommandParser *escaping = [] {
        auto *latex = new LatexCommandParser;
        latex->addStandardMappings(LatexCommandParser::NeverEscape);
        latex->addMappings(LatexCommandParser::specialCharacters,
                           LatexCommandParser::ParserStates(LatexCommandParser::TextMode)
                                   | LatexCommandParser::MathMode);
        latex->addMappings(LatexCommandParser::specialCharacters_MathMode,
                           LatexCommandParser::MathMode);
        return latex;
    }();
    const QString encoded = escaping->encode(text);
    const QString decoded = escaping->decode(encoded);
    const QString expected = bibtexFuzzExpectedRoundTrip(text);
    if (decoded != expected) {
        return QStringLiteral(
                       "decode(encode(text)) differs: text \"%1\", encoded \"%2\", decoded \"%3\"")
                .arg(expected, encoded, decoded);
    }
    return QString();
}
