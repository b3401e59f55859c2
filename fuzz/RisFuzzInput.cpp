/*
 * Reads an input entry by entry through one of three parser and plugin pairs, checks each entry
 * and converts the ones that are not empty. The loop is shared as a template; the public functions
 * only choose the pair. One parser and one plugin serve all entries of an input.
 */
#include "RisFuzzInput.h"

#include <QBuffer>

#include "importExport/OvidMedlarsFileParser.h"
#include "importExport/OvidMedlarsImportPlugin.h"
#include "importExport/PubmedNbibFileParser.h"
#include "importExport/PubmedNbibImportPlugin.h"
#include "importExport/RisFileParser.h"
#include "importExport/RisImportPlugin.h"
#include "importExport/RisTextStream.h"

namespace RisFuzzInput {

// Every field must come back from the merged query, in file order.
QString checkEntry(const RisFileParser::Entry &entry)
{
    QStringList tags = entry.fields();
    // Counted before the duplicates go: tags AU, AU, TI give 3, the query then asks for AU and TI,
    // and it must still return three values.
    const int count = tags.size();
    tags.removeDuplicates();
    const QStringList values = entry.fieldValues(tags);
    if (values.size() != count)
        return QStringLiteral("%1 fields but %2 values").arg(count).arg(values.size());
    // With count above 0 the size test has already shown that values is not empty, so first() is
    // valid.
    if (count > 0 && entry.firstValue(tags) != values.first())
        return QStringLiteral("the first value is not the first of all values");
    return QString();
}

template<typename Parser, typename Plugin>
QString checkInput(const QByteArray &data)
{
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    RisTextStream stream(&buffer);
    Parser parser {ImportJob::Pointer(new ImportJob)};
    Plugin plugin;
    while (!stream.atEnd()) {
        const int before = stream.pos();
        const RisFileParser::Entry entry = parser.parseEntry(&stream);
        // An entry that consumes nothing would keep this loop from ending, so the position must
        // grow every time.
        if (stream.pos() <= before)
            return QStringLiteral("the reader did not move at %1").arg(before);
        const QString failure = checkEntry(entry);
        if (!failure.isEmpty())
            return failure;
        if (!entry.isEmpty())
            plugin.convertEntryToDocument(entry);
    }
    return QString();
}

} // namespace RisFuzzInput

QString checkRisFuzzInput(const QByteArray &data)
{
    return RisFuzzInput::checkInput<RisFileParser, RisImportPlugin>(data);
}

QString checkPubmedNbibFuzzInput(const QByteArray &data)
{
    return RisFuzzInput::checkInput<PubmedNbibFileParser, PubmedNbibImportPlugin>(data);
}

QString checkOvidMedlarsFuzzInput(const QByteArray &data)
{
    return RisFuzzInput::checkInput<OvidMedlarsFileParser, OvidMedlarsImportPlugin>(data);
}
