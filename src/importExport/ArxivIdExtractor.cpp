#include "importExport/ArxivIdExtractor.h"

#include <QRegExp>

void ArxivIdExtractor::extract(const QString &text, Document::Pointer document)
{
    // The newer yymm.number form first: it wins when both occur.
    static const char *const patterns[] = {
            "arXiv:(\\d{4}\\.\\d{4,})(|v\\d+)",
            "arXiv:[a-z\\-]+(\\.[A-Z]+)?/\\d{7}(|v\\d+)",
    };
    for (const char *pattern : patterns) {
        QRegExp expression(QLatin1String(pattern), Qt::CaseSensitive);
        if (expression.indexIn(text) >= 0
            && document->fieldValue<QString>(Document::ArxivIdField).isEmpty())
            document->setFieldValue(Document::ArxivIdField, expression.cap(0));
    }
}
