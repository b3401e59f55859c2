/*
 * Declares free functions that share no state: what they need comes in as arguments, except for
 * the setting overload without a value, which reads the global settings. A caller picks the
 * function for the action, passes its log and is done, since the event is built and recorded
 * within the call. The prefixes "record" and "register" make no difference in behaviour.
 * addPdfInformationToEvent() and isSecretSetting() are the two helpers that record nothing; the
 * first can prepare an event that is then passed to registerEvent().
 */
#pragma once

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "data/DeduplicationItem.h"
#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "localData/Event.h"
#include "shared/settings/Settings.h"

// Forward declarations are enough, as the two classes appear here only behind pointers and
// references.
class DocumentFile;
class EventLog;

// The recorders of the user interface's usage events: each builds one event
// with a fixed type and fixed attributes and records it into the given log.
namespace EventUtils {

// Only the width and height of the rectangle are recorded.
void recordApplicationStartupEvent(EventLog *log, const QRect &screen);
void recordCloseApplicationEvent(EventLog *log, const QString &windowSize);
void recordSwitchToMainTabEvent(EventLog *log);
// True records CorvantaFocusIn, false CorvantaFocusOut.
void recordCorvantaFocusChange(EventLog *log, bool focusGained);
void recordRefreshDocumentsTextProcessor(EventLog *log, int documentCount, const QString &styleId,
                                         const QString &styleLocale);
// groupRemoteId matters only when isGroup is true.
void recordChangeFolderGroup(EventLog *log, bool isGroup, const QString &groupRemoteId,
                             const QString &name);
void recordCitationEditorBringCorvanta(EventLog *log);
void recordCitationEditorOk(EventLog *log);
void recordCitationEditorCancel(EventLog *log);
void registerStartApplicationSettingsView(EventLog *log, const QString &selectedView,
                                          const QString &styleId);
// Takes an event the caller has already filled in.
void registerEvent(EventLog *log, const Event &event);
void recordCorvantaLinkClicked(EventLog *log, const QUrl &link, const QString &trackingCode);
// One event per merged field that was not merely suggested; one without
// field details when there is none.
void recordMergeEvent(
        EventLog *log, const QString &documentId, const QStringList &sourceIds,
        const QHash<DocumentEnums::Field, DeduplicationItem::FieldInformation> &mergedFields,
        bool manualMerge);
// Writes one event with all source ids joined, however many there are; unlike a merge, it carries
// no field details.
void recordUndoMergeEvent(EventLog *log, const QString &documentId, const QStringList &sourceIds,
                          bool manualMerge);
// The manual flag is stored under ManualMerge, as for merges.
void recordNotADuplicate(EventLog *log, const QString &documentId, const QStringList &otherIds,
                         bool manual);
void recordRecommendedDocumentAccept(EventLog *log, const QString &documentId);
void recordInactivityPeriod(EventLog *log, int seconds);
void recordSuggestedPdfImport(EventLog *log, int added, int ignored, bool dontAskAgain);
// A non-empty errorMessage replaces resultCount, so pass an empty one on success.
void recordCatalogSearchExecuted(EventLog *log, const QString &query, int resultCount,
                                 const QString &errorMessage);
void recordCatalogSearchMoreResults(EventLog *log, const QString &query);
void recordCatalogSearchResultsExamined(EventLog *log, const QString &query, int resultCount,
                                        int documentsAdded);
void recordCatalogSearchAdded(EventLog *log, const QString &query, const QString &folder,
                              int resultIndex, const QString &method, const QString &catalogId,
                              const QString &fileHash);
void recordWidgetViewed(EventLog *log, const QString &widgetName);
// The document must not be null; its uuid is read at once.
void recordViewCatalog(EventLog *log, Document *document);
// DocumentId is set for each document in turn: the event carries the last.
void recordSendDocumentsToTextProcessor(EventLog *log, const QString &textProcessor,
                                        QList<Document::Pointer> documents);
void recordCopyCitations(EventLog *log, const QString &styleId,
                         const QList<Document::Pointer> &documents);
// The document must not be null. before and after are recorded as Original and Modified, so
// swapping them reverses the meaning of the event.
void registerDocumentFieldChange(EventLog *log, Document::Pointer document,
                                 const QString &changeReason, DocumentEnums::Field field,
                                 const QString &before, const QString &after);
// Records both the document's uuid and the file's hash.
void recordOpenPdfFolder(EventLog *log, const Document::Pointer &document, const DocumentFile &file);
// Records nothing: sets DocumentId, and FileHash when a file is given.
void addPdfInformationToEvent(Event *event, const QString &documentId, const DocumentFile *file);
// The value of a secret setting (password, token, API key) is never
// recorded: it is replaced by SecretSettingValue.
void recordSettingChanged(EventLog *log, Settings::Key key);
// Use this one when the new value is at hand; secrets may be passed, since the mask is applied
// inside.
void recordSettingChanged(EventLog *log, Settings::Key key, const QString &value);
// errorMessage takes the place of resultCount in the same way as for a catalog search.
void recordRelatedDocsExecuted(EventLog *log, const QString &id, int inputCount, int resultCount,
                               const QString &errorMessage);
void recordRelatedDocsResultsExamined(EventLog *log, const QString &id, int resultCount,
                                      int documentsAdded);
void recordRelatedDocsAdded(EventLog *log, const QString &id, const QString &folder, int countAdded,
                            const QString &indexes, const QString &method);
void recordFilterSelectionChange(EventLog *log, DocumentEnums::Field field);
// Stored as the text "Show" or "Hide" under Action.
void recordFilterViewVisibilityChange(EventLog *log, bool visible);
void recordZoteroKeepSynced(EventLog *log, bool on);
void recordZoteroAuthorizationFinished(EventLog *log, bool succeeded);
void recordZoteroImportSucceeded(EventLog *log);
void recordZoteroExportSucceeded(EventLog *log);
// Pass the received status first and the expected one second: both are plain ints, so the compiler
// will not notice a swap.
void recordZoteroApiCallFailed(EventLog *log, int actualHttpStatus, int expectedHttpStatus,
                               const QString &resourceAddress, const QString &errorMessage);

// The size is left open, so sizeof cannot be used on it outside the source file that defines it.
extern const char SecretSettingValue[];
// Keys unknown to it are reported as not secret.
bool isSecretSetting(Settings::Key key);

} // namespace EventUtils
