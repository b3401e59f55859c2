/*
 * Runs a plug-in command through files in a shared folder: handleCommand reads the arguments,
 * handleCommandInternal picks the server operation by the command's name, and the answers go back
 * as one list of text fields. The position of a field is its only label, so the order and number
 * of fields are part of the protocol with the plug-in. A server error is saved in a file of its
 * own, which a later "lastError" command can read.
 */
#include "wordPluginBridge/CiteCommandHandler.h"

#include "wordPluginBridge/ArgsFile.h"
#include "wordPluginBridge/PluginComServer.h"

namespace {

QString citeCommandBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

CiteCommandHandler::CiteCommandHandler(PluginComServer *pluginClient)
    : m_pluginClient(pluginClient)
{ }

QString CiteCommandHandler::argsFilePath(const QString &directory)
{
    return directory + QLatin1String("/mac-word-plugin-args.txt");
}

QString CiteCommandHandler::resultsFilePath(const QString &directory)
{
    return directory + QLatin1String("/mac-word-plugin-results.txt");
}

QString CiteCommandHandler::resultReadyFilePath(const QString &directory)
{
    return directory + QLatin1String("/mac-word-plugin-result-ready.txt");
}

QString CiteCommandHandler::lastErrorFilePath(const QString &directory)
{
    return directory + QLatin1String("/mac-word-plugin-last-error.txt");
}

QString CiteCommandHandler::handleCommand(const QString &command, const QString &directory)
{
    bool ok = false;
    // A missing argument file means no arguments.
    const QStringList args = readArgsFile(argsFilePath(directory), &ok);
    const QStringList results = handleCommandInternal(command, directory, args);
    // The count is in bytes, not fields: the single answer "true" is four UTF-16 units and gives
    // 8, while an empty list gives 0.
    const int count = writeArgsFile(resultsFilePath(directory), results, &ok);
    // Each command runs in a process of its own: the plug-in asks for the
    // reason of a failure in the next run.
    const QString error = m_pluginClient->lastError();
    // "lastError" is left out because it only reports an error and must not store one anew. A run
    // without an error leaves the file as it was, and the returned count is not affected by this
    // write.
    if (!error.isEmpty() && command != QLatin1String("lastError"))
        writeFile(lastErrorFilePath(directory), error, &ok);
    return QString::number(count);
}

QStringList CiteCommandHandler::handleCommandInternal(const QString &command,
                                                      const QString &directory,
                                                      const QStringList &args)
{
    // Set before the dispatch, so the folder is known to the server whichever operation runs next.
    m_pluginClient->setTempDirectory(directory);
    PluginComServer *server = m_pluginClient;
    // value() gives an empty string past the end, so a command sent with too few arguments does
    // not index out of range.
    const auto arg = [&args](int n) { return args.value(n); };

    if (command == QLatin1String("setPort")) {
        server->setPort(arg(0));
        return {};
    }
    if (command == QLatin1String("setWordProcessor")) {
        server->setWordProcessor(arg(0), arg(1));
        return {};
    }
    if (command == QLatin1String("getFieldCodeFromCitationEditor"))
        return {server->getFieldCodeFromCitationEditor(arg(0))};
    if (command == QLatin1String("getFieldCodeFromUuid"))
        return {server->getFieldCodeFromUuid(arg(0))};
    if (command == QLatin1String("getCitationStyleFromDialog"))
        return {server->getCitationStyleFromDialog(arg(0))};
    if (command == QLatin1String("getCitationStylePresentationType"))
        return {QString::number(server->getCitationStylePresentationType())};
    if (command == QLatin1String("setCitationStyle"))
        return {server->setCitationStyle(arg(0))};
    if (command == QLatin1String("formatCitationsAndBibliography"))
        return formatCitationsAndBibliography(args);
    if (command == QLatin1String("isCorvantaRunning"))
        return {citeCommandBool(server->isCorvantaRunning())};
    if (command == QLatin1String("launchCorvanta"))
        return {citeCommandBool(server->launchCorvanta())};
    if (command == QLatin1String("mergeFields"))
        return {server->mergeFields(args)};
    if (command == QLatin1String("checkManualFormatAndGetFieldCode"))
        return {server->checkManualFormatAndGetFieldCode(arg(0), arg(1))};
    if (command == QLatin1String("undoManualFormat"))
        return {server->undoManualFormat(arg(0))};
    if (command == QLatin1String("hasManualEdit"))
        return {citeCommandBool(server->hasManualEdit(arg(0)))};
    if (command == QLatin1String("getUserAccount"))
        return {server->getUserAccount()};
    if (command == QLatin1String("getUserUuid"))
        return {server->getUserUuid()};
    if (command == QLatin1String("getRecentStyles")) {
        QStringList styleIds;
        QStringList styleNames;
        server->getRecentStyles(styleIds, styleNames);
        QStringList results {QString::number(styleIds.size())};
        // The count comes first, then id and name in pairs: two styles make five fields. A missing
        // name becomes an empty field, which keeps the pairs aligned.
        for (int k = 0; k < styleIds.size(); ++k)
            results << styleIds.at(k) << styleNames.value(k);
        return results;
    }
    if (command == QLatin1String("corvantaProcessId"))
        return {QString::number(server->corvantaProcessId())};
    if (command == QLatin1String("lastError")) {
        // An error from this process wins over the stored one. Reading splits the stored text at
        // separators, so the join restores it; without a readable file the answer is one empty
        // field.
        const QString error = server->lastError();
        if (!error.isEmpty())
            return {error};
        bool ok = false;
        return {readArgsFile(lastErrorFilePath(directory), &ok).join(argsFileSeparator)};
    }
    if (command == QLatin1String("getDorazerCitationStyleId"))
        return {server->getDorazerCitationStyleId()};
    return {};
}

QStringList CiteCommandHandler::formatCitationsAndBibliography(const QStringList &args)
{
    PluginComServer *server = m_pluginClient;
    server->setCitationStyle(args.value(0));
    // Comes before the adds, so that the indexes used below count this command's citations from 0.
    server->resetCitations();
    // Style, then one (field code, text, note index) triple per citation; a
    // last triple without its note index still counts.
    int count = 0;
    // With 7 arguments i takes 1 and 4, giving two citations. With 6 the second has no note index
    // and gets 0; with 5 its lone field code is ignored.
    for (int i = 1; i + 1 < args.size(); i += 3) {
        server->addCitation(args.at(i), args.at(i + 1), args.value(i + 2).toInt());
        ++count;
    }

    const bool formatted = server->formatCitationsAndBibliography();
    QStringList results {citeCommandBool(formatted)};
    // A failure answers with just two fields, "false" and the citation index, so the plug-in must
    // look at the first field before reading on.
    if (!formatted) {
        results << QString::number(server->lastErrorCitationIndex());
        return results;
    }
    results << server->getCitationStyleId() << server->getFormattedBibliography();
    // Four fields per citation, in the order they were added, follow the three leading ones: two
    // citations make 3 + 2 * 4 = 11 fields.
    for (int k = 0; k < count; ++k) {
        results << server->getFieldCode(k) << server->getFormattedCitation(k)
                << server->getPreviouslyFormattedCitation(k)
                << server->getPlainTextFormattedCitation(k);
    }
    return results;
}
