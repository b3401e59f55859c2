#include "AbbreviationsEventUtils.h"

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "shared/settings/Settings.h"

namespace AbbreviationsEventUtils {

void recordCreatedList(EventLog *log, const QString &name)
{
    log->recordEvent(
            Event(Event::PublicationAbbreviationsListCreated).addAttribute(Event::Name, name));
}

void recordDeletedList(EventLog *log, const QString &name)
{
    log->recordEvent(
            Event(Event::PublicationAbbreviationsListDeleted).addAttribute(Event::Name, name));
}

void recordAbbreviationChanged(EventLog *log, const QString &publication,
                               const QString &oldAbbreviation, const QString &newAbbreviation,
                               const QString &listName)
{
    Event event(Event::PublicationAbbreviationChanged);
    event.addAttribute(Event::AbbreviationList, listName)
            .addAttribute(Event::PublicationName, publication)
            .addAttribute(Event::Original, oldAbbreviation)
            .addAttribute(Event::Modified, newAbbreviation);
    log->recordEvent(event);
}

void registerOptions(EventLog *log, Settings *settings)
{
    Event event(Event::PublicationAbbreviationsOptions);
    event.addAttribute(Event::PublicationAbbreviationsCurrentList,
                       settings->value(Settings::View_PublicationAbbreviationsList).toString())
            .addAttribute(Event::PublicationAbbreviationsIncludePeriods,
                          settings->value(Settings::View_CitationStyleIncludePeriods).toBool());
    log->recordEvent(event);
}

} // namespace AbbreviationsEventUtils
