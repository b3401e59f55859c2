/*
 * Turns user interface actions into Event objects and passes them to the caller's EventLog. Apart
 * from registerEvent(), which forwards a finished event, the recorders build a local event, add
 * attributes in a chain and end in log->recordEvent(), directly or through a helper, so nothing is
 * held between calls. File-local helpers cover the shapes that recur: a bare type, a relation
 * between documents, a count or an error, and document ids. The log pointer is dereferenced
 * unchecked, so callers must pass a real log. Setting changes run through one overload that masks
 * secrets before the event is recorded.
 */
#include "EventUtils.h"

#include "data/DocumentFile.h"

#include <QMetaEnum>

#include "localData/EventLog.h"

namespace EventUtils {

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be private to this source file.
const char SecretSettingValue[] = "<hidden>";

namespace {

// For events whose type says everything: no attribute is added.
void recordSimpleEvent(EventLog *log, Event::Type type)
{
    log->recordEvent(Event(type));
}

// Shared by undo-merge and not-a-duplicate, which differ only in type. The ids become one string,
// so the list a, b is recorded as "a,b" and an empty list as an empty string. Commas inside an id
// are not escaped, so the string can be split again only if the ids contain none.
void recordDocumentRelation(EventLog *log, Event::Type type, const QString &documentId,
                            const QStringList &ids, bool manual)
{
    Event event(type);
    event.addAttribute(Event::DocumentId, documentId)
            .addAttribute(Event::SourcesIds, ids.join(QLatin1Char(',')))
            .addAttribute(Event::ManualMerge, manual);
    log->recordEvent(event);
}

// A count, or the error message in its place when there is one.
void addCountOrError(Event &event, int count, const QString &errorMessage)
{
    // Exactly one of the two attributes is set. A count of 0 with an empty message is recorded as
    // Count 0; with the message "timeout" the count is dropped, whatever it was.
    if (errorMessage.isEmpty())
        event.addAttribute(Event::Count, count);
    else
        event.addAttribute(Event::ErrorMessage, errorMessage);
}

} // namespace

void recordApplicationStartupEvent(EventLog *log, const QRect &screen)
{
    Event event(Event::StartApplication);
    // Width fills %1 and height %2, so a 1920 by 1080 screen gives "1920x1080"; the rectangle's
    // position is ignored.
    event.addAttribute(Event::ScreenResolution,
                       QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()));
    log->recordEvent(event);
}

void recordCloseApplicationEvent(EventLog *log, const QString &windowSize)
{
    // The size arrives as ready text and is recorded unchanged, unlike the startup event, which
    // formats its own.
    log->recordEvent(Event(Event::CloseApplication).addAttribute(Event::WindowSize, windowSize));
}

void recordSwitchToMainTabEvent(EventLog *log)
{
    recordSimpleEvent(log, Event::SwitchToMainWindowTab);
}

void recordCorvantaFocusChange(EventLog *log, bool focusGained)
{
    // The direction of the change is carried by the event type alone; there is no attribute to
    // read it from.
    recordSimpleEvent(log, focusGained ? Event::CorvantaFocusIn : Event::CorvantaFocusOut);
}

void recordRefreshDocumentsTextProcessor(EventLog *log, int documentCount, const QString &styleId,
                                         const QString &styleLocale)
{
    Event event(Event::RefreshDocumentsTextProcessor);
    event.addAttribute(Event::DocumentsCount, documentCount)
            .addAttribute(Event::StyleId, styleId)
            .addAttribute(Event::StyleLocale, styleLocale);
    log->recordEvent(event);
}

void recordChangeFolderGroup(EventLog *log, bool isGroup, const QString &groupRemoteId,
                             const QString &name)
{
    // The flag picks both the type and the attributes: groupRemoteId is ignored for a library even
    // if it is not empty, while Name is set in both cases.
    Event event(isGroup ? Event::SelectGroup : Event::SelectLibrary);
    if (isGroup)
        event.addAttribute(Event::GroupRemoteId, groupRemoteId);
    event.addAttribute(Event::Name, name);
    log->recordEvent(event);
}

