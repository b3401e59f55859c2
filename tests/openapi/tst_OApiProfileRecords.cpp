#include "CodecCases.h"
#include "common/TestRegistry.h"

#include "openapi/OApiGroup.h"
#include "openapi/OApiMigratable.h"
#include "openapi/OApiProfile.h"
#include "openapi/OApiProfileAmendment.h"
#include "openapi/OApiProfilePrivacy.h"
#include "remote/OpenApiConversionUtils.h"

#include <QtTest>

// Groups, invitations, profiles with their parts, privacy, migration, user
// roles, styles, recommendations and service status, as data.
class OApiProfileRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void groups_data()
    {
        CodecCases::addRows({
                {"name and access level", "OApiGroup", R"({"name":"G","access_level":"private"})",
                 true, "", R"({"name":"G","access_level":"private"})",
                 R"({"name":"G","access_level":"private","member_count":null,"disciplines":null,
                     "created":null,"webpage":null,"photo":null,"member_limit":null,"tags":null,
                     "link":null,"url_slug":null,"role":null,"owning_profile_id":null,"id":null,
                     "description":null})"},
                {"neither required key", "OApiGroup", R"({"id":"g"})", false,
                 "OApiGroup.Missing-required:name", "{}"},
                {"no access level", "OApiGroup", R"({"name":"G"})", false,
                 "OApiGroup.Missing-required:access_level", "{}"},
                {"web_page is not webpage", "OApiGroup",
                 R"({"name":null,"access_level":"public","web_page":"w","description":false,
                     "member_count":"12","member_limit":"many","tags":[]})",
                 true, "",
                 R"({"name":"","access_level":"public","description":"","member_count":12,
                     "member_limit":0,"tags":[]})"},
                {"null photo", "OApiGroup", R"({"name":"G","access_level":"a","photo":null})",
                 false, "OApiGroup.OApiPhoto.Not-an-Object", "{}"},
                {"photo as text", "OApiGroup", R"({"name":"G","access_level":"a","photo":"p"})",
                 false, "OApiGroup.OApiPhoto.Not-an-Object", "{}"},
                {"null disciplines", "OApiGroup",
                 R"({"name":"G","access_level":"a","disciplines":null})", false,
                 "OApiGroup.OApiDisciplinesList.Not-a-List", "{}"},
                {"null tags", "OApiGroup", R"({"name":"G","access_level":"a","tags":null})", false,
                 "OApiGroup.OApiTagsList.Not-a-List", "{}"},
                {"tags with a null", "OApiGroup",
                 R"({"name":"G","access_level":"a","tags":["t",null]})", false,
                 "OApiGroup.OApiTagsList.1:Bad-List-entry", "{}"},
                {"second lacks access level", "OApiGroupList",
                 R"([{"name":"a","access_level":"p"},{"name":"b"}])", false,
                 "OApiGroupList.1:OApiGroup.Missing-required:access_level",
                 R"([{"name":"a","access_level":"p"}])"},
                {"recipients as map", "OApiGroupInvitations", R"({"recipients":{}})", false,
                 "OApiGroupInvitations.OApiGroupInvitationList.Not-a-List", "{}"},
                {"recipient as text", "OApiGroupInvitations", R"({"recipients":["a@b"]})", false,
                 "OApiGroupInvitations.OApiGroupInvitationList.0:OApiGroupInvitation."
                 "Not-an-Object",
                 "{}"},
                {"no recipients", "OApiGroupInvitations", "{}", true, "", "{}",
                 R"({"recipients":null})"},
                {"response without status", "OApiGroupInvitationResponse",
                 R"({"email":"a@b","extra":1})", true, "", R"({"email":"a@b"})"},
                {"response entry 2 null", "OApiGroupInvitationResponseList",
                 R"([{"status":"SENT"},{"status":"FAILED"},null])", false,
                 "OApiGroupInvitationResponseList.2:Bad-List-entry",
                 R"([{"status":"SENT"},{"status":"FAILED"}])"},
        });
    }
    void groups() { CodecCases::checkRow(); }

    void invitationsCarryEveryAddress()
    {
        const OApiGroupInvitations none
                = OpenApiConversionUtils::convertStringListToOApiGroupInvitations({});
        QVERIFY(none.recipientsHasValue());
        QCOMPARE(OApiGroupInvitations::toQVariant(none, false),
                 (QVariantMap {{"recipients", QVariantList()}}));

        const OApiGroupInvitations two
                = OpenApiConversionUtils::convertStringListToOApiGroupInvitations(
                        {QStringLiteral("a@b"), QStringLiteral("a@b")});
        QCOMPARE(OApiGroupInvitations::toQVariant(two, true),
                 (QVariantMap {{"recipients",
                                QVariantList {QVariantMap {{"email", "a@b"}},
                                              QVariantMap {{"email", "a@b"}}}}}));
    }

    void migrationAndEmployment_data()
    {
        CodecCases::addRows({
                {"required with text", "OApiMigratable", R"({"status":"required","text":"t"})",
                 true, "", R"({"status":"required","text":"t"})"},
                {"Required", "OApiMigratable", R"({"status":"Required"})", false,
                 "OApiMigratable.Status.", R"({"status":"optional"})"},
                {"empty status", "OApiMigratable", R"({"status":""})", false,
                 "OApiMigratable.Status."},
                {"null status", "OApiMigratable", R"({"status":null})", false,
                 "OApiMigratable.Status."},
                {"empty migratable", "OApiMigratable", "{}", true, "", R"({"status":"optional"})",
                 R"({"status":"optional","text":null})"},
                {"migrated false", "OApiMigrated", R"({"is_migrated":false})", true, "",
                 R"({"is_migrated":false})"},
                {"migrated empty", "OApiMigrated", "{}", true, "", "{}"},
                {"empty employment", "OApiEmployment", "{}", true, "", "{}",
                 R"({"website":null,"end_date":null,"main_employment":null,"institution":null,
                     "classes":null,"position":null,"start_date":null})"},
                {"null main employment", "OApiEmployment",
                 R"({"main_employment":null,"classes":[]})", true, "",
                 R"({"main_employment":false,"classes":[]})"},
                {"classes as text", "OApiEmployment", R"({"classes":"c"})", false,
                 "OApiEmployment.OApiClassesList.Not-a-List", "{}"},
                {"second employment's third class null", "OApiEmploymentList",
                 R"([{},{"classes":["a","b",null]}])", false,
                 "OApiEmploymentList.1:OApiEmployment.OApiClassesList.2:Bad-List-entry", "[{}]"},
                {"boolean degree", "OApiEducation", R"({"degree":false})", true, "",
                 R"({"degree":""})"},
                {"education entry a string", "OApiEducationList", R"(["school"])", false,
                 "OApiEducationList.0:OApiEducation.Not-an-Object", "[]"},
                {"education entry 2 null", "OApiEducationList", "[{},{},null]", false,
                 "OApiEducationList.2:Bad-List-entry", "[{},{}]"},
        });
    }
    void migrationAndEmployment() { CodecCases::checkRow(); }

    void profilesPrivacyAndAmendments_data()
    {
        CodecCases::addRows({
                {"without client data", "OApiProfile",
                 R"({"first_name":"A","last_name":"B","id":"p","verified":true})", false,
                 "OApiProfile.Missing-required:client_data", "{}"},
                {"only client data", "OApiProfile", R"({"client_data":""})", true, "",
                 R"({"client_data":""})",
                 R"({"discipline":null,"first_name":null,"last_name":null,"display_name":null,
                     "disciplines":null,"created":null,"employment":null,"user_type":null,
                     "id":null,"client_data":"","link":null,"location":null,"photo":null,
                     "verified":null,"education":null,"research_interests":null,"email":null,
                     "academic_status":null})"},
                {"odd values", "OApiProfile",
                 R"({"client_data":5,"verified":"true","employment":[],"location":{"name":"L"}})",
                 true, "",
                 R"({"client_data":"5","verified":true,"employment":[],"location":{"name":"L"}})"},
                {"null location", "OApiProfile", R"({"client_data":"","location":null})", false,
                 "OApiProfile.OApiLocation.Not-an-Object", "{}"},
                {"null employment", "OApiProfile", R"({"client_data":"","employment":null})", false,
                 "OApiProfile.OApiEmploymentList.Not-a-List", "{}"},
                {"first employment null", "OApiProfile",
                 R"({"client_data":"","employment":[null]})", false,
                 "OApiProfile.OApiEmploymentList.0:Bad-List-entry", "{}"},
                {"second discipline a string", "OApiProfile",
                 R"({"client_data":"","disciplines":[{},"x"]})", false,
                 "OApiProfile.OApiSubjectAreas.1:OApiDiscipline.Not-an-Object", "{}"},
                {"profile as array", "OApiProfile", "[]", false, "OApiProfile.Not-an-Object"},
                {"settings lacking all keys", "OApiPrivacy", "{}", false,
                 "OApiPrivacy.Missing-required:search_engine_indexable", "{}",
                 R"({"search_engine_indexable":null,"follower_restricted":null,
                     "visibility":null})"},
                {"settings with odd values", "OApiPrivacy",
                 R"({"search_engine_indexable":1,"follower_restricted":null,"visibility":3})", true,
                 "",
                 R"({"search_engine_indexable":true,"follower_restricted":false,
                     "visibility":"3"})"},
                {"body without privacy", "OApiProfilePrivacy", "{}", false,
                 "OApiProfilePrivacy.Missing-required:privacy", "{}", R"({"privacy":null})"},
                {"null privacy", "OApiProfilePrivacy", R"({"privacy":null})", false,
                 "OApiProfilePrivacy.OApiPrivacy.Not-an-Object"},
                {"privacy lacking two keys", "OApiProfilePrivacy",
                 R"({"privacy":{"search_engine_indexable":true}})", false,
                 "OApiProfilePrivacy.OApiPrivacy.Missing-required:follower_restricted"},
                {"amendment without client data", "OApiProfileAmendment", "{}", false,
                 "OApiProfileAmendment.Missing-required:client_data", "{}"},
                {"amendment with odd values", "OApiProfileAmendment",
                 R"({"client_data":null,"marketing":"false","research_interests_list":[true]})",
                 true, "",
                 R"({"client_data":"","marketing":false,"research_interests_list":["true"]})"},
                {"research interest null", "OApiProfileAmendment",
                 R"({"client_data":"","research_interests_list":["a",null]})", false,
                 "OApiProfileAmendment.Research_Interests_ListList.1:Bad-List-entry", "{}"},
                {"discipline as text", "OApiProfileAmendment",
                 R"({"client_data":"","discipline":"Physics"})", false,
                 "OApiProfileAmendment.OApiDisciplinesList.Not-a-List", "{}"},
        });
    }
    void profilesPrivacyAndAmendments() { CodecCases::checkRow(); }

    void nestedRecordsOfProfilesNeverWriteNulls()
    {
        OApiProfile profile;
        OApiLocation location;
        location.setName(QStringLiteral("Lima"));
        profile.setLocation(location);
        const QVariantMap written = OApiProfile::toQVariant(profile, true);
        QCOMPARE(written.size(), 18);
        QCOMPARE(written.value("location").toMap(), (QVariantMap {{"name", "Lima"}}));

        QCOMPARE(OApiProfilePrivacy::toQVariant(OApiProfilePrivacy(), true),
                 (QVariantMap {{"privacy", QVariant()}}));
        QVERIFY(OApiProfilePrivacy::toQVariant(OApiProfilePrivacy(), false).isEmpty());
        OApiPrivacy privacy;
        privacy.setVisibility(QStringLiteral("all"));
        OApiProfilePrivacy body;
        body.setPrivacy(privacy);
        QCOMPARE(OApiProfilePrivacy::toQVariant(body, true),
                 (QVariantMap {{"privacy", QVariantMap {{"visibility", "all"}}}}));

        OApiProfileAmendment amendment;
        amendment.setFirstName(QStringLiteral("Ada"));
        amendment.setClientData(QStringLiteral("{}"));
        const QVariantMap amended = OApiProfileAmendment::toQVariant(amendment, true);
        QCOMPARE(amended.size(), 18);
        for (const char *key :
             {"password", "old_password", "discipline", "disciplines", "research_interests_list"})
            QVERIFY2(amended.contains(key) && !amended.value(key).isValid(), key);
        QCOMPARE(amended.value("first_name"), QVariant("Ada"));

        QCOMPARE(OApiMigratable().status(), OApiMigratable::Optional);
        QCOMPARE(QMetaType::typeName(qMetaTypeId<OApiMigratable::Status>()),
                 "OApiMigratable::Status");
    }

    void rolesStylesRecommendationsAndStatus_data()
    {
        CodecCases::addRows({
                {"empty role", "OApiUserRole", "{}", true, "", "{}",
                 R"({"profile_id":null,"role":null,"joined":null})"},
                {"boolean role", "OApiUserRole", R"({"role":true,"profile_id":null,"x":1})", true,
                 "", R"({"role":"","profile_id":""})"},
                {"second member null", "OApiUserRoleList", R"([{"role":"owner"},null])", false,
                 "OApiUserRoleList.1:Bad-List-entry", R"([{"role":"owner"}])"},
                {"member a number", "OApiUserRoleList", "[{},{},3]", false,
                 "OApiUserRoleList.2:OApiUserRole.Not-an-Object", "[{},{}]"},
                {"fileName, not filename", "OApiStyle",
                 R"({"fileName":"apa.csl","filename":"x","title":null})", true, "",
                 R"({"fileName":"apa.csl","title":""})"},
                {"filename alone is not read", "OApiStyle", R"({"filename":"x"})", true, "", "{}",
                 R"({"updated":null,"description":null,"title":null,"fileName":null,
                     "authors":null,"id":null})"},
                {"search without offset", "OApiStylesSearchResult", R"({"query":"q","total":1})",
                 false, "OApiStylesSearchResult.Missing-required:offset", "{}"},
                {"search without total and offset", "OApiStylesSearchResult",
                 R"({"query":"q","csls":5})", false,
                 "OApiStylesSearchResult.Missing-required:total", "{}"},
                {"search without anything", "OApiStylesSearchResult", "{}", false,
                 "OApiStylesSearchResult.Missing-required:query", "{}",
                 R"({"query":null,"total":null,"csls":null,"offset":null})"},
                {"search with malformed csls", "OApiStylesSearchResult",
                 R"({"query":"q","total":"12","offset":0,"csls":[{},{},"s"]})", false,
                 "OApiStylesSearchResult.CslsList.2:OApiStyle.Not-an-Object", "{}"},
                {"search", "OApiStylesSearchResult", R"({"query":"q","total":"12","offset":"x"})",
                 true, "", R"({"query":"q","total":12,"offset":0})"},
                {"filter with a null", "OApiStylesFilterResult", R"({"csls":[{"id":"a"},null]})",
                 false, "OApiStylesFilterResult.CslsList.1:Bad-List-entry", "{}"},
                {"filter csls as object", "OApiStylesFilterResult", R"({"csls":{}})", false,
                 "OApiStylesFilterResult.CslsList.Not-a-List", "{}"},
                {"filter empty", "OApiStylesFilterResult", R"({"csls":[]})", true, "",
                 R"({"csls":[]})"},
                {"empty recommendations", "OApiRecommendationsResult", R"({"recommendations":[]})",
                 true, "", R"({"recommendations":[]})"},
                {"no recommendations key", "OApiRecommendationsResult", "{}", false,
                 "OApiRecommendationsResult.Missing-required:recommendations", "{}"},
                {"entry lacking score and id", "OApiRecommendationsResult",
                 R"({"recommendations":[{"context":[]}]})", false,
                 "OApiRecommendationsResult.RecommendationsList.0:OApiRecommendationsEntry."
                 "Missing-required:score",
                 "{}"},
                {"null context", "OApiRecommendationsResult",
                 R"({"recommendations":[{"score":1,"id":"a","context":null}]})", false,
                 "OApiRecommendationsResult.RecommendationsList.0:OApiRecommendationsEntry."
                 "ContextList.Not-a-List",
                 "{}"},
                {"fourth detail lacks score", "OApiRecommendationsResult",
                 R"({"recommendations":[{"score":1,"id":"a"},{"score":1,"id":"b","context":[
                     {"score":1,"id":"x"},{"score":1,"id":"x"},{"score":1,"id":"x"},
                     {"id":"x"}]}]})",
                 false,
                 "OApiRecommendationsResult.RecommendationsList.1:OApiRecommendationsEntry."
                 "ContextList.3:OApiRecommendationsDetail.Missing-required:score",
                 "{}"},
                {"odd scores", "OApiRecommendationsEntry", R"({"score":"7","id":true})", true, "",
                 R"({"score":7,"id":""})", R"({"score":7,"id":"","context":null})"},
                {"notice lacking start and severity", "OApiServiceStatusMessage",
                 R"({"plain_text":"p","end_time":"e"})", false,
                 "OApiServiceStatusMessage.Missing-required:start_time", "{}"},
                {"notice lacking severity", "OApiServiceStatusMessage",
                 R"({"start_time":"s","plain_text":true,"end_time":"e","link":null})", false,
                 "OApiServiceStatusMessage.Missing-required:severity", "{}"},
                {"notice", "OApiServiceStatusMessage",
                 R"({"start_time":"s","plain_text":true,"end_time":"e","severity":"low"})", true,
                 "", R"({"start_time":"s","plain_text":"","end_time":"e","severity":"low"})"},
                {"null message", "OApiServiceStatus", R"({"message":null})", false,
                 "OApiServiceStatus.OApiServiceStatusMessage.Not-an-Object", "{}",
                 R"({"message":null})"},
                {"third notice lacks end", "OApiServiceStatusList",
                 R"([{"message":{"start_time":"s","plain_text":"p","end_time":"e","severity":"v"}},
                     {"message":{"start_time":"s","plain_text":"p","end_time":"e","severity":"v"}},
                     {"message":{"start_time":"s","plain_text":"p","severity":"v"}}])",
                 false,
                 "OApiServiceStatusList.2:OApiServiceStatus.OApiServiceStatusMessage."
                 "Missing-required:end_time"},
                {"status list as object", "OApiServiceStatusList", "{}", false,
                 "OApiServiceStatusList.Not-a-List", "[]"},
        });
    }
    void rolesStylesRecommendationsAndStatus() { CodecCases::checkRow(); }
};

CORVANTA_TEST_CLASS(OApiProfileRecordsTest)
#include "tst_OApiProfileRecords.moc"
