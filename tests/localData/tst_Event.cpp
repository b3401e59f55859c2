/*
 * Pins down the Event value type: the names and numbers of its two enums, name lookup, attribute
 * storage, comparison and debug output. The enum tests compare the meta-object's keys with literal
 * lists in which a name's position is its number, so reordering or renaming an enumerator makes
 * them fail. The remaining tests build events through set, which can be chained, and read them
 * back with get, has and attributes. The events are local to each test and nothing is shared
 * between them.
 */
#include "common/TestRegistry.h"

#include "localData/Event.h"

#include <QDateTime>
#include <QMetaEnum>
#include <QtTest>

namespace {

// Returns the keys in declaration order, provided the values run 0, 1, 2 and so on without gaps or
// repeats. Otherwise it returns a single message in place of the keys, so the caller's list
// comparison fails and shows the reason. With values 0, 1, 3 the loop stops at i = 2 and returns
// "value 2 out of order".
QStringList eventTestEnumKeys(const QMetaEnum &metaEnum)
{
    QStringList keys;
    for (int i = 0; i < metaEnum.keyCount(); ++i) {
        if (metaEnum.value(i) != i)
            return {QStringLiteral("value %1 out of order").arg(i)};
        keys << QLatin1String(metaEnum.key(i));
    }
    return keys;
}

} // namespace

class EventTest : public QObject
{
    Q_OBJECT

private slots:
    void typeNamesAreStoredData()
    {
        // The index of a name is the value the enumerator must have: NoTypeSet is 0,
        // StartApplication 1. A name inserted in the middle would renumber all that follow. The
        // pieces are joined by the compiler, so each one but the last must end in a blank.
        const QStringList expected
                = QStringLiteral("NoTypeSet StartApplication OpenPdfInInternalViewer "
                                 "OpenFileInExternalViewer OpenContainingFolder "
                                 "SwitchToPdfInternalViewer SwitchToMainWindowTab ToolBarAction "
                                 "CloseApplication ClosePdfInternalViewer "
                                 "CorvantaFocusOut CorvantaFocusIn FullScreenIn FullScreenOut "
                                 "ChangeTabToDetails ChangeTabToNotes "
                                 "ChangeTabToContents ChangeTabToEnrichments ViewCatalog "
                                 "ViewPrintDialog SendDocumentsToTextProcessor "
                                 "CopyCitations RefreshDocumentsTextProcessor "
                                 "StartApplicationSettingsView SettingsViewChanged "
                                 "SettingsStyleChanged SelectLibrary SelectGroup CitationEditorOk "
                                 "CitationEditorCancel "
                                 "CitationEditorBringCorvanta DocumentModified PdfPageChanged "
                                 "ExportAnnotatedPDF PrintAnnotatedPDF "
                                 "CorvantaLinkClick QuickstartImport Import DocumentsMerge "
                                 "DocumentsUndoMerge DocumentNotADuplicate "
                                 "RecommendedDocumentAccept InactivityPeriod SuggestedPdfImport "
                                 "OnBoardingProgress OnBoardingMessage "
                                 "OnBoardingSetups CatalogSearchExecuted "
                                 "CatalogSearchResultsExamined CatalogSearchMoreResults "
                                 "CatalogSearchAddedDocument ViewerEntitySearch ViewerEntityView "
                                 "ViewerEntityLinkClicked "
                                 "MyPublicationsDialogResponse WidgetViewed "
                                 "PublicationAbbreviationsListCreated "
                                 "PublicationAbbreviationsListDeleted "
                                 "PublicationAbbreviationChanged PublicationAbbreviationsOptions "
                                 "SettingChanged RelatedDocsExecuted RelatedDocsResultsExamined "
                                 "RelatedDocsAdded ConnectivityChecked "
                                 "TableOfContentsItemOpened TableOfContentsItemSelected "
                                 "TableOfContentsViewed TableOfContentsErrorReport "
                                 "EnrichmentItemSelected EnrichmentItemOpened "
                                 "EnrichmentTableDataCopied EnrichmentsViewed "
                                 "EnrichmentErrorReport SyncCompleted SyncError SyncFailed "
                                 "SyncRestarted UpdateDocumentDetails "
                                 "FilterByField FilterVisibility UserInteraction "
                                 "ToolbarProfileOpened ToolbarProfileFetchFailed "
                                 "ZoteroApiKeepSyncedOn ZoteroApiKeepSyncedOff "
                                 "ZoteroApiAuthorizationSucceded "
                                 "ZoteroApiAuthorizationFailed ZoteroApiImportSucceeded "
                                 "ZoteroApiExportSucceeded ZoteroApiFailure")
                          .split(QLatin1Char(' '));
        // Checks the list itself before it is used. A blank missing between two pieces would fuse
        // two names into one and show up here as a lower count.
        QCOMPARE(expected.size(), 91);
        QCOMPARE(eventTestEnumKeys(QMetaEnum::fromType<Event::Type>()), expected);
        // typeName gives back the enumerator's own spelling letter for letter, so renaming an
        // enumerator also changes the name that goes with the data.
        QCOMPARE(Event::typeName(Event::ZoteroApiAuthorizationSucceded),
                 QStringLiteral("ZoteroApiAuthorizationSucceded"));
    }