void recordCitationEditorBringCorvanta(EventLog *log)
{
    recordSimpleEvent(log, Event::CitationEditorBringCorvanta);
}

void recordCitationEditorOk(EventLog *log)
{
    recordSimpleEvent(log, Event::CitationEditorOk);
}

void recordCitationEditorCancel(EventLog *log)
{
    recordSimpleEvent(log, Event::CitationEditorCancel);
}

void registerStartApplicationSettingsView(EventLog *log, const QString &selectedView,
                                          const QString &styleId)
{
    Event event(Event::StartApplicationSettingsView);
    event.addAttribute(Event::SelectedView, selectedView).addAttribute(Event::StyleId, styleId);
    log->recordEvent(event);
}

void registerEvent(EventLog *log, const Event &event)
{
    // The event is recorded as it stands, with no check of its type or attributes, so the caller
    // must have completed it.
    log->recordEvent(event);
}

void recordCorvantaLinkClicked(EventLog *log, const QUrl &link, const QString &trackingCode)
{
    Event event(Event::CorvantaLinkClick);
    // toString() uses QUrl's default formatting, which decodes some percent-encoded characters, so
    // the recorded text can differ from the encoded link.
    event.addAttribute(Event::Url, link.toString()).addAttribute(Event::TrackingCode, trackingCode);
    log->recordEvent(event);
}

// The document id, source ids and manual flag are set once and stay on the event through the loop,
// while each field overwrites Field, FieldSource and Original. With two fields from other sources
// and a third from MergeSuggestedSource, the log receives two events. QHash has no defined order,
// so the order of those events must not be relied on.
void recordMergeEvent(
        EventLog *log, const QString &documentId, const QStringList &sourceIds,
        const QHash<DocumentEnums::Field, DeduplicationItem::FieldInformation> &mergedFields,
        bool manualMerge)
{
    Event event(Event::DocumentsMerge);
    event.addAttribute(Event::DocumentId, documentId)
            .addAttribute(Event::SourcesIds, sourceIds.join(QLatin1Char(',')))
            .addAttribute(Event::ManualMerge, manualMerge);
    // Supplies the enumerator names, so the source is recorded as a word rather than a number;
    // renaming an enumerator therefore changes what is logged.
    const QMetaEnum sources = QMetaEnum::fromType<DocumentEnums::FieldSource>();
    bool recorded = false;
    for (auto it = mergedFields.cbegin(); it != mergedFields.cend(); ++it) {
        if (it.value().source == DocumentEnums::MergeSuggestedSource)
            continue;
        // The same event each time: the previous field's details are replaced.
        event.addAttribute(Event::Field, DocumentEnums::nameFromField(it.key()))
                .addAttribute(Event::FieldSource,
                              QLatin1String(sources.valueToKey(it.value().source)))
                .addAttribute(Event::Original, it.value().value);
        log->recordEvent(event);
        recorded = true;
    }
    // Reached with false for an empty hash as well as for one holding suggested fields alone;
    // without this call such a merge would leave no trace in the log.
    if (!recorded)
        log->recordEvent(event);
}

void recordUndoMergeEvent(EventLog *log, const QString &documentId, const QStringList &sourceIds,
                          bool manualMerge)
{
    recordDocumentRelation(log, Event::DocumentsUndoMerge, documentId, sourceIds, manualMerge);
}

void recordNotADuplicate(EventLog *log, const QString &documentId, const QStringList &otherIds,
                         bool manual)
{
    // The other ids land in SourcesIds, the same attribute as a merge's sources, so a reader must
    // tell the two meanings apart by the event type.
    recordDocumentRelation(log, Event::DocumentNotADuplicate, documentId, otherIds, manual);
}

