/*
 * Checks the helper functions that turn user actions into recorded events. Most are covered by one
 * table: each data row pairs a recorder, a function that gets a log, with the event it should
 * leave there, and recorders() runs it on a fresh fake log and compares type, attributes, order
 * and value types. Merges have a slot of their own because one call can record several events. The
 * last slots go through the global settings, both to read a value that was not passed in and to
 * prove that secret values stay out of the log.
 */
#include "common/TestRegistry.h"

#include "data/DocumentFile.h"

#include "localData/EventUtils.h"
#include "localData/FakeEventLog.h"

#include <QtTest>

#include <functional>

using EventRecorder = std::function<void(EventLog *)>;
// Lets the test data table carry a std::function as a column, both in addColumn() and in QFETCH.
// It has to stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(EventRecorder)

class EventUtilsTest : public QObject
{
    Q_OBJECT

private:
    // Attributes are set in the order listed, and recorders() compares by position, so the order
    // in each list is part of the expectation. Sequence number and timestamp are left alone.
    static Event expected(Event::Type type, const QVector<Event::AttributeValue> &attributes = {})
    {
        Event event(type);
        for (const Event::AttributeValue &pair : attributes)
            event.set(pair.first, pair.second);
        return event;
    }

    // Taking the recorder as EventRecorder turns the lambda into the column's type. Streaming a
    // lambda straight into the row would not fit, since every lambda has a type of its own.
    static void addRow(const char *name, EventRecorder recorder, const Event &event)
    {
        QTest::newRow(name) << recorder << event;
    }

private slots:
    // The lambdas are only stored here and run later in recorders(), after this function has
    // returned. They must therefore capture by value or use statics; a reference to a local would
    // dangle by then.
    void recorders_data()
    {
        QTest::addColumn<EventRecorder>("recorder");
        QTest::addColumn<Event>("event");
        using namespace EventUtils;
        const QString query = QStringLiteral("graphene");

        addRow(
                "start-up",
                [](EventLog *log) {
                    // A QRect built from two points includes both corners, so 0 to 1439 is 1440
                    // wide and 0 to 899 is 900 high, which gives "1440x900".
                    recordApplicationStartupEvent(log, QRect(QPoint(0, 0), QPoint(1439, 899)));
                },
                expected(Event::StartApplication,
                         {{Event::ScreenResolution, QStringLiteral("1440x900")}}));
        addRow(
                "close",
                [](EventLog *log) { recordCloseApplicationEvent(log, QStringLiteral("800x600")); },
                expected(Event::CloseApplication,
                         {{Event::WindowSize, QStringLiteral("800x600")}}));
        addRow(
                "main tab", [](EventLog *log) { recordSwitchToMainTabEvent(log); },
                expected(Event::SwitchToMainWindowTab));
        // The flag picks the event type and is not stored as an attribute, so both of its values
        // need a row.
        addRow(
                "focus in", [](EventLog *log) { recordCorvantaFocusChange(log, true); },
                expected(Event::CorvantaFocusIn));
        addRow(
                "focus out", [](EventLog *log) { recordCorvantaFocusChange(log, false); },
                expected(Event::CorvantaFocusOut));
        addRow(
                "refresh",
                [](EventLog *log) {
                    recordRefreshDocumentsTextProcessor(log, 4, QStringLiteral("apa"),
                                                        QStringLiteral("en-GB"));
                },
                expected(Event::RefreshDocumentsTextProcessor,
                         {{Event::DocumentsCount, 4},
                          {Event::StyleId, QStringLiteral("apa")},
                          {Event::StyleLocale, QStringLiteral("en-GB")}}));
        addRow(
                "library",
                [](EventLog *log) {
                    // With false the choice counts as a library: the remote id "r1" is passed in
                    // but must not show up in the event.
                    recordChangeFolderGroup(log, false, QStringLiteral("r1"),
                                            QStringLiteral("My Library"));
                },
                expected(Event::SelectLibrary, {{Event::Name, QStringLiteral("My Library")}}));
        addRow(
                "group",
                [](EventLog *log) {
                    // With true the same call becomes a group event, which has the remote id ahead
                    // of the name.
                    recordChangeFolderGroup(log, true, QStringLiteral("r1"), QStringLiteral("Lab"));
                },
                expected(Event::SelectGroup,
                         {{Event::GroupRemoteId, QStringLiteral("r1")},
                          {Event::Name, QStringLiteral("Lab")}}));
        addRow(
                "citation editor bring",
                [](EventLog *log) { recordCitationEditorBringCorvanta(log); },
                expected(Event::CitationEditorBringCorvanta));
        addRow(
                "citation editor ok", [](EventLog *log) { recordCitationEditorOk(log); },
                expected(Event::CitationEditorOk));
        addRow(
                "citation editor cancel", [](EventLog *log) { recordCitationEditorCancel(log); },
                expected(Event::CitationEditorCancel));
        addRow(
                "settings view",
                [](EventLog *log) {
                    registerStartApplicationSettingsView(log, QStringLiteral("Citation"),
                                                         QStringLiteral("apa"));
                },
                expected(Event::StartApplicationSettingsView,
                         {{Event::SelectedView, QStringLiteral("Citation")},
                          {Event::StyleId, QStringLiteral("apa")}}));
        addRow(
                "any event",
                [](EventLog *log) {
                    // A ready-made event goes through with its type and attributes as they are.
                    // The helper is static, so the lambda can call it without a capture.
                    registerEvent(log, expected(Event::SyncRestarted, {{Event::Count, 2}}));
                },
                expected(Event::SyncRestarted, {{Event::Count, 2}}));
        addRow(
                "link",
                [](EventLog *log) {
                    // The space in the address must come back as a space and not as its
                    // percent-encoded form.
                    recordCorvantaLinkClicked(log, QUrl(QStringLiteral("https://example.org/a b")),
                                              QStringLiteral("t1"));
                },
                expected(Event::CorvantaLinkClick,
                         {{Event::Url, QStringLiteral("https://example.org/a b")},
                          {Event::TrackingCode, QStringLiteral("t1")}}));
        addRow(
                "undo merge",
                [](EventLog *log) {
                    // The source ids are joined into one text with a comma and no space, "s1,s2",
                    // while the flag stays a boolean.
                    recordUndoMergeEvent(log, QStringLiteral("d"),
                                         {QStringLiteral("s1"), QStringLiteral("s2")}, true);
                },
                expected(Event::DocumentsUndoMerge,
                         {{Event::DocumentId, QStringLiteral("d")},
                          {Event::SourcesIds, QStringLiteral("s1,s2")},
                          {Event::ManualMerge, true}}));
        addRow(
                "not a duplicate",
                [](EventLog *log) {
                    // A single id is stored without any comma, and a false flag is recorded rather
                    // than left out.
                    recordNotADuplicate(log, QStringLiteral("d"), {QStringLiteral("o")}, false);
                },
                expected(Event::DocumentNotADuplicate,
                         {{Event::DocumentId, QStringLiteral("d")},
                          {Event::SourcesIds, QStringLiteral("o")},
                          {Event::ManualMerge, false}}));
        addRow(
                "recommended",
                [](EventLog *log) { recordRecommendedDocumentAccept(log, QStringLiteral("d")); },
                expected(Event::RecommendedDocumentAccept,
                         {{Event::DocumentId, QStringLiteral("d")}}));
        addRow(
                "inactivity", [](EventLog *log) { recordInactivityPeriod(log, 900); },
                expected(Event::InactivityPeriod, {{Event::InactivityPeriodSeconds, 900}}));
        addRow(
                "suggested import",
                [](EventLog *log) { recordSuggestedPdfImport(log, 2, 1, true); },
                expected(Event::SuggestedPdfImport,
                         {{Event::DocumentsAddedCount, 2},
                          {Event::DocumentsIgnoredCount, 1},
                          {Event::DontAskAgainChecked, true}}));
        // An empty error text means success: the number of results is recorded and no ErrorMessage
        // appears.
        addRow(
                "catalog search",
                [query](EventLog *log) { recordCatalogSearchExecuted(log, query, 25, QString()); },
                expected(Event::CatalogSearchExecuted,
                         {{Event::SearchQuery, query}, {Event::Count, 25}}));
        addRow(
                "catalog search failed",
                [query](EventLog *log) {
                    // With an error text the 25 is dropped and the message takes its place, so an
                    // event has either a count or an error.
                    recordCatalogSearchExecuted(log, query, 25, QStringLiteral("offline"));
                },
                expected(Event::CatalogSearchExecuted,
                         {{Event::SearchQuery, query},
                          {Event::ErrorMessage, QStringLiteral("offline")}}));
        addRow(
                "more results",
                [query](EventLog *log) { recordCatalogSearchMoreResults(log, query); },
                expected(Event::CatalogSearchMoreResults, {{Event::SearchQuery, query}}));
        addRow(
                "results examined",
                [query](EventLog *log) { recordCatalogSearchResultsExamined(log, query, 20, 3); },
                expected(Event::CatalogSearchResultsExamined,
                         {{Event::SearchQuery, query},
                          {Event::Count, 20},
                          {Event::DocumentsAddedCount, 3}}));
        addRow(
                "catalog added",
                [query](EventLog *log) {
                    // The call mixes several texts with one number, so each argument has its own
                    // value and two texts in the wrong order cannot pass unnoticed.
                    recordCatalogSearchAdded(log, query, QStringLiteral("F"), 7,
                                             QStringLiteral("drag"), QStringLiteral("c9"),
                                             QStringLiteral("h"));
                },
                expected(Event::CatalogSearchAddedDocument,
                         {{Event::SearchQuery, query},
                          {Event::Folder, QStringLiteral("F")},
                          {Event::Index, 7},
                          {Event::Method, QStringLiteral("drag")},
                          {Event::Id, QStringLiteral("c9")},
                          {Event::FileHash, QStringLiteral("h")}}));
        // Static because the lambdas below run after this function has returned, and a lambda can
        // use a static without capturing it. The fixed uuids allow the expected ids to be written
        // out.
        static const Document::Pointer first = Document::create(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
        static const Document::Pointer second = Document::create(QStringLiteral("{00000000-0000-4000-8000-000000000002}"));
        const QString secondId = QStringLiteral("{00000000-0000-4000-8000-000000000002}");
        addRow(
                "view catalog", [](EventLog *log) { recordViewCatalog(log, first.data()); },
                expected(Event::ViewCatalog, {{Event::DocumentId, QStringLiteral("{00000000-0000-4000-8000-000000000001}")}}));
        // Two documents go in, but an event holds one value per attribute, so a single DocumentId
        // remains: that of the last document in the list.
        addRow(
                "send to word processor",
                [](EventLog *log) { recordSendDocumentsToTextProcessor(log, QStringLiteral("Word"), {first, second}); },
                expected(Event::SendDocumentsToTextProcessor,
                         {{Event::TextProcessor, QStringLiteral("Word")}, {Event::DocumentId, secondId}}));
        // An empty list still records the event, just without a DocumentId.
        addRow(
                "send nothing",
                [](EventLog *log) { recordSendDocumentsToTextProcessor(log, QStringLiteral("Word"), {}); },
                expected(Event::SendDocumentsToTextProcessor, {{Event::TextProcessor, QStringLiteral("Word")}}));
        // The repeated document does not lead to further attributes: three entries still end in
        // one DocumentId, that of the last.
        addRow(
                "copy citations",
                [](EventLog *log) { recordCopyCitations(log, QStringLiteral("apa"), {second, first, second}); },
                expected(Event::CopyCitations, {{Event::StyleId, QStringLiteral("apa")}, {Event::DocumentId, secondId}}));
        addRow(
                "field change",
                [](EventLog *log) {
                    // The reason is the third argument but the last attribute, and the field is
                    // stored under its enum name "TitleField" rather than as a number.
                    registerDocumentFieldChange(log, second, QStringLiteral("edit"), DocumentEnums::TitleField,
                                                QStringLiteral("Old"), QStringLiteral("New"));
                },
                expected(Event::DocumentModified,
                         {{Event::DocumentId, secondId},
                          {Event::Original, QStringLiteral("Old")},
                          {Event::Modified, QStringLiteral("New")},
                          {Event::Field, QStringLiteral("TitleField")},
                          {Event::ChangeReason, QStringLiteral("edit")}}));
        addRow(
                "open pdf folder",
                [](EventLog *log) {
                    // The file gets nothing but a hash, which together with the document's id is
                    // all the event needs.
                    DocumentFile file;
                    file.setHash(QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
                    recordOpenPdfFolder(log, second, file);
                },
                expected(Event::OpenContainingFolder,
                         {{Event::DocumentId, secondId},
                          {Event::FileHash, QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709")}}));
        addRow(
                "widget", [](EventLog *log) { recordWidgetViewed(log, QStringLiteral("Related")); },
                expected(Event::WidgetViewed, {{Event::Name, QStringLiteral("Related")}}));
        addRow(
                "setting",
                [](EventLog *log) {
                    // Here the new value is passed in. The slot settingValueIsReadFromTheSettings
                    // covers the call that leaves it out.
                    recordSettingChanged(log, Settings::View_CitationStyle, QStringLiteral("apa"));
                },
                expected(Event::SettingChanged,
                         {{Event::SettingKey, QStringLiteral("View_CitationStyle")},
                          {Event::SettingValue, QStringLiteral("apa")}}));
        addRow(
                "related executed",
                [](EventLog *log) {
                    // Same rule as for the catalogue search: with an empty error text the result
                    // count 10 is recorded.
                    recordRelatedDocsExecuted(log, QStringLiteral("r"), 3, 10, QString());
                },
                expected(Event::RelatedDocsExecuted,
                         {{Event::Id, QStringLiteral("r")},
                          {Event::InputCount, 3},
                          {Event::Count, 10}}));
        addRow(
                "related failed",
                [](EventLog *log) {
                    // The error replaces the result count, but the number of input documents
                    // stays, as it was known before the search failed.
                    recordRelatedDocsExecuted(log, QStringLiteral("r"), 3, 10, QStringLiteral("e"));
                },
                expected(Event::RelatedDocsExecuted,
                         {{Event::Id, QStringLiteral("r")},
                          {Event::InputCount, 3},
                          {Event::ErrorMessage, QStringLiteral("e")}}));
        addRow(
                "related examined",
                [](EventLog *log) {
                    recordRelatedDocsResultsExamined(log, QStringLiteral("r"), 10, 1);
                },
                expected(Event::RelatedDocsResultsExamined,
                         {{Event::Id, QStringLiteral("r")},
                          {Event::Count, 10},
                          {Event::DocumentsAddedCount, 1}}));
        addRow(
                "related added",
                [](EventLog *log) {
                    // The positions arrive as ready text, "1,4", unlike the count 2 before them,
                    // which stays a number.
                    recordRelatedDocsAdded(log, QStringLiteral("r"), QStringLiteral("F"), 2,
                                           QStringLiteral("1,4"), QStringLiteral("button"));
                },
                expected(Event::RelatedDocsAdded,
                         {{Event::Id, QStringLiteral("r")},
                          {Event::Folder, QStringLiteral("F")},
                          {Event::DocumentsAddedCount, 2},
                          {Event::Indexes, QStringLiteral("1,4")},
                          {Event::Method, QStringLiteral("button")}}));
        // The field is recorded by its enum name, as for a field change.
        addRow(
                "filter field",
                [](EventLog *log) { recordFilterSelectionChange(log, DocumentEnums::TitleField); },
                expected(Event::FilterByField, {{Event::Field, QStringLiteral("TitleField")}}));
        // Here the flag does not pick the type: it becomes the word "Hide" or "Show" in the Action
        // attribute.
        addRow(
                "filter hidden",
                [](EventLog *log) { recordFilterViewVisibilityChange(log, false); },
                expected(Event::FilterVisibility, {{Event::Action, QStringLiteral("Hide")}}));
        addRow(
                "filter shown", [](EventLog *log) { recordFilterViewVisibilityChange(log, true); },
                expected(Event::FilterVisibility, {{Event::Action, QStringLiteral("Show")}}));
        // Switching on and off are two event types without attributes, so nothing but the type
        // tells them apart.
        addRow(
                "zotero synced on", [](EventLog *log) { recordZoteroKeepSynced(log, true); },
                expected(Event::ZoteroApiKeepSyncedOn));
        addRow(
                "zotero synced off", [](EventLog *log) { recordZoteroKeepSynced(log, false); },
                expected(Event::ZoteroApiKeepSyncedOff));
        addRow(
                "zotero authorised",
                [](EventLog *log) { recordZoteroAuthorizationFinished(log, true); },
                expected(Event::ZoteroApiAuthorizationSucceded));
        // A refusal is recorded as an event of its own and not passed over in silence.
        addRow(
                "zotero refused",
                [](EventLog *log) { recordZoteroAuthorizationFinished(log, false); },
                expected(Event::ZoteroApiAuthorizationFailed));
        addRow(
                "zotero import", [](EventLog *log) { recordZoteroImportSucceeded(log); },
                expected(Event::ZoteroApiImportSucceeded));
        addRow(
                "zotero export", [](EventLog *log) { recordZoteroExportSucceeded(log); },
                expected(Event::ZoteroApiExportSucceeded));
        addRow(
                "zotero failure",
                [](EventLog *log) {
                    // The actual code comes before the expected one. Both are integers, so a swap
                    // would compile; 403 against 200 makes it fail here.
                    recordZoteroApiCallFailed(log, 403, 200, QStringLiteral("/items"),
                                              QStringLiteral("forbidden"));
                },
                expected(Event::ZoteroApiFailure,
                         {{Event::ZoteroApiActualHttpCode, 403},
                          {Event::ZoteroApiExpectedHttpCode, 200},
                          {Event::ZoteroApiResourceAddress, QStringLiteral("/items")},
                          {Event::ErrorMessage, QStringLiteral("forbidden")}}));
    }

    // Runs once for each row of recorders_data(). Every recorder must leave exactly one event,
    // whatever its arguments.
    void recorders()
    {
        QFETCH(EventRecorder, recorder);
        QFETCH(Event, event);
        FakeEventLog log;
        recorder(&log);
        QCOMPARE(log.count(), 1);
        const Event recorded = log.fetchEvent(0);
        // Names are compared instead of enum values so that a failure prints something readable.
        QCOMPARE(Event::typeName(recorded.type()), Event::typeName(event.type()));
        // Has to come before the loop: QCOMPARE leaves the function on a mismatch, so at(i) below
        // stays within both lists.
        QCOMPARE(recorded.attributes().size(), event.attributes().size());
        // Same attributes, order and value types (integers stay integers).
        for (int i = 0; i < event.attributes().size(); ++i) {
            const Event::AttributeValue got = recorded.attributes().at(i);
            const Event::AttributeValue want = event.attributes().at(i);
            QCOMPARE(Event::attributeName(got.first), Event::attributeName(want.first));
            QCOMPARE(got.second, want.second);
            // Comparing two QVariants can succeed across types, for example an int 4 and a 64-bit
            // 4, so the type needs a check of its own.
            QCOMPARE(got.second.userType(), want.second.userType());
        }
        // Neither the recorders nor the fake log hand out a number, and a fresh event counts as
        // not sent.
        QCOMPARE(recorded.sequenceNumber(), 0);
        QVERIFY(!recorded.sent());
    }

    // A merge records one event per field whose value did not come from the suggested source, or
    // one plain event if there is no such field.
    void mergeEvents()
    {
        using Fields = QHash<DocumentEnums::Field, DeduplicationItem::FieldInformation>;
        const QStringList sources {QStringLiteral("s1"), QStringLiteral("s2")};
        Fields fields;
        fields.insert(DocumentEnums::TitleField,
                      {DocumentEnums::MergeSelectedSource, QStringLiteral("A title")});
        // The suggested value must leave no event: three fields go in and two events come out.
        fields.insert(DocumentEnums::YearField, {DocumentEnums::MergeSuggestedSource, 2001});
        fields.insert(DocumentEnums::AbstractField,
                      {DocumentEnums::ManualSource, QStringLiteral("Typed")});

        FakeEventLog log;
        EventUtils::recordMergeEvent(&log, QStringLiteral("d"), sources, fields, true);
        QCOMPARE(log.count(), 2);
        // The fields sit in a QHash, which has no fixed order, so the events are collected by
        // field name instead of being checked by position.
        QMap<QString, QStringList> details;
        for (int i = 0; i < log.count(); ++i) {
            const Event event = log.fetchEvent(i);
            QCOMPARE(event.type(), Event::DocumentsMerge);
            // Three attributes describe the merge (DocumentId, SourcesIds, ManualMerge) and three
            // the field (Field, FieldSource, Original). Each event repeats the first three.
            QCOMPARE(event.attributes().size(), 6);
            QCOMPARE(event.get(Event::DocumentId).toString(), QStringLiteral("d"));
            QCOMPARE(event.get(Event::SourcesIds).toString(), QStringLiteral("s1,s2"));
            QCOMPARE(event.get(Event::ManualMerge), QVariant(true));
            details.insert(event.get(Event::Field).toString(),
                           {event.get(Event::FieldSource).toString(),
                            event.get(Event::Original).toString()});
        }
        QCOMPARE(details.value(QStringLiteral("TitleField")),
                 QStringList({QStringLiteral("MergeSelectedSource"), QStringLiteral("A title")}));
        QCOMPARE(details.value(QStringLiteral("AbstractField")),
                 QStringList({QStringLiteral("ManualSource"), QStringLiteral("Typed")}));

        // Nothing but suggestions, or nothing at all: one event without field details.
        for (const Fields &suggested : {Fields {{DocumentEnums::YearField, {}}}, Fields()}) {
            // The log is shared by both rounds and still holds the events from before, which would
            // spoil the count.
            log.clear();
            EventUtils::recordMergeEvent(&log, QStringLiteral("d"), sources, suggested, false);
            QCOMPARE(log.count(), 1);
            Event plain(Event::DocumentsMerge);
            plain.set(Event::DocumentId, QStringLiteral("d"))
                    .set(Event::SourcesIds, QStringLiteral("s1,s2"))
                    .set(Event::ManualMerge, false);
            // Compares the event as a whole, so a leftover Field, FieldSource or Original would
            // fail.
            QVERIFY(log.fetchEvent(0) == plain);
        }
    }

    void settingValueIsReadFromTheSettings()
    {
        // The recorder is called without a value below and must fetch "nature" from here by
        // itself.
        Settings::global()->setValue(Settings::View_CitationStyle, QStringLiteral("nature"),
                                     Settings::RunOnlyStorage);
        FakeEventLog log;
        EventUtils::recordSettingChanged(&log, Settings::View_CitationStyle);
        // The settings are shared by the whole process, and a failing QCOMPARE returns at once.
        // Removing the value before the first check keeps it from leaking into other tests.
        Settings::global()->remove(Settings::View_CitationStyle);
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.fetchEvent(0).get(Event::SettingKey).toString(),
                 QStringLiteral("View_CitationStyle"));
        QCOMPARE(log.fetchEvent(0).get(Event::SettingValue).toString(), QStringLiteral("nature"));
    }

    // The keys travel as integers and are cast back in the test, so Settings::Key needs no meta
    // type. A further secret key is covered only once it has a row here.
    void secretSettingsAreNeverRecorded_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("proxy password") << int(Settings::CorvantaWeb_ProxyPassword);
        QTest::newRow("access token") << int(Settings::CorvantaWeb_OAuth2AccessToken);
        QTest::newRow("refresh token") << int(Settings::CorvantaWeb_OAuth2RefreshToken);
        QTest::newRow("command-line access token")
                << int(Settings::CorvantaWeb_OAuth2AccessTokenCommandLine);
        QTest::newRow("command-line refresh token")
                << int(Settings::CorvantaWeb_OAuth2RefreshTokenCommandLine);
        QTest::newRow("zotero API key") << int(Settings::Zotero_ApiKey);
        QTest::newRow("OAuth 2 client secret") << int(Settings::CorvantaWeb_OAuth2ClientSecret);
        QTest::newRow("zotero OAuth client secret") << int(Settings::Zotero_OAuthClientSecret);
    }

    // A value can reach the recorder in two ways, read from the settings or passed in by the
    // caller, and both must be masked.
    void secretSettingsAreNeverRecorded()
    {
        QFETCH(int, key);
        const auto settingKey = static_cast<Settings::Key>(key);
        const QString secret = QStringLiteral("s3cr3t-value");
        Settings::global()->setValue(settingKey, secret, Settings::RunOnlyStorage);
        FakeEventLog log;
        EventUtils::recordSettingChanged(&log, settingKey);
        EventUtils::recordSettingChanged(&log, settingKey, secret);
        // Comes before the checks for the same reason as in the slot above: a failure must not
        // leave the value behind in the global settings.
        Settings::global()->remove(settingKey);

        // Both calls still record an event; only the value is withheld.
        QCOMPARE(log.count(), 2);
        for (int i = 0; i < log.count(); ++i) {
            const Event event = log.fetchEvent(i);
            QCOMPARE(event.type(), Event::SettingChanged);
            // The placeholder stands where the value would be, so the log shows that the setting
            // changed but not to what.
            QCOMPARE(event.get(Event::SettingValue).toString(),
                     QString::fromLatin1(EventUtils::SecretSettingValue));
            // Goes through each attribute and looks for the value as part of a text, so a copy
            // under another attribute or inside a longer text is found too.
            for (const Event::AttributeValue &pair : event.attributes())
                QVERIFY(!pair.second.toString().contains(secret));
        }
    }
};

CORVANTA_TEST_CLASS(EventUtilsTest)
#include "tst_EventUtils.moc"