    void attributeNamesAreStoredData()
    {
        // The names are in alphabetical order except for UnknownAttribute, which comes last with
        // value 61. Adding a name at its alphabetical place would shift the numbers after it: one
        // put before Count would move Count from 5 to 6.
        const QStringList expected
                = QStringLiteral("AbbreviationList Action ApiRequestStatus ApiRequestTraceId "
                                 "ChangeReason Count DataSource DocumentId "
                                 "DocumentsAddedCount DocumentsCount DocumentsIgnoredCount "
                                 "DontAskAgainChecked Duration ErrorMessage "
                                 "ErrorType Field FieldSource FileHash Folder GroupRemoteId Id "
                                 "Importer InactivityPeriodSeconds Index "
                                 "Indexes InputCount ItemType ListSelectionsHistory Location "
                                 "ManualMerge Method Modified Name Online "
                                 "Original Page Progress PublicationAbbreviationsCurrentList "
                                 "PublicationAbbreviationsIncludePeriods "
                                 "PublicationAbbreviationsUseInBibtex PublicationName Rank "
                                 "Referrer ScreenResolution SearchQuery "
                                 "SelectedView SettingKey SettingValue SourcesIds Status StyleId "
                                 "StyleLocale SyncAction TextProcessor "
                                 "TrackingCode Url UserComment WindowSize ZoteroApiActualHttpCode "
                                 "ZoteroApiExpectedHttpCode "
                                 "ZoteroApiResourceAddress UnknownAttribute")
                          .split(QLatin1Char(' '));
        QCOMPARE(expected.size(), 62);
        QCOMPARE(eventTestEnumKeys(QMetaEnum::fromType<Event::Attribute>()), expected);
    }

