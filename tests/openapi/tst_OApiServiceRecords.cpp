#include "CodecCases.h"
#include "common/TestRegistry.h"

#include "libCorvanta/JsonUtils.h"
#include "openapi/OApiEnrichmentContentsFetchResult.h"
#include "openapi/OApiEnrichmentRegion.h"
#include "openapi/OApiEvent.h"
#include "openapi/OApiEventList.h"
#include "openapi/OApiIdToUuid.h"
#include "openapi/OApiIdToUuidMap.h"

#include <QtTest>

// Enrichments, usage events, features, file metadata and the id
// conversions, as data.
class OApiServiceRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void enrichments_data()
    {
        CodecCases::addRows({
                {"third child of the first element lacks type", "OApiEnrichmentContentsFetchResult",
                 R"({"elements":[{"id":1,"type":".Section","children":[
                        {"id":2,"type":".Title"},{"id":3,"type":".Paragraph"},{"id":4}]}]})",
                 false,
                 "OApiEnrichmentContentsFetchResult.ElementsList.0:OApiEnrichmentAnnotation."
                 "ChildrenList.2:OApiEnrichmentAnnotation.Missing-required:type",
                 "{}"},
                {"second region's box lacks maxy", "OApiEnrichmentAnnotation",
                 R"({"id":1,"type":"t","positions":[{"pageId":1},
                     {"boundingBox":{"minx":0,"miny":0,"maxx":1}}]})",
                 false,
                 "OApiEnrichmentAnnotation.PositionsList.1:OApiEnrichmentRegion."
                 "OApiEnrichmentBoundingBox.Missing-required:maxy",
                 "{}"},
                {"neither id nor type", "OApiEnrichmentAnnotation", "{}", false,
                 "OApiEnrichmentAnnotation.Missing-required:id", "{}"},
                {"boolean type, id as digits", "OApiEnrichmentAnnotation",
                 R"({"id":"17","type":false,"classLabel":"Gene","children":[]})", true, "",
                 R"({"id":17,"type":"","classLabel":"Gene","children":[]})"},
                {"id of letters", "OApiEnrichmentAnnotation", R"({"id":"x","type":"t"})", true, "",
                 R"({"id":0,"type":"t"})",
                 R"({"id":0,"type":"t","description":null,"positions":null,"uri":null,
                     "normalized":null,"classLabel":null,"label":null,"data":null,
                     "children":null})"},
                {"children not a list", "OApiEnrichmentAnnotation",
                 R"({"id":1,"type":"t","children":{}})", false,
                 "OApiEnrichmentAnnotation.ChildrenList.Not-a-List", "{}"},
                {"null position at index 3", "OApiEnrichmentAnnotation",
                 R"({"id":1,"type":"t","positions":[{},{},{},null]})", false,
                 "OApiEnrichmentAnnotation.PositionsList.3:Bad-List-entry", "{}"},
                {"box with only maxx", "OApiEnrichmentBoundingBox", R"({"maxx":1})", false,
                 "OApiEnrichmentBoundingBox.Missing-required:minx", "{}"},
                {"region without box", "OApiEnrichmentRegion", R"({"pageId":2})", true, "",
                 R"({"pageId":2})"},
                {"answer without elements", "OApiEnrichmentContentsFetchResult", "{}", true, "",
                 "{}", R"({"elements":null})"},
                {"entities as object", "OApiEnrichmentEntitiesFetchResult", R"({"entities":{}})",
                 false, "OApiEnrichmentEntitiesFetchResult.EntitiesList.Not-a-List", "{}"},
                {"entities null", "OApiEnrichmentEntitiesFetchResult", R"({"entities":null})",
                 false, "OApiEnrichmentEntitiesFetchResult.EntitiesList.Not-a-List", "{}"},
                {"entities empty", "OApiEnrichmentEntitiesFetchResult", R"({"entities":[]})", true,
                 "", R"({"entities":[]})"},
                {"null entity entry", "OApiEnrichmentEntitiesFetchResult", R"({"entities":[null]})",
                 false, "OApiEnrichmentEntitiesFetchResult.EntitiesList.0:Bad-List-entry", "{}"},
                {"third entity lacks type", "OApiEnrichmentEntitiesFetchResult",
                 R"({"entities":[{"entity":{"id":1,"type":"t"}},{"entity":{"id":2,"type":"t"}},
                                 {"entity":{"id":3}}]})",
                 false,
                 "OApiEnrichmentEntitiesFetchResult.EntitiesList.2:OApiEnrichmentEntity."
                 "OApiEnrichmentAnnotation.Missing-required:type",
                 "{}"},
                {"empty entity object", "OApiEnrichmentEntitiesFetchResult", R"({"entities":[{}]})",
                 false,
                 "OApiEnrichmentEntitiesFetchResult.EntitiesList.0:OApiEnrichmentEntity."
                 "Missing-required:entity",
                 "{}"},
                {"entity as text", "OApiEnrichmentEntity", R"({"entity":"e"})", false,
                 "OApiEnrichmentEntity.OApiEnrichmentAnnotation.Not-an-Object", "{}",
                 R"({"entity":null})"},
                {"search answer", "OApiEnrichmentEntitySearchResult", R"(["gene",true])", true, "",
                 R"(["gene","true"])"},
                {"search answer with a null", "OApiEnrichmentEntitySearchResult",
                 R"(["a",null,"c"])", false, "OApiEnrichmentEntitySearchResult.1:Bad-List-entry",
                 R"(["a"])"},
                {"search answer as object", "OApiEnrichmentEntitySearchResult", "{}", false,
                 "OApiEnrichmentEntitySearchResult.Not-a-List", "[]"},
        });
    }
    void enrichments() { CodecCases::checkRow(); }

    void enrichmentAccessorsDropTheInnerCapital()
    {
        OApiEnrichmentRegion region;
        OApiEnrichmentBoundingBox box;
        box.setMaxx(2.5);
        region.setBoundingbox(box);
        region.setPageid(3);
        QVERIFY(region.boundingboxHasValue());
        QCOMPARE(region.boundingbox().maxx(), 2.5);
        QCOMPARE(region.pageid(), 3);
        QCOMPARE(OApiEnrichmentRegion::toQVariant(region, false),
                 (QVariantMap {{"boundingBox", QVariantMap {{"maxx", 2.5}}}, {"pageId", 3}}));

        OApiEnrichmentAnnotation annotation;
        annotation.setClasslabel(QStringLiteral("Gene"));
        QVERIFY(annotation.classlabelHasValue());
        QCOMPARE(OApiEnrichmentAnnotation::toQVariant(annotation, false).value("classLabel"),
                 QVariant("Gene"));

        // A region without a box gives an all-unset box.
        QCOMPARE(OApiEnrichmentRegion().boundingbox().minx(), 0.0);
    }

    void enrichmentTreesReadBackUnchanged()
    {
        const QByteArray tree = R"({"elements":[{"id":1,"type":".Section","label":"A",
            "positions":[{"pageId":1,"boundingBox":{"minx":0,"miny":1,"maxx":2,"maxy":3}}],
            "children":[{"id":2,"type":".Title","children":[{"id":3,"type":".Paragraph",
            "normalized":"n","children":[]}]}]}]})";
        bool ok = false;
        QString error;
        const OApiEnrichmentContentsFetchResult result
                = OApiEnrichmentContentsFetchResult::fromQVariant(JsonUtils::parse(tree), &ok,
                                                                  error);
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(result.elements().at(0).children().at(0).children().at(0).normalized(),
                 QStringLiteral("n"));
        QCOMPARE(
                JsonUtils::formatJson(OApiEnrichmentContentsFetchResult::toQVariant(result, false)),
                CodecCases::normalised(tree));
    }

    void eventsFeaturesAndFiles_data()
    {
        CodecCases::addRows({
                {"event lacking name and sent_at", "OApiEvent",
                 R"({"origin":{},"timestamp":1,"session_id":"s","properties":{},
                     "sequence_number":1})",
                 false, "OApiEvent.Missing-required:name", "{}",
                 R"({"origin":null,"name":null,"timestamp":null,"session_id":null,
                     "properties":null,"sequence_number":null,"sent_at":null})"},
                {"event with null name and odd numbers", "OApiEvent",
                 R"({"origin":{"type":"DORAZER"},"name":null,"timestamp":"soon","session_id":"s",
                     "properties":{"a":"x","b":true},"sequence_number":"7","sent_at":2000})",
                 true, "",
                 R"({"origin":{"type":"DORAZER"},"name":"","timestamp":0,"session_id":"s",
                     "properties":{"a":"x","b":"true"},"sequence_number":7,"sent_at":2000})"},
                {"null property", "OApiEvent",
                 R"({"origin":{},"name":"n","timestamp":1,"session_id":"s",
                     "properties":{"a":"x","b":null},"sequence_number":1,"sent_at":1})",
                 false, "OApiEvent.OApiEventProperties.b:Bad-Map-entry", "{}"},
                {"properties as list", "OApiEvent",
                 R"({"origin":{},"name":"n","timestamp":1,"session_id":"s","properties":[],
                     "sequence_number":1,"sent_at":1})",
                 false, "OApiEvent.OApiEventProperties.Not-a-Map", "{}"},
                {"origin as text", "OApiEvent",
                 R"({"origin":"app","name":"n","timestamp":1,"session_id":"s","properties":{},
                     "sequence_number":1,"sent_at":1})",
                 false, "OApiEvent.OApiEventOrigin.Not-an-Object", "{}"},
                {"fourth event with a null property", "OApiEventList",
                 R"([{"origin":{},"name":"n","timestamp":1,"session_id":"s","properties":{},
                      "sequence_number":1,"sent_at":1},
                     {"origin":{},"name":"n","timestamp":1,"session_id":"s","properties":{},
                      "sequence_number":1,"sent_at":1},
                     {"origin":{},"name":"n","timestamp":1,"session_id":"s","properties":{},
                      "sequence_number":1,"sent_at":1},
                     {"origin":{},"name":"n","timestamp":1,"session_id":"s",
                      "properties":{"Title":null},"sequence_number":1,"sent_at":1}])",
                 false, "OApiEventList.3:OApiEvent.OApiEventProperties.Title:Bad-Map-entry"},
                {"empty event list", "OApiEventList", "[]", true, "", "[]"},
                {"empty origin", "OApiEventOrigin", "{}", true, "", "{}"},
                {"features", "OApiFeaturesList", R"([{"name":"a"},{},{"name":null}])", true, "",
                 R"([{"name":"a"},{},{"name":""}])"},
                {"feature as plain text", "OApiFeaturesList", R"([{"name":"a"},"b"])", false,
                 "OApiFeaturesList.1:OApiFeature.Not-an-Object", R"([{"name":"a"}])"},
                {"empty features", "OApiFeaturesList", "[]", true, "", "[]"},
                {"file without id", "OApiFilesMetadataResultList",
                 R"([{"id":"f1","filehash":"h"},{"filehash":"h2","document_id":"d"}])", false,
                 "OApiFilesMetadataResultList.1:OApiFileMetadata.Missing-required:id",
                 R"([{"id":"f1","filehash":"h"}])"},
                {"file with only id", "OApiFileMetadata", R"({"id":"f"})", true, "",
                 R"({"id":"f"})",
                 R"({"id":"f","filehash":null,"file_name":null,"catalog_id":null,
                     "document_id":null,"mime_type":null})"},
                {"empty file page", "OApiFilesMetadataResultList", "[]", true, "", "[]"},
        });
    }
    void eventsFeaturesAndFiles() { CodecCases::checkRow(); }

    void eventTimesTravelAsUnsigned64BitMilliseconds()
    {
        // An event time past 2^32 seconds' worth of milliseconds must not be cut.
        const uint seconds = 4000000000u;
        OApiEvent event;
        event.setTimestamp(quint64(seconds) * 1000);
        event.setSequenceNumber(4000000000u);
        const QVariantMap written = OApiEvent::toQVariant(event, false);
        QCOMPARE(written.value("timestamp").userType(), int(QMetaType::ULongLong));
        QCOMPARE(written.value("timestamp").toULongLong(), 4000000000000ull);
        QCOMPARE(written.value("sequence_number").userType(), int(QMetaType::UInt));
        QCOMPARE(written.value("sequence_number").toUInt(), 4000000000u);

        QCOMPARE(OApiEventList::toQVariant(OApiEventList()), QVariantList());
        QCOMPARE(JsonUtils::formatJson(OApiEventList::toQVariant(OApiEventList())),
                 QByteArray("[]"));
    }

    void idConversions_data()
    {
        CodecCases::addRows({
                {"item with neither key", "OApiIdToUuid", "{}", false,
                 "OApiIdToUuid.Missing-required:type", "{}", R"({"type":null,"id":null})"},
                {"item with id only", "OApiIdToUuid", R"({"id":5})", false,
                 "OApiIdToUuid.Missing-required:type", "{}"},
                {"item with type only", "OApiIdToUuid", R"({"type":"group"})", false,
                 "OApiIdToUuid.Missing-required:id", "{}"},
                {"id as digits", "OApiIdToUuid", R"({"type":"document","id":"123"})", true, "",
                 R"({"type":"document","id":123})"},
                {"id of letters and nulls", "OApiIdToUuid", R"({"type":null,"id":"abc"})", true, "",
                 R"({"type":"","id":0})"},
                {"fourth item without id", "OApiIdToUuidList",
                 R"([{"type":"g","id":1},{"type":"g","id":2},{"type":"g","id":3},{"type":"g"}])",
                 false, "OApiIdToUuidList.3:OApiIdToUuid.Missing-required:id"},
                {"answer as list", "OApiIdToUuidMap", "[]", false, "OApiIdToUuidMap.Not-a-Map",
                 "{}"},
                {"empty answer", "OApiIdToUuidMap", "{}", true, "", "{}"},
                {"null entry", "OApiIdToUuidMap", R"({"u12":null})", false,
                 "OApiIdToUuidMap.u12:Bad-Map-entry", "{}"},
                {"entry without id", "OApiIdToUuidMap", R"({"g7":{"uuid":"x"}})", false,
                 "OApiIdToUuidMap.g7:OApiIdToUuidResult.Missing-required:id", "{}"},
                {"entry as text", "OApiIdToUuidMap", R"({"u12":{"id":"a"},"g7":"x"})", false,
                 "OApiIdToUuidMap.g7:OApiIdToUuidResult.Not-an-Object", "{}"},
                {"null in the middle", "OApiIdToUuidMap",
                 R"({"u1":{"id":"a"},"u2":null,"u3":{"id":"c"}})", false,
                 "OApiIdToUuidMap.u2:Bad-Map-entry", R"({"u1":{"id":"a"}})"},
                {"entry with null id and more keys", "OApiIdToUuidMap",
                 R"({"u1":{"id":null,"type":"x"}})", true, "", R"({"u1":{"id":""}})"},
                {"result without id", "OApiUuidToIdResult", R"({"type":"document"})", false,
                 "OApiUuidToIdResult.Missing-required:id", "{}"},
                {"result without both", "OApiUuidToIdResult", "{}", false,
                 "OApiUuidToIdResult.Missing-required:type", "{}"},
                {"result as array", "OApiUuidToIdResult", "[]", false,
                 "OApiUuidToIdResult.Not-an-Object", "{}"},
                {"result with odd values", "OApiUuidToIdResult", R"({"type":true,"id":"42"})", true,
                 "", R"({"type":"","id":42})"},
                {"result with null id", "OApiUuidToIdResult", R"({"type":null,"id":null})", true,
                 "", R"({"type":"","id":0})"},
                {"uuid map a, null b, c", "OApiUuidToIdMap",
                 R"({"c":{"type":"group","id":3},"b":null,"a":{"type":"document","id":1}})", false,
                 "OApiUuidToIdMap.b:Bad-Map-entry", R"({"a":{"type":"document","id":1}})"},
                {"uuid map entry as text", "OApiUuidToIdMap", R"({"x":"y"})", false,
                 "OApiUuidToIdMap.x:OApiUuidToIdResult.Not-an-Object", "{}"},
                {"uuid map as array", "OApiUuidToIdMap", "[]", false, "OApiUuidToIdMap.Not-a-Map",
                 "{}"},
        });
    }
    void idConversions() { CodecCases::checkRow(); }

    void idConversionsKeepTheirOrderAndWidth()
    {
        OApiIdToUuid item;
        item.setType(QStringLiteral("document"));
        item.setId(9007199254740993ull); // not exact as a double
        const QVariantMap written = OApiIdToUuid::toQVariant(item, false);
        QCOMPARE(written.size(), 2);
        QCOMPARE(written.value("type"), QVariant("document"));
        QCOMPARE(written.value("id").userType(), int(QMetaType::ULongLong));
        QCOMPARE(written.value("id").toULongLong(), 9007199254740993ull);

        bool ok = false;
        QString error;
        const OApiIdToUuidMap answer = OApiIdToUuidMap::fromQVariant(
                JsonUtils::parse(QByteArray(R"({"u12":{"id":"doc"},"g7":{"id":"grp"}})")), &ok,
                error);
        QVERIFY(ok);
        QCOMPARE(answer.keys(), (QStringList {"g7", "u12"}));
        QCOMPARE(answer.first().id(), QStringLiteral("grp"));
    }
};

CORVANTA_TEST_CLASS(OApiServiceRecordsTest)
#include "tst_OApiServiceRecords.moc"
