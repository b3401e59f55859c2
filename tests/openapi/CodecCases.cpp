#include "CodecCases.h"
#include "common/SameVariant.h"

#include <QHash>
#include <QtTest>

#include "libCorvanta/JsonUtils.h"
#include "openapi/OApi1Person.h"
#include "openapi/OApiAnnotationResult.h"
#include "openapi/OApiAnnotationUpdate.h"
#include "openapi/OApiAnnotationsListResult.h"
#include "openapi/OApiCanonicalDocument.h"
#include "openapi/OApiCanonicalDocumentIds.h"
#include "openapi/OApiCanonicalDocuments.h"
#include "openapi/OApiClassesList.h"
#include "openapi/OApiColor.h"
#include "openapi/OApiCrashReport.h"
#include "openapi/OApiDiscipline.h"
#include "openapi/OApiDisciplinesList.h"
#include "openapi/OApiDocumentIdentifiers.h"
#include "openapi/OApiDocumentStats.h"
#include "openapi/OApiDocumentStatsEntry.h"
#include "openapi/OApiDocumentSummary.h"
#include "openapi/OApiEducation.h"
#include "openapi/OApiEducationList.h"
#include "openapi/OApiEmployment.h"
#include "openapi/OApiEmploymentList.h"
#include "openapi/OApiEnrichmentAnnotation.h"
#include "openapi/OApiEnrichmentBoundingBox.h"
#include "openapi/OApiEnrichmentContentsFetchResult.h"
#include "openapi/OApiEnrichmentEntitiesFetchResult.h"
#include "openapi/OApiEnrichmentEntity.h"
#include "openapi/OApiEnrichmentEntitySearchResult.h"
#include "openapi/OApiEnrichmentRegion.h"
#include "openapi/OApiEvent.h"
#include "openapi/OApiEventList.h"
#include "openapi/OApiEventOrigin.h"
#include "openapi/OApiEventProperties.h"
#include "openapi/OApiFeature.h"
#include "openapi/OApiFeaturesList.h"
#include "openapi/OApiFileMetadata.h"
#include "openapi/OApiFilesMetadataResultList.h"
#include "openapi/OApiFolder.h"
#include "openapi/OApiFoldersList.h"
#include "openapi/OApiGroup.h"
#include "openapi/OApiGroupInvitation.h"
#include "openapi/OApiGroupInvitationList.h"
#include "openapi/OApiGroupInvitationResponse.h"
#include "openapi/OApiGroupInvitationResponseList.h"
#include "openapi/OApiGroupInvitations.h"
#include "openapi/OApiGroupList.h"
#include "openapi/OApiIdToUuid.h"
#include "openapi/OApiIdToUuidList.h"
#include "openapi/OApiIdToUuidMap.h"
#include "openapi/OApiIdToUuidResult.h"
#include "openapi/OApiLocation.h"
#include "openapi/OApiMetadataLookupResult.h"
#include "openapi/OApiMigratable.h"
#include "openapi/OApiMigrated.h"
#include "openapi/OApiObjectId.h"
#include "openapi/OApiObjectIdList.h"
#include "openapi/OApiPagePosition.h"
#include "openapi/OApiPagePositionList.h"
#include "openapi/OApiPerson.h"
#include "openapi/OApiPersonList.h"
#include "openapi/OApiPhoto.h"
#include "openapi/OApiPlainDocument.h"
#include "openapi/OApiPlainDocumentList.h"
#include "openapi/OApiPosition.h"
#include "openapi/OApiPrivacy.h"
#include "openapi/OApiProfile.h"
#include "openapi/OApiProfileAmendment.h"
#include "openapi/OApiProfilePrivacy.h"
#include "openapi/OApiRecentlyRead.h"
#include "openapi/OApiRecentlyReadList.h"
#include "openapi/OApiRecommendationsDetail.h"
#include "openapi/OApiRecommendationsEntry.h"
#include "openapi/OApiRecommendationsResult.h"
#include "openapi/OApiServiceStatus.h"
#include "openapi/OApiServiceStatusList.h"
#include "openapi/OApiServiceStatusMessage.h"
#include "openapi/OApiStyle.h"
#include "openapi/OApiStylesFilterResult.h"
#include "openapi/OApiStylesSearchResult.h"
#include "openapi/OApiSubdisciplinesList.h"
#include "openapi/OApiSubjectAreas.h"
#include "openapi/OApiTagsList.h"
#include "openapi/OApiUserDocument.h"
#include "openapi/OApiUserDocuments.h"
#include "openapi/OApiUserRole.h"
#include "openapi/OApiUserRoleList.h"
#include "openapi/OApiUuidToIdMap.h"
#include "openapi/OApiUuidToIdResult.h"
#include "openapi/ZoteroApiCollection.h"
#include "openapi/ZoteroApiCollectionData.h"
#include "openapi/ZoteroApiCollectionList.h"
#include "openapi/ZoteroApiCollectionNameList.h"
#include "openapi/ZoteroApiCreateCollection.h"
#include "openapi/ZoteroApiCreateCollections.h"
#include "openapi/ZoteroApiCreateItems.h"
#include "openapi/ZoteroApiCreator.h"
#include "openapi/ZoteroApiCreatorList.h"
#include "openapi/ZoteroApiDeleted.h"
#include "openapi/ZoteroApiItem.h"
#include "openapi/ZoteroApiItemData.h"
#include "openapi/ZoteroApiItemList.h"
#include "openapi/ZoteroApiItemType.h"
#include "openapi/ZoteroApiItemTypeField.h"
#include "openapi/ZoteroApiItemTypeFieldList.h"
#include "openapi/ZoteroApiItemTypeList.h"
#include "openapi/ZoteroApiLink.h"
#include "openapi/ZoteroApiLinkEnclosure.h"
#include "openapi/ZoteroApiLinks.h"
#include "openapi/ZoteroApiMultiCreateCollectionResponse.h"
#include "openapi/ZoteroApiMultiCreateCollectionSuccessfulList.h"
#include "openapi/ZoteroApiMultiCreateFailed.h"
#include "openapi/ZoteroApiMultiCreateFailedList.h"
#include "openapi/ZoteroApiMultiCreateFileResponse.h"
#include "openapi/ZoteroApiMultiCreateItemResponse.h"
#include "openapi/ZoteroApiMultiCreateItemSuccessfulList.h"
#include "openapi/ZoteroApiMultiCreateSuccessList.h"
#include "openapi/ZoteroApiMultiCreateUnchangedList.h"
#include "openapi/ZoteroApiTag.h"
#include "openapi/ZoteroApiTagList.h"