    // Each name is looked up in both enums. One found in only one of them must give the fallback
    // of the other: NoTypeSet for types, UnknownAttribute for attributes. Case is ignored in both
    // lookups, and an empty name is treated like an unknown one.
    void namesReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("attribute");
        QTest::newRow("exact") << "CopyCitations" << int(Event::CopyCitations)
                               << int(Event::UnknownAttribute);
        QTest::newRow("lower case")
                << "import" << int(Event::Import) << int(Event::UnknownAttribute);
        QTest::newRow("attribute, upper case")
                << "DOCUMENTID" << int(Event::NoTypeSet) << int(Event::DocumentId);
        QTest::newRow("unknown") << "NoSuchName" << int(Event::NoTypeSet)
                                 << int(Event::UnknownAttribute);
        QTest::newRow("empty") << "" << int(Event::NoTypeSet) << int(Event::UnknownAttribute);
    }

    void namesReadBack()
    {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(int, attribute);
        QCOMPARE(int(Event::typeFromName(name)), type);
        QCOMPARE(int(Event::attributeFromName(name)), attribute);
    }

    void defaultEvent()
    {
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const Event event;
        QCOMPARE(event.type(), Event::NoTypeSet);
        QCOMPARE(event.sequenceNumber(), 0);
        QVERIFY(!event.sent());
        QVERIFY(event.attributes().isEmpty());
        // Timestamps are whole seconds, so all three readings may well be equal. That is why both
        // bounds are inclusive.
        QVERIFY(event.timestamp() >= before
                && event.timestamp() <= QDateTime::currentSecsSinceEpoch());
        QVERIFY(!event.has(Event::Page));
        // Reading an attribute that was never set gives an invalid QVariant, not an error.
        QVERIFY(!event.get(Event::Page).isValid());
    }

    void longValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        // One character past the limit is the smallest input that must be cut; the row after it
        // shows that a text of exactly the limit stays whole.
        const QString longText(Event::MaximumValueLength + 1, QLatin1Char('x'));
        const QString exactText(Event::MaximumValueLength, QLatin1Char('y'));
        QTest::newRow("one too long")
                << QVariant(longText) << QVariant(longText.left(Event::MaximumValueLength));
        QTest::newRow("exactly the limit") << QVariant(exactText) << QVariant(exactText);
        // The limit applies to a plain string value only. A byte array of twice the limit and a
        // list holding an overlong string are both stored unchanged.
        const QByteArray bytes(Event::MaximumValueLength * 2, 'b');
        QTest::newRow("byte array") << QVariant(bytes) << QVariant(bytes);
        const QStringList list {longText + longText};
        QTest::newRow("list") << QVariant(list) << QVariant(list);
    }

    void longValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        Event event(Event::Import);
        event.set(Event::SearchQuery, value);
        QCOMPARE(event.get(Event::SearchQuery), stored);
        // Equality of two QVariants can in some cases convert one side to the type of the other,
        // so the stored type is checked separately.
        QCOMPARE(event.get(Event::SearchQuery).userType(), stored.userType());

        // Replacing cuts the same way.
        event.set(Event::SearchQuery, QStringLiteral("short"));
        // The short text in between makes sure that a real replacement takes place. The count of 1
        // then shows that setting the same attribute three times leaves a single entry.
        event.set(Event::SearchQuery, value);
        QCOMPARE(event.get(Event::SearchQuery), stored);
        QCOMPARE(event.attributes().size(), 1);
    }

    void replacingKeepsPosition()
    {
        Event event(Event::PdfPageChanged);
        // Setting Page again overwrites its value where it stands: the result is Page = 2, then
        // Url = "a", not Url followed by Page. The order matters because comparison and debug text
        // both depend on it.
        event.set(Event::Page, 1).set(Event::Url, QStringLiteral("a")).set(Event::Page, 2);
        const QVector<Event::AttributeValue> attributes = event.attributes();
        QCOMPARE(attributes.size(), 2);
        QCOMPARE(attributes.at(0).first, Event::Page);
        QCOMPARE(attributes.at(0).second, QVariant(2));
        QCOMPARE(attributes.at(1).first, Event::Url);
        QVERIFY(event.has(Event::Url));
    }

    void equality()
    {
        Event first(Event::Import);
        first.set(Event::Importer, QStringLiteral("BibTeX")).set(Event::DocumentsCount, 3);
        first.setTimestamp(100);
        first.setSequenceNumber(1);
        Event second(Event::Import);
        second.set(Event::Importer, QStringLiteral("BibTeX")).set(Event::DocumentsCount, 3);
        second.setTimestamp(200);
        second.setSequenceNumber(2);
        second.setSent(true);
        // Timestamp, sequence number and sent flag differ here, so none of them takes part in
        // equality. The ordering does tell the events apart: two events can be equal and still
        // have one less than the other, which matters when sorting or searching by either.
        QVERIFY(first == second);
        QVERIFY(first < second);

        Event reordered(Event::Import);
        // Same type and same values, set in the opposite order. Attributes are compared as a
        // sequence, so the events differ.
        reordered.set(Event::DocumentsCount, 3).set(Event::Importer, QStringLiteral("BibTeX"));
        QVERIFY(first != reordered);

        // The copy carries the same attributes in the same order, which leaves the type as the
        // sole difference between the two.
        Event otherType = first;
        otherType.setType(Event::QuickstartImport);
        QVERIFY(first != otherType);
    }

    void debugText()
    {
        Event event(Event::CopyCitations);
        event.setSequenceNumber(7);
        event.set(Event::StyleId, QStringLiteral("apa")).set(Event::Count, 2);
        QString text;
        // The QDebug object is a temporary that ends with this statement, so text is complete when
        // it is compared. The attributes come out in the order they were set, joined by commas,
        // inside the quotes that QDebug puts around a string.
        QDebug(&text) << event;
        // Automatic spacing is back on afterwards: hence the final blank.
        QCOMPARE(text,
                 QStringLiteral(
                         "Event(7,CopyCitations attributes.count() = 2) \"StyleId=apa,Count=2\" "));
    }
};

CORVANTA_TEST_CLASS(EventTest)
#include "tst_Event.moc"
