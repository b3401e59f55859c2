/*
 * Feeds annotation, colour, position and reading-entry JSON through the codec as table rows and
 * checks the outcome, the error path and what is written back. Each _data function hands its rows
 * to CodecCases::addRows, and the test function beside it calls CodecCases::checkRow, which QtTest
 * runs once for each row. One further test builds records through their setters and looks at the
 * variants directly, to see where writing nulls stops. The tests share no state, so their order
 * does not matter.
 */
#include "CodecCases.h"
#include "common/TestRegistry.h"

#include "openapi/OApiAnnotationResult.h"
#include "openapi/OApiPagePositionList.h"
#include "openapi/OApiRecentlyReadList.h"

#include <QtTest>

// Annotations with their colours and page positions, and the recently read
// entries with their reading position, as data.
class OApiAnnotationRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    // Missing keys are the main cause of failure here: id for an annotation, b for a colour, page
    // for a position, privacy_level or positions for an update. Error texts read from the outside
    // in. A position without page gives OApiAnnotationResult, then OApiPagePositionList, then 0:
    // for the entry, OApiPagePosition and last the missing key.
    void annotations_data()
    {
        // A failed record is written as {}, since none of its fields stay set, while a failed list
        // keeps the entries before the bad one: [{"id":"a"},null] fails at index 1 and still
        // writes the first. Required concerns the key and not its value, so an update with
        // privacy_level null passes and writes "". Colour parts have no range check: 300 and -5
        // come back unchanged, and the text "12" becomes 12. Null for color or positions fails,
        // because a nested record or list must have its own JSON form.
        CodecCases::addRows({
                {"only id", "OApiAnnotationResult", R"({"id":"a1"})", true, "", R"({"id":"a1"})",
                 R"({"id":"a1","filehash":null,"created":null,"color":null,"text":null,
                     "privacy_level":null,"profile_id":null,"last_modified":null,"positions":null,
                     "previous_id":null,"type":null,"document_id":null})"},
                {"everything but id", "OApiAnnotationResult",
                 R"({"filehash":"h","type":"highlight","color":{"r":1,"g":2,"b":3},"positions":[]})",
                 false, "OApiAnnotationResult.Missing-required:id", "{}"},
                {"full annotation", "OApiAnnotationResult",
                 R"({"id":"a1","filehash":"h","created":"2020-01-01T00:00:00Z","text":true,
                     "color":{"r":255,"g":0,"b":128},"privacy_level":"group","document_id":"d",
                     "positions":[{"page":2,"top_left":{"x":1.5,"y":2},
                                   "bottom_right":{"x":3,"y":4.25}}],"unknown":1})",
                 true, "",
                 R"({"id":"a1","filehash":"h","created":"2020-01-01T00:00:00Z","text":"",
                     "color":{"r":255,"g":0,"b":128},"privacy_level":"group","document_id":"d",
                     "positions":[{"page":2,"top_left":{"x":1.5,"y":2},
                                   "bottom_right":{"x":3,"y":4.25}}]})"},
                {"colour without b", "OApiAnnotationResult", R"({"id":"a","color":{"r":1,"g":2}})",
                 false, "OApiAnnotationResult.OApiColor.Missing-required:b", "{}"},
                {"colour without b and g", "OApiAnnotationResult", R"({"id":"a","color":{"r":1}})",
                 false, "OApiAnnotationResult.OApiColor.Missing-required:b", "{}"},
                {"colour out of range and as text", "OApiAnnotationResult",
                 R"({"id":"a","color":{"r":300,"g":-5,"b":"12"}})", true, "",
                 R"({"id":"a","color":{"r":300,"g":-5,"b":12}})"},
                {"null colour", "OApiAnnotationResult", R"({"id":"a","color":null})", false,
                 "OApiAnnotationResult.OApiColor.Not-an-Object", "{}"},
                {"colour as text", "OApiAnnotationResult", R"({"id":"a","color":"red"})", false,
                 "OApiAnnotationResult.OApiColor.Not-an-Object", "{}"},
                {"null positions", "OApiAnnotationResult", R"({"id":"a","positions":null})", false,
                 "OApiAnnotationResult.OApiPagePositionList.Not-a-List", "{}"},
                {"position without page", "OApiAnnotationResult", R"({"id":"a","positions":[{}]})",
                 false,
                 "OApiAnnotationResult.OApiPagePositionList.0:OApiPagePosition.Missing-required:"
                 "page",
                 "{}"},
                {"update without required keys", "OApiAnnotationUpdate", R"({"text":"t"})", false,
                 "OApiAnnotationUpdate.Missing-required:privacy_level", "{}"},
                {"update without positions", "OApiAnnotationUpdate",
                 R"({"privacy_level":"private","filehash":"h"})", false,
                 "OApiAnnotationUpdate.Missing-required:positions", "{}"},
                {"update", "OApiAnnotationUpdate",
                 R"({"privacy_level":null,"filehash":"h","positions":[]})", true, "",
                 R"({"privacy_level":"","filehash":"h","positions":[]})",
                 R"({"privacy_level":"","filehash":"h","positions":[],"color":null,"text":null})"},
                {"empty page", "OApiAnnotationsListResult", "[]", true, "", "[]"},
                {"second entry null", "OApiAnnotationsListResult", R"([{"id":"a"},null])", false,
                 "OApiAnnotationsListResult.1:Bad-List-entry", R"([{"id":"a"}])"},
                {"third entry without id", "OApiAnnotationsListResult",
                 R"([{"id":"a"},{"id":"b"},{"text":"c"}])", false,
                 "OApiAnnotationsListResult.2:OApiAnnotationResult.Missing-required:id",
                 R"([{"id":"a"},{"id":"b"}])"},
        });
    }
    // QtTest finds the rows by name, as this function's name plus _data, so the two must be
    // renamed together.
    void annotations() { CodecCases::checkRow(); }

    // Where two things are wrong at once, only one is reported, and the rows fix which. With x
    // missing from top_left and y missing from bottom_right the error names y, so bottom_right
    // wins; an empty corner also reports y and not x. Reordering the checks changes these texts.
    void positions_data()
    {
        // Plain values convert instead of failing: page "first" becomes 0, page "12" becomes 12, a
        // null coordinate becomes 0, and true as file_id becomes an empty text. In a list, a null
        // entry gives Bad-List-entry straight after its index, while the string "c" gets as far as
        // the record's reader and gives 2:OApiRecentlyRead.Not-an-Object. The row with the bad
        // fourth position has no written column, so just its outcome and error are checked.
        CodecCases::addRows({
                {"page and top left only", "OApiPagePosition",
                 R"({"page":1,"top_left":{"x":1,"y":2}})", false,
                 "OApiPagePosition.Missing-required:bottom_right", "{}"},
                {"both corners bad", "OApiPagePosition",
                 R"({"page":1,"top_left":{"y":2},"bottom_right":{"x":1}})", false,
                 "OApiPagePosition.OApiPosition.Missing-required:y", "{}"},
                {"top left without x", "OApiPagePosition",
                 R"({"page":1,"top_left":{"y":2},"bottom_right":{"x":1,"y":1}})", false,
                 "OApiPagePosition.OApiPosition.Missing-required:x", "{}"},
                {"page as text that is no number", "OApiPagePosition",
                 R"({"page":"first","top_left":{"x":1,"y":2},"bottom_right":{"x":3,"y":4}})", true,
                 "", R"({"page":0,"top_left":{"x":1,"y":2},"bottom_right":{"x":3,"y":4}})"},
                {"fourth position with a bad corner", "OApiPagePositionList",
                 R"([{"page":1,"top_left":{"x":0,"y":0},"bottom_right":{"x":0,"y":0}},
                     {"page":1,"top_left":{"x":0,"y":0},"bottom_right":{"x":0,"y":0}},
                     {"page":1,"top_left":{"x":0,"y":0},"bottom_right":{"x":0,"y":0}},
                     {"page":1,"top_left":{"y":0},"bottom_right":{"x":0,"y":0}}])",
                 false, "OApiPagePositionList.3:OApiPagePosition.OApiPosition.Missing-required:x"},
                {"first entry null", "OApiPagePositionList", "[null]", false,
                 "OApiPagePositionList.0:Bad-List-entry", "[]"},
                {"corner lacking both keys", "OApiPosition", "{}", false,
                 "OApiPosition.Missing-required:y", "{}", R"({"x":null,"y":null})"},
                {"corner lacking x", "OApiPosition", R"({"y":1})", false,
                 "OApiPosition.Missing-required:x", "{}"},
                {"coordinates as text and null", "OApiPosition", R"({"x":"2.5","y":null})", true,
                 "", R"({"x":2.5,"y":0})"},
                {"entry with page and file only", "OApiRecentlyRead", R"({"page":3,"file_id":"f"})",
                 true, "", R"({"page":3,"file_id":"f"})",
                 R"({"page":3,"file_id":"f","vertical_position":null,"date":null,"id":null})"},
                {"entry with odd values", "OApiRecentlyRead",
                 R"({"page":"12","file_id":true,"vertical_position":null,"date":true})", true, "",
                 R"({"page":12,"file_id":"","vertical_position":0,"date":""})"},
                {"entry without file id", "OApiRecentlyRead", R"({"page":1})", false,
                 "OApiRecentlyRead.Missing-required:file_id", "{}"},
                {"save answer as array", "OApiRecentlyRead", "[]", false,
                 "OApiRecentlyRead.Not-an-Object", "{}"},
                {"third entry a string", "OApiRecentlyReadList",
                 R"([{"page":1,"file_id":"a"},{"page":2,"file_id":"b"},"c"])", false,
                 "OApiRecentlyReadList.2:OApiRecentlyRead.Not-an-Object",
                 R"([{"page":1,"file_id":"a"},{"page":2,"file_id":"b"}])"},
                {"first entry without page", "OApiRecentlyReadList", R"([{"file_id":"a"}])", false,
                 "OApiRecentlyReadList.0:OApiRecentlyRead.Missing-required:page", "[]"},
                {"list as object", "OApiRecentlyReadList", "{}", false,
                 "OApiRecentlyReadList.Not-a-List", "[]"},
        });
    }
    void positions() { CodecCases::checkRow(); }

    // Passing true for writeNulls to the outer record must not reach the list inside it; otherwise
    // each position would gain page and bottom_right keys holding null.
    void listWritersNeverWriteNulls()
    {
        // One corner and one coordinate are set, so a null written for any other key would appear
        // as an extra entry in the comparison below.
        OApiPagePosition position;
        OApiPosition corner;
        corner.setX(1.5);
        position.setTopLeft(corner);
        OApiAnnotationResult annotation;
        annotation.setId(QStringLiteral("a"));
        annotation.setPositions(OApiPagePositionList {position});

        // The annotation's own unset keys are null, those of its positions and
        // their corners are left out.
        const QVariantMap written = OApiAnnotationResult::toQVariant(annotation, true);
        // All twelve keys of an annotation are present: id and positions with values, the other
        // ten as null.
        QCOMPARE(written.size(), 12);
        QCOMPARE(written.value("positions").toList(),
                 (QVariantList {QVariantMap {{"top_left", QVariantMap {{"x", 1.5}}}}}));

        // The same rule holds when a list writer is called directly. The entry lacks file_id,
        // which its reader requires, yet it is written without complaint: required keys are
        // checked on reading, not on writing.
        OApiRecentlyRead entry;
        entry.setPage(4);
        QCOMPARE(OApiRecentlyReadList::toQVariant(OApiRecentlyReadList {entry}),
                 (QVariantList {QVariantMap {{"page", 4}}}));
    }
};

// The .moc include has to stay below the class, because the generated meta-object code for a
// Q_OBJECT class in a .cpp refers to its full definition.
CORVANTA_TEST_CLASS(OApiAnnotationRecordsTest)
#include "tst_OApiAnnotationRecords.moc"