void recordRecommendedDocumentAccept(EventLog *log, const QString &documentId)
{
    log->recordEvent(
            Event(Event::RecommendedDocumentAccept).addAttribute(Event::DocumentId, documentId));
}

void recordInactivityPeriod(EventLog *log, int seconds)
{
    // No conversion is made here: the caller supplies whole seconds.
    log->recordEvent(
            Event(Event::InactivityPeriod).addAttribute(Event::InactivityPeriodSeconds, seconds));
}

void recordSuggestedPdfImport(EventLog *log, int added, int ignored, bool dontAskAgain)
{
    Event event(Event::SuggestedPdfImport);
    // Recorded whatever the counts are, 0 included.
    event.addAttribute(Event::DocumentsAddedCount, added)
            .addAttribute(Event::DocumentsIgnoredCount, ignored)
            .addAttribute(Event::DontAskAgainChecked, dontAskAgain);
    log->recordEvent(event);
}

void recordCatalogSearchExecuted(EventLog *log, const QString &query, int resultCount,
                                 const QString &errorMessage)
{
    Event event(Event::CatalogSearchExecuted);
    // The query is set apart from the outcome, so a failed search is still recorded with the text
    // that was searched for.
    event.addAttribute(Event::SearchQuery, query);
    addCountOrError(event, resultCount, errorMessage);
    log->recordEvent(event);
}

void recordCatalogSearchMoreResults(EventLog *log, const QString &query)
{
    log->recordEvent(
            Event(Event::CatalogSearchMoreResults).addAttribute(Event::SearchQuery, query));
}

void recordCatalogSearchResultsExamined(EventLog *log, const QString &query, int resultCount,
                                        int documentsAdded)
{
    Event event(Event::CatalogSearchResultsExamined);
    // The two counts are independent attributes and are not checked against each other.
    event.addAttribute(Event::SearchQuery, query)
            .addAttribute(Event::Count, resultCount)
            .addAttribute(Event::DocumentsAddedCount, documentsAdded);
    log->recordEvent(event);
}

void recordCatalogSearchAdded(EventLog *log, const QString &query, const QString &folder,
                              int resultIndex, const QString &method, const QString &catalogId,
                              const QString &fileHash)
{
    Event event(Event::CatalogSearchAddedDocument);
    // The index is stored as the caller counts it, whether from 0 or from 1, so its base must stay
    // the same across callers for events to be comparable.
    event.addAttribute(Event::SearchQuery, query)
            .addAttribute(Event::Folder, folder)
            .addAttribute(Event::Index, resultIndex)
            .addAttribute(Event::Method, method)
            .addAttribute(Event::Id, catalogId)
            .addAttribute(Event::FileHash, fileHash);
    log->recordEvent(event);
}

void recordWidgetViewed(EventLog *log, const QString &widgetName)
{
    log->recordEvent(Event(Event::WidgetViewed).addAttribute(Event::Name, widgetName));
}

