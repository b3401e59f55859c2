/*
 * Splits the input into a first line and a rest and puts them through the import plug-in's note,
 * date, field, name and tag rules. Each check in ZoteroFuzz returns an empty string or the first
 * broken rule in words, and checkZoteroFuzzInput passes on the first failure. The checks build
 * their own documents, so none depends on what another left behind.
 */
#include "ZoteroFuzzInput.h"

#include <QStringList>

#include "data/Document.h"
#include "importExport/ZoteroImportPlugin.h"

namespace ZoteroFuzz {

QString checkNote(const QString &note, const QString &firstLine)
{
    const QString converted = ZoteroImportPlugin::prepareNote(note);
    if (converted != ZoteroImportPlugin::prepareNote(note))
        return QStringLiteral("the note converts differently the second time");
    // The last rule runs until none of its pattern is left.
    if (converted.contains(QLatin1String("</div>")))
        return QStringLiteral("a division end is left in the note");
    const QString attachment = ZoteroImportPlugin::attachmentNote(firstLine, note);
    if (!attachment.startsWith(QLatin1String("<m:bold>")) || !attachment.endsWith(converted))
        return QStringLiteral("the attachment note does not end in its converted note");
    return QString();
}

// The date rule by its description: the first word, split at "-", keeps
// year and month when it has three parts or more.
QString checkDate(const QString &value)
{
    // An untouched document supplies the year and month expected when the rule sets nothing, so
    // the check does not assume what the defaults are.
    const Document::Pointer fresh = Document::create();
    const Document::Pointer document = Document::create();
    ZoteroImportPlugin::applyFieldValue(document, QStringLiteral("date"), value);
    const QStringList words = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList parts
            = words.isEmpty() ? QStringList() : words.first().split(QLatin1Char('-'));
    int year = fresh->fieldValue<int>(DocumentEnums::YearField);
    int month = fresh->fieldValue<int>(DocumentEnums::MonthField);
    // From "2020-05-17 10:00" the first word gives 2020 and 5; "2020-05" has two parts and leaves
    // the defaults. A part that is no number gives 0, so "x-13-1" expects year 0 and month 13,
    // with no range check on the month.
    if (parts.size() >= 3) {
        bool ok = false;
        year = parts.at(0).toInt(&ok);
        year = ok ? year : 0;
        month = parts.at(1).toInt(&ok);
        month = ok ? month : 0;
    }
    if (document->fieldValue<int>(DocumentEnums::YearField) != year
        || document->fieldValue<int>(DocumentEnums::MonthField) != month)
        return QStringLiteral("the date rule set another year or month");
    return QString();
}

QString checkFields(const QString &name, const QString &value)
{
    const Document::Pointer document = Document::create();
    // A page count is set first, then the input's own field, so the final pages value has to win
    // over whatever either left behind.
    ZoteroImportPlugin::applyFieldValue(document, QStringLiteral("numPages"),
                                        QStringLiteral("120"));
    ZoteroImportPlugin::applyFieldValue(document, name, value);
    ZoteroImportPlugin::applyFieldValue(document, QStringLiteral("pages"), QStringLiteral("1-10"));
    if (document->fieldValue<QString>(DocumentEnums::PagesField) != QLatin1String("1-10"))
        return QStringLiteral("a later pages value did not replace the number of pages");
    // No url at all is accepted here; more than one is not, even when the input's field name was
    // itself url.
    ZoteroImportPlugin::applyFieldValue(document, QStringLiteral("url"), value);
    if (document->urls().size() > 1)
        return QStringLiteral("a url did not replace the ones before");
    return QString();
}

QString checkNamesAndTags(const QString &firstName, const QString &lastName)
{
    const QStringList parts = ZoteroImportPlugin::nameParts(firstName, lastName);
    if (parts.isEmpty() || parts.last() != lastName)
        return QStringLiteral("the last name is not the last part");
    // The loop stops before the last part, which is the last name as given and may hold blanks or
    // commas.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (parts.at(i).isEmpty() || parts.at(i).contains(QLatin1Char(','))
            || parts.at(i).contains(QLatin1Char(' ')))
            return QStringLiteral("a given name keeps a comma or a blank");
    }
    // Equal length means that a separator is replaced by one character, not dropped.
    const QString tag = ZoteroImportPlugin::cleanTag(firstName + lastName);
    if (tag.contains(QLatin1Char(',')) || tag.contains(QLatin1Char(';'))
        || tag.size() != firstName.size() + lastName.size())
        return QStringLiteral("the tag keeps a separator or changed its length");
    return QString();
}

} // namespace ZoteroFuzz

QString checkZoteroFuzzInput(const QByteArray &data)
{
    const QString text = QString::fromUtf8(data);
    const int lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString firstLine = lineEnd < 0 ? text : text.left(lineEnd);
    const QString rest = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    // The list is built before the loop starts, so all five checks run even when the first one
    // fails.
    for (const QString &failure :
         {ZoteroFuzz::checkNote(text, firstLine), ZoteroFuzz::checkDate(text),
          ZoteroFuzz::checkDate(rest), ZoteroFuzz::checkFields(firstLine, rest),
          ZoteroFuzz::checkNamesAndTags(firstLine, rest)}) {
        if (!failure.isEmpty())
            return failure;
    }
    return QString();
}
