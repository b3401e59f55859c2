/*
 * Defines the event that recorders fill, logs hold and the mapper stores. A recorder picks a type
 * and adds attributes through set, whose returned reference lets calls be chained. The sequence
 * number and the sent flag describe the event's place in a log and its delivery, and they stay out
 * of equality. The static name functions are the bridge to stored text, so they and the two enums
 * have to stay in step.
 */
#pragma once

#include <QDebug>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QVariant>
#include <QVector>

// One usage event: what the user did or the program observed, with typed
// attributes. Types and attributes leave the process only as their
// enumerator names, so renaming an enumerator changes stored and sent data.
class Event
{
    // Gives the class a meta-object for its enums without deriving from QObject, so events stay
    // plain values that can be copied into vectors and signals.
    Q_GADGET

public:
    // EventMapper stores names and not numbers, so inserting an entry in the middle leaves stored
    // rows readable. Names are looked up without regard to case, so two entries differing only in
    // case would both read back as the first.
    enum Type {
        NoTypeSet,
        StartApplication,
        OpenPdfInInternalViewer,
        OpenFileInExternalViewer,
        OpenContainingFolder,
        SwitchToPdfInternalViewer,
        SwitchToMainWindowTab,
        ToolBarAction,
        CloseApplication,
        ClosePdfInternalViewer,
        CorvantaFocusOut,
        CorvantaFocusIn,
        FullScreenIn,
        FullScreenOut,
        ChangeTabToDetails,
        ChangeTabToNotes,
        ChangeTabToContents,
        ChangeTabToEnrichments,
        ViewCatalog,
        ViewPrintDialog,
        SendDocumentsToTextProcessor,
        CopyCitations,
        RefreshDocumentsTextProcessor,
        StartApplicationSettingsView,
        SettingsViewChanged,
        SettingsStyleChanged,
        SelectLibrary,
        SelectGroup,
        CitationEditorOk,
        CitationEditorCancel,
        CitationEditorBringCorvanta,
        DocumentModified,
        PdfPageChanged,
        ExportAnnotatedPDF,
        PrintAnnotatedPDF,
        CorvantaLinkClick,
        QuickstartImport,
        Import,
        DocumentsMerge,
        DocumentsUndoMerge,
        DocumentNotADuplicate,
        RecommendedDocumentAccept,
        InactivityPeriod,
        SuggestedPdfImport,
        OnBoardingProgress,
        OnBoardingMessage,
        OnBoardingSetups,
        CatalogSearchExecuted,
        CatalogSearchResultsExamined,
        CatalogSearchMoreResults,
        CatalogSearchAddedDocument,
        ViewerEntitySearch,
        ViewerEntityView,
        ViewerEntityLinkClicked,
        MyPublicationsDialogResponse,
        WidgetViewed,
        PublicationAbbreviationsListCreated,
        PublicationAbbreviationsListDeleted,
        PublicationAbbreviationChanged,
        PublicationAbbreviationsOptions,
        SettingChanged,
        RelatedDocsExecuted,
        RelatedDocsResultsExamined,
        RelatedDocsAdded,
        ConnectivityChecked,
        TableOfContentsItemOpened,
        TableOfContentsItemSelected,
        TableOfContentsViewed,
        TableOfContentsErrorReport,
        EnrichmentItemSelected,
        EnrichmentItemOpened,
        EnrichmentTableDataCopied,
        EnrichmentsViewed,
        EnrichmentErrorReport,
        SyncCompleted,
        SyncError,
        SyncFailed,
        SyncRestarted,
        UpdateDocumentDetails,
        FilterByField,
        FilterVisibility,
        UserInteraction,
        ToolbarProfileOpened,
        ToolbarProfileFetchFailed,
        ZoteroApiKeepSyncedOn,
        ZoteroApiKeepSyncedOff,
        // Spelt so in stored and sent data.
        ZoteroApiAuthorizationSucceded,
        ZoteroApiAuthorizationFailed,
        ZoteroApiImportSucceeded,
        ZoteroApiExportSucceeded,
        ZoteroApiFailure,
    };
    // QMetaEnum::fromType needs this registration; without it typeName does not compile.
    Q_ENUM(Type)