namespace {

// The document is dereferenced at once and the recorders that use this helper do not check it
// either, so the caller must rule out null.
QString documentUuid(const Document *document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

// Returns the event it was given, so that the call can sit inside recordEvent(). An empty list
// adds no DocumentId at all; for documents with the uuids u1 and u2, u1 is set first and then
// replaced by u2.
Event &addDocumentIds(Event &event, const QList<Document::Pointer> &documents)
{
    for (const Document::Pointer &document : documents)
        event.addAttribute(Event::DocumentId, documentUuid(document.data()));
    return event;
}

} // namespace

void recordViewCatalog(EventLog *log, Document *document)
{
    log->recordEvent(Event(Event::ViewCatalog).addAttribute(Event::DocumentId, documentUuid(document)));
}

void recordSendDocumentsToTextProcessor(EventLog *log, const QString &textProcessor,
                                        QList<Document::Pointer> documents)
{
    Event event(Event::SendDocumentsToTextProcessor);
    event.addAttribute(Event::TextProcessor, textProcessor);
    // The event has to be a named variable here: a temporary would not bind to the helper's
    // non-const reference.
    log->recordEvent(addDocumentIds(event, documents));
}

void recordCopyCitations(EventLog *log, const QString &styleId, const QList<Document::Pointer> &documents)
{
    Event event(Event::CopyCitations);
    event.addAttribute(Event::StyleId, styleId);
    log->recordEvent(addDocumentIds(event, documents));
}

void registerDocumentFieldChange(EventLog *log, Document::Pointer document, const QString &changeReason,
                                 DocumentEnums::Field field, const QString &before, const QString &after)
{
    // Both values are text, so the caller converts the field's content beforehand. They are not
    // compared: a call with equal values still records an event.
    Event event(Event::DocumentModified);
    event.addAttribute(Event::DocumentId, documentUuid(document.data()))
            .addAttribute(Event::Original, before)
            .addAttribute(Event::Modified, after)
            .addAttribute(Event::Field, DocumentEnums::nameFromField(field))
            .addAttribute(Event::ChangeReason, changeReason);
    log->recordEvent(event);
}

void recordOpenPdfFolder(EventLog *log, const Document::Pointer &document, const DocumentFile &file)
{
    Event event(Event::OpenContainingFolder);
    // The file is a reference in this function, so the pointer passed on is not null and FileHash
    // gets set.
    addPdfInformationToEvent(&event, documentUuid(document.data()), &file);
    log->recordEvent(event);
}

void addPdfInformationToEvent(Event *event, const QString &documentId, const DocumentFile *file)
{
    event->addAttribute(Event::DocumentId, documentId);
    // Without a file the attribute is left off rather than set to an empty value, so a reader can
    // tell that no file was involved.
    if (file)
        event->addAttribute(Event::FileHash, file->hash());
}

// The single place that decides what is masked; both recordSettingChanged() overloads ask it. A
// key that is not listed counts as public, so a new password, token or key setting must be added
// here, or its value goes into the log as plain text.
bool isSecretSetting(Settings::Key key)
{
    switch (key) {
    case Settings::CorvantaWeb_OAuth2AccessToken:
    case Settings::CorvantaWeb_OAuth2AccessTokenCommandLine:
    case Settings::CorvantaWeb_OAuth2RefreshToken:
    case Settings::CorvantaWeb_OAuth2RefreshTokenCommandLine:
    case Settings::CorvantaWeb_ProxyPassword:
    case Settings::Zotero_ApiKey:
    case Settings::CorvantaWeb_OAuth2ClientSecret:
    case Settings::Zotero_OAuthClientSecret:
        return true;
    default:
        return false;
    }
}

// Reads the value as it is at the time of the call, so the change must already be stored in the
// global settings for the event to show the new value.
void recordSettingChanged(EventLog *log, Settings::Key key)
{
    // A secret is not even read: the event carries the mask only.
    const QString value
            = isSecretSetting(key) ? QString() : Settings::global()->value(key).toString();
    // The empty string passed for a secret is not what gets recorded: the other overload tests the
    // key again and puts the mask in.
    recordSettingChanged(log, key, value);
}

// Tests the key itself instead of relying on the caller, so a secret handed in directly is masked
// too: Zotero_ApiKey with the value "abc" is recorded with SecretSettingValue, and "abc" goes no
// further.
void recordSettingChanged(EventLog *log, Settings::Key key, const QString &value)
{
    Event event(Event::SettingChanged);
    // valueToKey() returns null for a number outside the enum, which QLatin1String turns into an
    // empty string, so such a key is recorded without a name.
    event.addAttribute(Event::SettingKey,
                       QLatin1String(QMetaEnum::fromType<Settings::Key>().valueToKey(key)))
            .addAttribute(Event::SettingValue,
                          isSecretSetting(key) ? QString::fromLatin1(SecretSettingValue) : value);
    log->recordEvent(event);
}

void recordRelatedDocsExecuted(EventLog *log, const QString &id, int inputCount, int resultCount,
                               const QString &errorMessage)
{
    Event event(Event::RelatedDocsExecuted);
    // InputCount is set whether or not the request succeeded; the outcome then follows as a count
    // or an error, as for catalog searches.
    event.addAttribute(Event::Id, id).addAttribute(Event::InputCount, inputCount);
    addCountOrError(event, resultCount, errorMessage);
    log->recordEvent(event);
}

void recordRelatedDocsResultsExamined(EventLog *log, const QString &id, int resultCount,
                                      int documentsAdded)
{
    Event event(Event::RelatedDocsResultsExamined);
    event.addAttribute(Event::Id, id)
            .addAttribute(Event::Count, resultCount)
            .addAttribute(Event::DocumentsAddedCount, documentsAdded);
    log->recordEvent(event);
}

void recordRelatedDocsAdded(EventLog *log, const QString &id, const QString &folder, int countAdded,
                            const QString &indexes, const QString &method)
{
    Event event(Event::RelatedDocsAdded);
    // One event can cover several documents: the indexes arrive as one ready string whose format
    // is up to the caller.
    event.addAttribute(Event::Id, id)
            .addAttribute(Event::Folder, folder)
            .addAttribute(Event::DocumentsAddedCount, countAdded)
            .addAttribute(Event::Indexes, indexes)
            .addAttribute(Event::Method, method);
    log->recordEvent(event);
}

void recordFilterSelectionChange(EventLog *log, DocumentEnums::Field field)
{
    // The field goes in by name, so the entry does not depend on the enum's numeric values.
    log->recordEvent(Event(Event::FilterByField)
                             .addAttribute(Event::Field, DocumentEnums::nameFromField(field)));
}

void recordFilterViewVisibilityChange(EventLog *log, bool visible)
{
    // The two words are fixed literals that do not pass through tr(), so the recorded action is
    // the same in every interface language.
    log->recordEvent(
            Event(Event::FilterVisibility)
                    .addAttribute(Event::Action,
                                  visible ? QStringLiteral("Show") : QStringLiteral("Hide")));
}

void recordZoteroKeepSynced(EventLog *log, bool on)
{
    // As with the focus events, the state is told by the type and not by an attribute.
    recordSimpleEvent(log, on ? Event::ZoteroApiKeepSyncedOn : Event::ZoteroApiKeepSyncedOff);
}

void recordZoteroAuthorizationFinished(EventLog *log, bool succeeded)
{
    recordSimpleEvent(log,
                      succeeded ? Event::ZoteroApiAuthorizationSucceded
                                : Event::ZoteroApiAuthorizationFailed);
}

void recordZoteroImportSucceeded(EventLog *log)
{
    recordSimpleEvent(log, Event::ZoteroApiImportSucceeded);
}

void recordZoteroExportSucceeded(EventLog *log)
{
    recordSimpleEvent(log, Event::ZoteroApiExportSucceeded);
}

void recordZoteroApiCallFailed(EventLog *log, int actualHttpStatus, int expectedHttpStatus,
                               const QString &resourceAddress, const QString &errorMessage)
{
    Event event(Event::ZoteroApiFailure);
    // Both codes are kept so that the mismatch can be read from this one event, for example 403
    // received where 200 was expected. The function does not check that they differ.
    event.addAttribute(Event::ZoteroApiActualHttpCode, actualHttpStatus)
            .addAttribute(Event::ZoteroApiExpectedHttpCode, expectedHttpStatus)
            .addAttribute(Event::ZoteroApiResourceAddress, resourceAddress)
            .addAttribute(Event::ErrorMessage, errorMessage);
    log->recordEvent(event);
}

} // namespace EventUtils
