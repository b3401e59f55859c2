/*
 * Tests how small records are read from JSON and written back, with each case as a row of a table.
 * A row gives a title, the record's name, the input text, whether reading succeeds, the expected
 * error and the JSON written afterwards; a seventh text, where present, is the form written with
 * nulls for unset members. Each test has a slot ending in _data that adds the rows and a partner
 * that runs CodecCases::checkRow() on them. The error text is a path: record names joined by dots,
 * list positions or map keys before a colon, then the reason.
 */
#include "CodecCases.h"
#include "common/TestRegistry.h"

#include <QtTest>

// The folder, person, discipline, crash-report, identifier, statistics,
// object id, location, photo and string-list records, as data.
class OApiSmallRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // A required key has to be present, but its value may be null: three nulls pass and are
    // written as empty strings. Missing keys are reported one at a time in a fixed order, so {}
    // names name, and {"name":"n","id":"1"} names client_data. A failed read leaves nothing set,
    // not even the name that was there.
    void folders_data()
    {
        // The first row shows the difference between null and absent. parent_id is null in the
        // input, so it counts as set and comes back as "", while created is absent and so is left
        // out or, on request, written as null. The unknown key other is dropped. In the last row
        // true becomes "" but 7 becomes "7".
        CodecCases::addRows({
                {"three required keys and a null", "OApiFolder",
                 R"({"name":"n","client_data":"c","id":"1","parent_id":null,"other":3})", true, "",
                 R"({"name":"n","client_data":"c","id":"1","parent_id":""})",
                 R"({"name":"n","client_data":"c","id":"1","parent_id":"","created":null,
                     "modified":null,"group_id":null})"},
                {"name alone", "OApiFolder", R"({"name":"n"})", false,
                 "OApiFolder.Missing-required:client_data", "{}",
                 R"({"name":null,"created":null,"modified":null,"parent_id":null,
                     "client_data":null,"group_id":null,"id":null})"},
                {"empty object names name", "OApiFolder", "{}", false,
                 "OApiFolder.Missing-required:name", "{}"},
                {"client data missing with name and id", "OApiFolder", R"({"name":"n","id":"1"})",
                 false, "OApiFolder.Missing-required:client_data", "{}"},
                {"required keys all null", "OApiFolder",
                 R"({"name":null,"client_data":null,"id":null})", true, "",
                 R"({"name":"","client_data":"","id":""})"},
                {"not an object", "OApiFolder", R"("folder")", false, "OApiFolder.Not-an-Object",
                 "{}"},
                {"bool, empty text and number", "OApiFolder",
                 R"({"name":true,"client_data":"","id":7})", true, "",
                 R"({"name":"","client_data":"","id":"7"})"},
        });
    }
    // Qt Test pairs this slot with folders_data() by name and calls it once for each row, so
    // renaming one without the other would leave checkRow() without data.
    void folders() { CodecCases::checkRow(); }

    // Both names of a person are required and surname is looked for first, which is why {} reports
    // surname. A discipline has no required key, so {} is a good one.
    void personsDisciplinesAndCrashReports_data()
    {
        // A null subdisciplines fails although a null text member passes, because a list is
        // expected there. What survives a failure depends on the level: the list ["a",null,"c"]
        // read by itself keeps "a", but a discipline whose list fails is written as {}. Keys are
        // matched with their case, so "ID" doesn't stand in for id.
        CodecCases::addRows({
                {"both names", "OApi1Person", R"({"surname":"Curie","forename":"Marie"})", true, "",
                 R"({"surname":"Curie","forename":"Marie"})"},
                {"forename only", "OApi1Person", R"({"forename":"Marie"})", false,
                 "OApi1Person.Missing-required:surname", "{}"},
                {"neither name", "OApi1Person", "{}", false, "OApi1Person.Missing-required:surname",
                 "{}"},
                {"surname only", "OApi1Person", R"({"surname":"Curie"})", false,
                 "OApi1Person.Missing-required:forename", "{}"},
                {"boolean surname", "OApi1Person", R"({"surname":false,"forename":"M"})", true, "",
                 R"({"surname":"","forename":"M"})"},
                {"unset person written with nulls", "OApi1Person", "[]", false,
                 "OApi1Person.Not-an-Object", "{}", R"({"surname":null,"forename":null})"},
                {"empty discipline", "OApiDiscipline", "{}", true, "", "{}",
                 R"({"subdisciplines":null,"name":null})"},
                {"discipline with subdisciplines", "OApiDiscipline",
                 R"({"name":"Physics","subdisciplines":["Optics", 3]})", true, "",
                 R"({"name":"Physics","subdisciplines":["Optics","3"]})"},
                {"null subdisciplines", "OApiDiscipline", R"({"subdisciplines":null,"name":"P"})",
                 false, "OApiDiscipline.OApiSubdisciplinesList.Not-a-List", "{}"},
                {"string subdisciplines", "OApiDiscipline", R"({"subdisciplines":"Optics"})", false,
                 "OApiDiscipline.OApiSubdisciplinesList.Not-a-List", "{}"},
                {"null subdiscipline", "OApiDiscipline", R"({"subdisciplines":[null]})", false,
                 "OApiDiscipline.OApiSubdisciplinesList.0:Bad-List-entry", "{}"},
                {"classes with a null in the middle", "OApiClassesList", R"(["a",null,"c"])", false,
                 "OApiClassesList.1:Bad-List-entry", R"(["a"])"},
                {"disciplines list with a boolean", "OApiDisciplinesList", R"([true,"Physics"])",
                 true, "", R"(["true","Physics"])"},
                {"disciplines list given an object", "OApiDisciplinesList", "{}", false,
                 "OApiDisciplinesList.Not-a-List", "[]"},
                {"crash report", "OApiCrashReport", R"({"id":"r-1"})", true, "", R"({"id":"r-1"})"},
                {"crash report without id", "OApiCrashReport", R"({"ID":"r-1"})", false,
                 "OApiCrashReport.Missing-required:id", "{}", R"({"id":null})"},
        });
    }
    void personsDisciplinesAndCrashReports() { CodecCases::checkRow(); }

    // Numbers are read leniently: readers given as "7" is 7 and given as null is 0, while leaving
    // the key out is an error. In a breakdown "1" becomes 1 and "many" becomes 0 without failing
    // the read.
    void identifiersAndStatistics_data()
    {
        // Map entries are visited in key order, not in the order of the text. For {"b":null,"a":5}
        // that means a is stored first and b then fails, so {"a":5} remains.
        CodecCases::addRows({
                {"empty identifiers", "OApiDocumentIdentifiers", "{}", true, "", "{}",
                 R"({"doi":null,"isbn":null,"arxiv":null,"qblt":null,"tarnex":null,"pmid":null,
                     "issn":null})"},
                {"boolean doi, unknown keys ignored", "OApiDocumentIdentifiers",
                 R"({"doi":true,"pmid":12345,"scopus":"x","issn":null})", true, "",
                 R"({"doi":"","pmid":"12345","issn":""})"},
                {"identifiers given null", "OApiDocumentIdentifiers", "null", false,
                 "OApiDocumentIdentifiers.Not-an-Object", "{}"},
                {"statistics without readers", "OApiDocumentStats",
                 R"({"discipline":{"Physics":2},"country":{},"academic_status":{}})", false,
                 "OApiDocumentStats.Missing-required:readers", "{}"},
                {"readers as text", "OApiDocumentStats", R"({"readers":"7"})", true, "",
                 R"({"readers":7})", R"({"readers":7,"discipline":null,"country":null,
                                          "academic_status":null})"},
                {"null readers", "OApiDocumentStats", R"({"readers":null})", true, "",
                 R"({"readers":0})"},
                {"null country", "OApiDocumentStats", R"({"readers":1,"country":null})", false,
                 "OApiDocumentStats.OApiDocumentStatsEntry.Not-a-Map", "{}"},
                {"breakdowns", "OApiDocumentStats",
                 R"({"readers":3,"country":{"Peru":2,"Chad":"1","Oz":"many"}})", true, "",
                 R"({"readers":3,"country":{"Chad":1,"Oz":0,"Peru":2}})"},
                {"breakdown whose second key is null", "OApiDocumentStatsEntry",
                 R"({"b":null,"a":5})", false, "OApiDocumentStatsEntry.b:Bad-Map-entry",
                 R"({"a":5})"},
        });
    }
    void identifiersAndStatistics() { CodecCases::checkRow(); }

    // A latitude of "north" reads as 0 and still counts as set, so it is written as 0 and not left
    // out.
    void objectIdsLocationsAndPhotos_data()
    {
        // A null list entry is refused by the list itself, as 1:Bad-List-entry. An entry of the
        // wrong kind gets as far as the entry's own reader, so ["a"] gives
        // 0:OApiObjectId.Not-an-Object, with the position first and then the inner record's error.
        CodecCases::addRows({
                {"empty object id", "OApiObjectId", "{}", true, "", "{}", R"({"id":null})"},
                {"object id", "OApiObjectId", R"({"id":"u-1"})", true, "", R"({"id":"u-1"})"},
                {"empty object id list", "OApiObjectIdList", "[]", true, "", "[]"},
                {"second entry null", "OApiObjectIdList", R"([{"id":"a"},null])", false,
                 "OApiObjectIdList.1:Bad-List-entry", R"([{"id":"a"}])"},
                {"first entry a string", "OApiObjectIdList", R"(["a"])", false,
                 "OApiObjectIdList.0:OApiObjectId.Not-an-Object", "[]"},
                {"empty location", "OApiLocation", "{}", true, "", "{}",
                 R"({"latitude":null,"name":null,"longitude":null})"},
                {"latitude that is no number", "OApiLocation",
                 R"({"latitude":"north","name":"Lima","longitude":-77.04})", true, "",
                 R"({"latitude":0,"name":"Lima","longitude":-77.04})"},
                {"location given a list", "OApiLocation", "[]", false, "OApiLocation.Not-an-Object",
                 "{}"},
                {"empty photo", "OApiPhoto", "{}", true, "", "{}",
                 R"({"photo_uuid":null,"square":null,"original":null,"standard":null})"},
                {"square false", "OApiPhoto", R"({"square":false,"original":"o.png"})", true, "",
                 R"({"square":"","original":"o.png"})"},
                {"photo given a string", "OApiPhoto", R"("p.png")", false,
                 "OApiPhoto.Not-an-Object", "{}"},
        });
    }
    void objectIdsLocationsAndPhotos() { CodecCases::checkRow(); }

    // Entries of a string list are converted more freely than text members: true becomes "true"
    // here, where a boolean member such as a folder's name becomes "". Arrays and objects become
    // empty strings and keep their place in the list; null alone ends the read among the entries
    // tried here.
    void subjectAreasAndStringLists_data()
    {
        // The deepest row traces a whole error path: element 0 of the subject areas is a
        // discipline, its subdisciplines list fails at position 3, and each level puts its own
        // name in front. As that discipline never completes, the outer list stays empty.
        CodecCases::addRows({
                {"empty subject areas", "OApiSubjectAreas", "[]", true, "", "[]"},
                {"empty subdisciplines", "OApiSubdisciplinesList", "[]", true, "", "[]"},
                {"empty tags", "OApiTagsList", "[]", true, "", "[]"},
                {"string, number and bool", "OApiTagsList", R"(["a",7,true])", true, "",
                 R"(["a","7","true"])"},
                {"array and object entries", "OApiSubdisciplinesList", R"([[1],{"a":1}])", true, "",
                 R"(["",""])"},
                {"second of three null", "OApiTagsList", R"(["a",null,"c"])", false,
                 "OApiTagsList.1:Bad-List-entry", R"(["a"])"},
                {"tags given a string", "OApiTagsList", R"("a")", false, "OApiTagsList.Not-a-List",
                 "[]"},
                {"one empty discipline", "OApiSubjectAreas", "[{}]", true, "", "[{}]"},
                {"first element a number", "OApiSubjectAreas", "[3]", false,
                 "OApiSubjectAreas.0:OApiDiscipline.Not-an-Object", "[]"},
                {"third element null", "OApiSubjectAreas", R"([{},{},null])", false,
                 "OApiSubjectAreas.2:Bad-List-entry", "[{},{}]"},
                {"subdiscipline null deep inside", "OApiSubjectAreas",
                 R"([{"subdisciplines":["a","b","c",null]}])", false,
                 "OApiSubjectAreas.0:OApiDiscipline.OApiSubdisciplinesList.3:Bad-List-entry", "[]"},
                {"subject areas given an object", "OApiSubjectAreas", "{}", false,
                 "OApiSubjectAreas.Not-a-List", "[]"},
        });
    }
    void subjectAreasAndStringLists() { CodecCases::checkRow(); }
};

// The class has Q_OBJECT in a source file, so the moc output has to be included here, after the
// class; without it the meta-object that lets Qt Test find the slots would be undefined.
CORVANTA_TEST_CLASS(OApiSmallRecordsTest)
#include "tst_OApiSmallRecords.moc"
