/*
 * Holds parsed JSON against seven Zotero answer types and reports the first one whose reading
 * breaks a promise. A text that parses goes as one value to zoteroReadProblem for the types in a
 * table; that function reads it, writes it through writeZotero, reads the result again and
 * compares the two written texts. Input that is not JSON, or that a type refuses with an error
 * text, counts as no problem.
 */
#include "ZoteroAnswerFuzzInput.h"

#include "libCorvanta/JsonUtils.h"
#include "openapi/ZoteroApiCollectionList.h"
#include "openapi/ZoteroApiDeleted.h"
#include "openapi/ZoteroApiItemList.h"
#include "openapi/ZoteroApiItemTypeList.h"
#include "openapi/ZoteroApiMultiCreateCollectionResponse.h"
#include "openapi/ZoteroApiMultiCreateFileResponse.h"
#include "openapi/ZoteroApiMultiCreateItemResponse.h"

namespace {

// Records take the writeNulls switch, lists do not.
template<typename T>
auto writeZotero(const T &value) -> decltype(QVariant(T::toQVariant(value, false)))
{
    return T::toQVariant(value, false);
}

// The trailing return types choose between the two: an overload whose toQVariant call does not
// compile for T drops out, so a type that accepted both calls would be ambiguous.
template<typename T>
auto writeZotero(const T &value) -> decltype(QVariant(T::toQVariant(value)))
{
    return T::toQVariant(value);
}

// One reading: the verdict must match the text, and what reads must read
// alike once more from the JSON it writes.
template<typename T>
QString zoteroReadProblem(const char *type, const QVariant &value)
{
    bool ok = false;
    QString error;
    const T read = T::fromQVariant(value, &ok, error);
    // Both mismatches count: success with an error text, and refusal without one.
    if (ok != error.isEmpty())
        return QStringLiteral("%1: ok %2 with the text '%3'")
                .arg(QLatin1String(type))
                .arg(ok)
                .arg(error);
    if (!ok)
        return QString();

    // From here on written texts are compared, not the input: the first reading may drop or
    // normalise something, but the second must change nothing more.
    const QByteArray written = JsonUtils::formatJson(writeZotero(read));
    bool parsed = false;
    const QVariant again = JsonUtils::parse(written, &parsed);
    bool againOk = false;
    QString againError;
    const T reread = T::fromQVariant(again, &againOk, againError);
    if (!parsed || !againOk)
        return QStringLiteral("%1: what was written does not read again: %2 (%3)")
                .arg(QLatin1String(type), againError, QString::fromUtf8(written));
    const QByteArray rewritten = JsonUtils::formatJson(writeZotero(reread));
    if (rewritten != written)
        return QStringLiteral("%1: read again as %2, first read as %3")
                .arg(QLatin1String(type), QString::fromUtf8(rewritten), QString::fromUtf8(written));
    return QString();
}

} // namespace

QString zoteroAnswerProblems(const QByteArray &json)
{
    bool parsed = false;
    const QVariant value = JsonUtils::parse(json, &parsed);
    if (!parsed)
        return QString();
    using Reader = QString (*)(const char *, const QVariant &);
    // The name in a row only labels the problem text; the function pointer picks the type.
    static const QPair<const char *, Reader> readers[] = {
            {"ZoteroApiItemList", &zoteroReadProblem<ZoteroApiItemList>},
            {"ZoteroApiCollectionList", &zoteroReadProblem<ZoteroApiCollectionList>},
            {"ZoteroApiDeleted", &zoteroReadProblem<ZoteroApiDeleted>},
            {"ZoteroApiItemTypeList", &zoteroReadProblem<ZoteroApiItemTypeList>},
            {"ZoteroApiMultiCreateCollectionResponse",
             &zoteroReadProblem<ZoteroApiMultiCreateCollectionResponse>},
            {"ZoteroApiMultiCreateItemResponse",
             &zoteroReadProblem<ZoteroApiMultiCreateItemResponse>},
            {"ZoteroApiMultiCreateFileResponse",
             &zoteroReadProblem<ZoteroApiMultiCreateFileResponse>},
    };
    for (const auto &reader : readers) {
        const QString problem = reader.second(reader.first, value);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}