namespace {

// One type's readers: from variants, from the parsed JSON and, for the
// types of large pages, straight from the JSON text.
struct Runner
{
    CodecOutcome (*fromVariant)(const QVariant &value);
    CodecOutcome (*fromJson)(const QJsonValue &value);
    CodecOutcome (*fromText)(const QByteArray &json) = nullptr;
};

template<typename Record, typename Value>
CodecOutcome runRecord(const Value &value)
{
    CodecOutcome outcome;
    const Record record = CodecCases::read<Record>(value, &outcome.ok, outcome.error);
    outcome.written = Record::toQVariant(record, false);
    outcome.writtenWithNulls = Record::toQVariant(record, true);
    return outcome;
}

template<typename Container, typename Value>
CodecOutcome runContainer(const Value &value)
{
    CodecOutcome outcome;
    const Container container = CodecCases::read<Container>(value, &outcome.ok, outcome.error);
    outcome.written = Container::toQVariant(container);
    return outcome;
}

#define STREAMED(Type)                                                                             \
    {                                                                                              \
        QStringLiteral(#Type),                                                                     \
        {                                                                                          \
            &runRecord<Type, QVariant>, &runRecord<Type, QJsonValue>, &runRecord<Type, QByteArray> \
        }                                                                                          \
    }
#define STREAMED_CONTAINER(Type)                                                                   \
    {                                                                                              \
        QStringLiteral(#Type),                                                                     \
        {                                                                                          \
            &runContainer<Type, QVariant>, &runContainer<Type, QJsonValue>,                        \
                    &runContainer<Type, QByteArray>                                                \
        }                                                                                          \
    }
#define RECORD(Type)                                                                               \
    {                                                                                              \
        QStringLiteral(#Type),                                                                     \
        {                                                                                          \
            &runRecord<Type, QVariant>, &runRecord<Type, QJsonValue>                               \
        }                                                                                          \
    }
#define CONTAINER(Type)                                                                            \
    {                                                                                              \
        QStringLiteral(#Type),                                                                     \
        {                                                                                          \
            &runContainer<Type, QVariant>, &runContainer<Type, QJsonValue>                         \
        }                                                                                          \
    }

const QHash<QString, Runner> &runners()
{
    static const QHash<QString, Runner> table = {
            RECORD(OApi1Person),
            RECORD(OApiAnnotationResult),
            RECORD(OApiAnnotationUpdate),
            CONTAINER(OApiAnnotationsListResult),
            RECORD(OApiCanonicalDocument),
            CONTAINER(OApiCanonicalDocumentIds),
            CONTAINER(OApiCanonicalDocuments),
            CONTAINER(OApiClassesList),
            RECORD(OApiColor),
            RECORD(OApiCrashReport),
            RECORD(OApiDiscipline),
            CONTAINER(OApiDisciplinesList),
            STREAMED(OApiDocumentIdentifiers),
            RECORD(OApiDocumentStats),
            CONTAINER(OApiDocumentStatsEntry),
            RECORD(OApiDocumentSummary),
            RECORD(OApiEducation),
            CONTAINER(OApiEducationList),
            RECORD(OApiEmployment),
            CONTAINER(OApiEmploymentList),
            RECORD(OApiEnrichmentAnnotation),
            RECORD(OApiEnrichmentBoundingBox),
            RECORD(OApiEnrichmentContentsFetchResult),
            RECORD(OApiEnrichmentEntitiesFetchResult),
            RECORD(OApiEnrichmentEntity),
            CONTAINER(OApiEnrichmentEntitySearchResult),
            RECORD(OApiEnrichmentRegion),
            RECORD(OApiEvent),
            CONTAINER(OApiEventList),
            RECORD(OApiEventOrigin),
            CONTAINER(OApiEventProperties),
            RECORD(OApiFeature),
            CONTAINER(OApiFeaturesList),
            RECORD(OApiFileMetadata),
            CONTAINER(OApiFilesMetadataResultList),
            RECORD(OApiFolder),
            CONTAINER(OApiFoldersList),
            RECORD(OApiGroup),
            RECORD(OApiGroupInvitation),
            CONTAINER(OApiGroupInvitationList),
            RECORD(OApiGroupInvitationResponse),
            CONTAINER(OApiGroupInvitationResponseList),
            RECORD(OApiGroupInvitations),
            CONTAINER(OApiGroupList),
            RECORD(OApiIdToUuid),
            CONTAINER(OApiIdToUuidList),
            CONTAINER(OApiIdToUuidMap),
            RECORD(OApiIdToUuidResult),
            RECORD(OApiLocation),
            RECORD(OApiMetadataLookupResult),
            RECORD(OApiMigratable),
            RECORD(OApiMigrated),
            RECORD(OApiObjectId),
            CONTAINER(OApiObjectIdList),
            RECORD(OApiPagePosition),
            CONTAINER(OApiPagePositionList),
            STREAMED(OApiPerson),
            STREAMED_CONTAINER(OApiPersonList),
            RECORD(OApiPhoto),
            RECORD(OApiPlainDocument),
            CONTAINER(OApiPlainDocumentList),
            RECORD(OApiPosition),
            RECORD(OApiPrivacy),
            RECORD(OApiProfile),
            RECORD(OApiProfileAmendment),
            RECORD(OApiProfilePrivacy),
            RECORD(OApiRecentlyRead),
            CONTAINER(OApiRecentlyReadList),
            RECORD(OApiRecommendationsDetail),
            RECORD(OApiRecommendationsEntry),
            RECORD(OApiRecommendationsResult),
            RECORD(OApiServiceStatus),
            CONTAINER(OApiServiceStatusList),
            RECORD(OApiServiceStatusMessage),
            RECORD(OApiStyle),
            RECORD(OApiStylesFilterResult),
            RECORD(OApiStylesSearchResult),
            CONTAINER(OApiSubdisciplinesList),
            CONTAINER(OApiSubjectAreas),
            CONTAINER(OApiTagsList),
            STREAMED(OApiUserDocument),
            STREAMED_CONTAINER(OApiUserDocuments),
            RECORD(OApiUserRole),
            CONTAINER(OApiUserRoleList),
            CONTAINER(OApiUuidToIdMap),
            RECORD(OApiUuidToIdResult),
            RECORD(ZoteroApiCollection),
            RECORD(ZoteroApiCollectionData),
            CONTAINER(ZoteroApiCollectionList),
            CONTAINER(ZoteroApiCollectionNameList),
            RECORD(ZoteroApiCreateCollection),
            CONTAINER(ZoteroApiCreateCollections),
            RECORD(ZoteroApiCreator),
            CONTAINER(ZoteroApiCreatorList),
            RECORD(ZoteroApiDeleted),
            RECORD(ZoteroApiItemType),
            RECORD(ZoteroApiItemTypeField),
            CONTAINER(ZoteroApiItemTypeFieldList),
            CONTAINER(ZoteroApiItemTypeList),
            RECORD(ZoteroApiLink),
            RECORD(ZoteroApiLinkEnclosure),
            RECORD(ZoteroApiLinks),
            RECORD(ZoteroApiTag),
            CONTAINER(ZoteroApiTagList),
            CONTAINER(ZoteroApiDeleted::ItemsList),
            CONTAINER(ZoteroApiCreateItems),
            RECORD(ZoteroApiItem),
            RECORD(ZoteroApiItemData),
            CONTAINER(ZoteroApiItemList),
            RECORD(ZoteroApiMultiCreateCollectionResponse),
            CONTAINER(ZoteroApiMultiCreateCollectionSuccessfulList),
            RECORD(ZoteroApiMultiCreateFailed),
            CONTAINER(ZoteroApiMultiCreateFailedList),
            RECORD(ZoteroApiMultiCreateFileResponse),
            RECORD(ZoteroApiMultiCreateItemResponse),
            CONTAINER(ZoteroApiMultiCreateItemSuccessfulList),
            CONTAINER(ZoteroApiMultiCreateSuccessList),
            CONTAINER(ZoteroApiMultiCreateUnchangedList),
            CONTAINER(ZoteroApiDeleted::CollectionsList),
    };
    return table;
}

#undef RECORD
#undef CONTAINER
#undef STREAMED
#undef STREAMED_CONTAINER

} // namespace

namespace {

// As the requests do: the outermost type's name in front of a failure.
CodecOutcome named(const QString &type, CodecOutcome outcome)
{
    if (!outcome.ok)
        outcome.error.prepend(type + QLatin1Char('.'));
    return outcome;
}

} // namespace

namespace {

const Runner *runnerOf(const QString &type)
{
    const auto it = runners().constFind(type);
    if (it != runners().cend())
        return &it.value();
    qWarning("no codec registered for %s", qPrintable(type));
    return nullptr;
}

} // namespace

CodecOutcome CodecCases::run(const QString &type, const QVariant &value)
{
    const Runner *runner = runnerOf(type);
    return runner ? named(type, runner->fromVariant(value)) : CodecOutcome();
}

CodecOutcome CodecCases::runJson(const QString &type, const QJsonValue &value)
{
    const Runner *runner = runnerOf(type);
    return runner ? named(type, runner->fromJson(value)) : CodecOutcome();
}

QVariant CodecCases::parsed(const char *json)
{
    bool ok = false;
    const QVariant value = JsonUtils::parse(QByteArray(json), &ok);
    if (!ok)
        qWarning("malformed JSON in a test: %s", json);
    return value;
}

QByteArray CodecCases::normalised(const QByteArray &json)
{
    bool ok = false;
    const QVariant value = JsonUtils::parse(json, &ok);
    if (!ok)
        qWarning("malformed JSON in a test table: %s", json.constData());
    return JsonUtils::formatJson(value);
}

void CodecCases::addRows(const QVector<CodecCase> &cases)
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("writtenWithNulls");
    for (const CodecCase &c : cases) {
        QTest::newRow(qPrintable(
                QStringLiteral("%1: %2").arg(QLatin1String(c.type), QLatin1String(c.label))))
                << QString::fromLatin1(c.type) << QByteArray(c.json) << c.ok
                << QString::fromUtf8(c.error) << QByteArray(c.written)
                << QByteArray(c.writtenWithNulls);
    }
}

void CodecCases::checkRow()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, writtenWithNulls);

    bool parsed = false;
    const QVariant value = JsonUtils::parse(json, &parsed);
    QVERIFY2(parsed, json.constData());
    const CodecOutcome outcome = run(type, value);
    QCOMPARE(outcome.ok, ok);
    QCOMPARE(outcome.error, error);
    if (!written.isNull())
        QCOMPARE(JsonUtils::formatJson(outcome.written), normalised(written));
    if (!writtenWithNulls.isNull())
        QCOMPARE(JsonUtils::formatJson(outcome.writtenWithNulls), normalised(writtenWithNulls));

    // The reader of parsed JSON comes to the very same record or failure.
    const CodecOutcome fromJson = runJson(type, JsonUtils::parseJson(json));
    QCOMPARE(fromJson.ok, outcome.ok);
    QCOMPARE(fromJson.error, outcome.error);
    QVERIFY2(sameVariant(fromJson.written, outcome.written), json.constData());
    QVERIFY2(sameVariant(fromJson.writtenWithNulls, outcome.writtenWithNulls), json.constData());

    // So does the reader of the JSON text, where the type has one.
    const Runner *runner = runnerOf(type);
    if (!runner || !runner->fromText)
        return;
    const CodecOutcome fromText = named(type, runner->fromText(json));
    QCOMPARE(fromText.ok, outcome.ok);
    QCOMPARE(fromText.error, outcome.error);
    QVERIFY2(sameVariant(fromText.written, outcome.written), json.constData());
    QVERIFY2(sameVariant(fromText.writtenWithNulls, outcome.writtenWithNulls), json.constData());
}
