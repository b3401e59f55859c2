#pragma once

#include <QString>

class EventLog;
class Settings;

// The usage events of the journal abbreviation lists.
namespace AbbreviationsEventUtils {

void recordCreatedList(EventLog *log, const QString &name);
void recordDeletedList(EventLog *log, const QString &name);
void recordAbbreviationChanged(EventLog *log, const QString &publication,
                               const QString &oldAbbreviation, const QString &newAbbreviation,
                               const QString &listName);
// The options in force: current list and whether periods are kept.
void registerOptions(EventLog *log, Settings *settings);

} // namespace AbbreviationsEventUtils
