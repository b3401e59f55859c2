/*
 * Converts between a reply's citation cluster and the text of a field code.
 */
#include "wordPluginBridge/CitationFieldCode.h"

#include "libCorvanta/JsonUtils.h"

QString clusterToFieldCode(const QVariantMap &reply)
{
    const QVariant cluster = reply.value(QStringLiteral("citationCluster"));
    return QStringLiteral("ADDIN CSL_CITATION %1")
            .arg(QString::fromUtf8(JsonUtils::formatJson(cluster, false)));
}

QVariantMap jsonFromFieldCode(const QString &fieldCode)
{
    // Taking the outermost braces drops the prefix and any trailing text: from "ADDIN CSL_CITATION
    // {"a":{}} x" just {"a":{}} is parsed.
    const int first = fieldCode.indexOf(QLatin1Char('{'));
    const int last = fieldCode.lastIndexOf(QLatin1Char('}'));
    if (first < 0 || last < 0)
        return QVariantMap();
    return JsonUtils::parseObject(fieldCode.mid(first, last - first + 1).toUtf8());
}