    enum Attribute {
        AbbreviationList,
        Action,
        ApiRequestStatus,
        ApiRequestTraceId,
        ChangeReason,
        Count,
        DataSource,
        DocumentId,
        DocumentsAddedCount,
        DocumentsCount,
        DocumentsIgnoredCount,
        DontAskAgainChecked,
        Duration,
        ErrorMessage,
        ErrorType,
        Field,
        FieldSource,
        FileHash,
        Folder,
        GroupRemoteId,
        Id,
        Importer,
        InactivityPeriodSeconds,
        Index,
        Indexes,
        InputCount,
        ItemType,
        ListSelectionsHistory,
        Location,
        ManualMerge,
        Method,
        Modified,
        Name,
        Online,
        Original,
        Page,
        Progress,
        PublicationAbbreviationsCurrentList,
        PublicationAbbreviationsIncludePeriods,
        PublicationAbbreviationsUseInBibtex,
        PublicationName,
        Rank,
        Referrer,
        ScreenResolution,
        SearchQuery,
        SelectedView,
        SettingKey,
        SettingValue,
        SourcesIds,
        Status,
        StyleId,
        StyleLocale,
        SyncAction,
        TextProcessor,
        TrackingCode,
        Url,
        UserComment,
        WindowSize,
        ZoteroApiActualHttpCode,
        ZoteroApiExpectedHttpCode,
        ZoteroApiResourceAddress,
        // Never recorded: what an unknown stored name reads back as.
        UnknownAttribute,
    };
    // Needed by attributeName and attributeFromName in the same way as the registration of Type.
    Q_ENUM(Attribute)

    using AttributeValue = QPair<Attribute, QVariant>;

    // Longer text values are cut to this many UTF-16 code units.
    static const int MaximumValueLength = 16384;

    Event();
    // Delegates to the default constructor, so the event is stamped with the current time here
    // too.
    explicit Event(Type type);

    Type type() const { return m_type; }
    void setType(Type type) { m_type = type; }
    unsigned int timestamp() const { return m_timestamp; }
    void setTimestamp(unsigned int timestamp) { m_timestamp = timestamp; }
    // EventMapper writes this number as the row id, and saving a second event under the same id
    // replaces the first row.
    int sequenceNumber() const { return m_sequenceNumber; }
    void setSequenceNumber(int sequenceNumber) { m_sequenceNumber = sequenceNumber; }
    bool sent() const { return m_sent; }
    void setSent(bool sent) { m_sent = sent; }

    // Replaces the attribute's value in place, or appends it.
    Event &set(Attribute attribute, const QVariant &value);
    // Despite its name this can replace: it forwards to set, so an attribute already present gets
    // the new value and no second entry appears.
    Event &addAttribute(Attribute attribute, const QVariant &value)
    {
        return set(attribute, value);
    }
    bool has(Attribute attribute) const;
    // Gives an invalid QVariant when the attribute is absent.
    QVariant get(Attribute attribute) const;
    // Returns a copy that shares its data until one side changes; changing it leaves the event as
    // it was.
    QVector<AttributeValue> attributes() const { return m_attributes; }

    // Orders by sequence number alone, whereas == ignores that number: events 4 and 5 with the
    // same type and attributes are equal and still sort one before the other.
    bool operator<(const Event &other) const { return m_sequenceNumber < other.m_sequenceNumber; }

    static QString typeName(Type type);
    static QString attributeName(Attribute attribute);
    // Names compare without regard to case; the first match in enumerator
    // order wins, else NoTypeSet or UnknownAttribute.
    static Type typeFromName(const QString &name);
    static Attribute attributeFromName(const QString &name);

private:
    Type m_type = NoTypeSet;
    // Holds at most one entry per attribute, in the order of first setting; set is the only writer
    // and keeps it so.
    QVector<AttributeValue> m_attributes;
    // Seconds since 1970 UTC. It has no initialiser here, so every constructor must set it or
    // delegate to Event().
    unsigned int m_timestamp;
    bool m_sent = false;
    // Stays 0 until setSequenceNumber is called, so 0 can simply mean that no number has been
    // given.
    int m_sequenceNumber = 0;
};

// Type and attributes only: time stamp, number and sent flag do not count.
bool operator==(const Event &a, const Event &b);
bool operator!=(const Event &a, const Event &b);
QDebug operator<<(QDebug debug, const Event &event);

// Lets an Event travel inside a QVariant; EventLog also registers it by name for queued signals.
Q_DECLARE_METATYPE(Event)
