/*
 * Tests the style registry with real style files on disk: scanning the system, user and parents
 * folders, selecting, uninstalling, the recently used list and formatting. A typical case writes
 * fixture styles, calls readLocalStyles() so that the registry sees them, and then compares its
 * answers, its signals and the stored settings. The registry and the settings outlive each case,
 * while cleanup() removes the event log and the user styles. Selection, locale and recent list
 * carry over, so many cases select a style of their own first.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "StyleFixtures.h"
#include "citationFormat/CslStyles.h"
#include "localData/FakeEventLog.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace StyleFixtures;

namespace {

const QString apaId = repository + QStringLiteral("apa");
const QString ieeeId = repository + QStringLiteral("ieee");
const QString natureId = repository + QStringLiteral("nature");
const QString chicagoNoteId = repository + QStringLiteral("chicago-note-bibliography");

SettingStore *store()
{
    return Settings::global()->store();
}

// Reads the list straight from the settings, past the registry, so a case can tell whether a
// change was saved or is only held in memory. Entries are numbered from 0; without a stored count
// the result is empty, and entries at or beyond the count are ignored.
QStringList storedRecentStyles()
{
    QStringList ids;
    const int count = store()->value(QStringLiteral("view/recentStyles/count"), 0).toInt();
    for (int i = 0; i < count; ++i)
        ids << store()->value(QStringLiteral("view/recentStyles/%1").arg(i), QString()).toString();
    return ids;
}

// For results whose order is not part of the rule being tested. Duplicates collapse too.
QSet<QString> asSet(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

// The registry is one object for the whole process: the cases run in this
// order, and the first one relies on no locale having been chosen yet.
class CslStylesTest : public QObject
{
    Q_OBJECT

    CslStyles::Pointer registry() { return CslStyles::instance(); }

private slots:
    void initTestCase()
    {
        Document::initClass();
        // The cases below compare with installed styles such as apa, ieee and nature. If this
        // check fails, Qt Test runs none of them, which gives one clear failure in place of many.
        QVERIFY(QFile::exists(systemStylePath(QStringLiteral("apa"))));
        clearUserStyles();
    }

    void cleanup()
    {
        // Runs after each case, failed ones included. Cases hand over the address of a log on
        // their own stack, which is gone by now, so the registry must let go of it before the next
        // selection writes an event.
        registry()->setEventLog(nullptr);
        clearUserStyles();
    }

    void dependentStyleFormatsWithItsParentUnderItsOwnName()
    {
        // An in-text dependent of a note style, in German by default.
        Style dependent {fixtureId(QStringLiteral("geo-notes")), QStringLiteral("Geo Notes")};
        dependent.parent = chicagoNoteId;
        dependent.defaultLocale = QStringLiteral("de-DE");
        // This has to stay the first case. Once a locale has been selected it remains in effect,
        // as namedStyleFormatting() shows, and the dependent's default locale would no longer
        // decide the quotation marks.
        writeUserStyle(QStringLiteral("geo-notes.csl"), dependent);
        registry()->readLocalStyles();

        QVERIFY(registry()->setSelectedStyle(config(dependent.id)));
        CslEngine *engine = registry()->getSelectedStyle();
        // The engine loads the parent's file, since the formatting rules are there, but carries
        // the dependent's title. The presentation type also comes from the parent, while the
        // registry goes on reporting the dependent's id as the selected one.
        QCOMPARE(engine->fileName(), systemStylePath(QStringLiteral("chicago-note-bibliography")));
        QCOMPARE(engine->title(), dependent.title);
        QCOMPARE(registry()->selectedPresentationType(), CslStyles::NotePresentation);
        QCOMPARE(registry()->selectedStyleId(), dependent.id);

        // The style must have finished loading before the engine is asked to format.
        engine->waitToBeLoaded();
        const QStringList result = engine->formattedCitationsAndBibliography(
                {clusterOf(article(QStringLiteral("Deep Sea Vents"), QStringLiteral("Lopes"), 2019),
                           QStringLiteral("45"))},
                CslEngine::NoOutputOption);
        // One cluster gives two strings, the citation and the bibliography. The size is checked
        // before first() is called on the list.
        QVERIFY2(result.size() == 2, qPrintable(engine->errorMessage()));
        // The German quotation marks of the dependent's default locale.
        QVERIFY2(result.first().contains(QStringLiteral("„Deep Sea Vents“")),
                 qPrintable(result.first()));
    }

    // The outcomes fit one rule. Among copies with the same id, taken in the order system, user,
    // parents folder, the later folder wins unless its copy has an older time. So the user's ieee
    // with an equal time wins, the user's nature from 2001 loses, and the parents' copy of
    // "shared" replaces the user's.
    void scanRulesOfTheThreeFolders()
    {
        // A user copy of a system style with the same time replaces it.
        const QString userIeee = write(Locations::userCitationStyles(), QStringLiteral("ieee.csl"),
                                       systemStyle(QStringLiteral("ieee")));
        // An older user copy loses to the system copy.
        const QString olderNature
                = write(Locations::userCitationStyles(), QStringLiteral("nature.csl"),
                        withUpdated(systemStyle(QStringLiteral("nature")),
                                    QStringLiteral("2001-01-01T00:00:00+00:00")));
        // A user style that a parent-folder copy of the same time replaces.
        const Style shared {fixtureId(QStringLiteral("shared")), QStringLiteral("Shared")};
        writeUserStyle(QStringLiteral("shared.csl"), shared);
        const QString parentCopy = writeParentStyle(QStringLiteral("shared.csl"), shared);
        // The content decides, not the file name.
        const Style noExtension {fixtureId(QStringLiteral("plain")), QStringLiteral("Plain")};
        const QString plain = writeUserStyle(QStringLiteral("plain-style"), noExtension);
        // Has a title but no web id, so it counts as invalid and the scan must leave it out
        // entirely: it is neither available nor has a file path.
        writeUserStyle(QStringLiteral("urn.csl"),
                       {QStringLiteral("urn:x-style:urn"), QStringLiteral("Not A Web Id")});
        registry()->readLocalStyles();

        const CslStyles::StyleInformation apa = registry()->getStyleInformationFromStyleId(apaId);
        QCOMPARE(apa.filePath, systemStylePath(QStringLiteral("apa")));
        QVERIFY(!apa.removable);
        QVERIFY(apa.visible);
        QVERIFY(registry()->styleAvailableSystemDirectory(apaId));

        const CslStyles::StyleInformation ieee = registry()->getStyleInformationFromStyleId(ieeeId);
        QCOMPARE(ieee.filePath, userIeee);
        QVERIFY(ieee.removable);
        QVERIFY(ieee.visible);

        const CslStyles::StyleInformation nature
                = registry()->getStyleInformationFromStyleId(natureId);
        QCOMPARE(nature.filePath, systemStylePath(QStringLiteral("nature")));
        // The flag belongs to the copy that won. An older user file for nature exists, yet the
        // registered copy is the system's and cannot be removed.
        QVERIFY(!nature.removable);

        const CslStyles::StyleInformation sharedInfo
                = registry()->getStyleInformationFromStyleId(shared.id);
        QCOMPARE(sharedInfo.filePath, parentCopy);
        // A style from the parents folder is there for its dependents. It is registered and
        // removable but not visible, so isAvailable() finds it while availableStyles() leaves it
        // out.
        QVERIFY(sharedInfo.removable);
        QVERIFY(!sharedInfo.visible);
        QVERIFY(registry()->isAvailable(shared.id));
        bool listed = false;
        for (const CslStyles::StyleVersion &version : registry()->availableStyles())
            listed = listed || version.id == shared.id;
        QVERIFY(!listed);
        // "shared" is the single hidden style in this scan, hence the difference of exactly one.
        QCOMPARE(registry()->allAvailableStyles().size(), registry()->availableStyles().size() + 1);

        QCOMPARE(registry()->getStyleInformationFromStyleId(noExtension.id).filePath, plain);
        QVERIFY(!registry()->isAvailable(QStringLiteral("urn:x-style:urn")));
        QVERIFY(registry()
                        ->getStyleInformationFromStyleId(QStringLiteral("urn:x-style:urn"))
                        .filePath.isEmpty());
        // Losing against a newer copy only keeps a file out of the registry; the scan does not
        // delete it.
        QVERIFY(QFile::exists(olderNature));
    }

    void listModelShowsListedStylesInIdOrder()
    {
        const int rows = registry()->rowCount();
        QCOMPARE(rows, registry()->stylesToShowCount());
        QString previous;
        // Takes a sample of every 97th row, which spreads the checks over a long list at little
        // cost. The comparison is strict, so two sampled rows with the same id would fail as well;
        // the empty start value sorts before any id.
        for (int row = 0; row < rows; row += 97) {
            const QModelIndex index = registry()->index(row);
            const QString id = index.data(Qt::UserRole).toString();
            QVERIFY(previous < id);
            previous = id;
            // Qt::UserRole delivers the id, the role after it the whole record, and the display
            // role the title. All three must describe the same style.
            const auto info = index.data(Qt::UserRole + 1).value<CslStyles::StyleInformation>();
            QCOMPARE(info.metadata.id(), id);
            QCOMPARE(index.data(Qt::DisplayRole).toString(), info.metadata.title());
        }
        // The row count is one past the last valid row. getStyle() answers with an empty record
        // there instead of reading beyond the list.
        QVERIFY(registry()->getStyle(rows).metadata.id().isEmpty());
        // Requests come back through setData() from a row editor, and Qt's views open an editor
        // only on items that are editable.
        QVERIFY(registry()->flags(registry()->index(0)).testFlag(Qt::ItemIsEditable));
    }

    void requestsWrittenBackThroughTheModel()
    {
        QSignalSpy download(registry().data(), &CslStyles::downloadStyleId);
        QSignalSpy changed(registry().data(), &QAbstractItemModel::dataChanged);
        // Any row will do. What counts is the id inside the record handed to setData(), and that
        // is ieee whichever style row 3 shows.
        const QModelIndex row = registry()->index(3);

        CslStyles::StyleInformation request = registry()->getStyleInformationFromStyleId(ieeeId);
        // One record can carry several requests. The selected status makes ieee the selected
        // style, and updateRequested emits downloadStyleId with DownloadOnly.
        request.status = CslStyles::SelectedStatus;
        request.updateRequested = true;
        QVERIFY(registry()->setData(row, QVariant::fromValue(request), Qt::UserRole + 1));
        QCOMPARE(registry()->selectedStyleId(), ieeeId);
        QCOMPARE(download.count(), 1);
        QCOMPARE(download.at(0).at(0).toString(), ieeeId);
        QCOMPARE(download.at(0).at(1).value<CslStyles::ActionPostDownload>(),
                 CslStyles::DownloadOnly);
        // The request is not kept in the record.
        QVERIFY(!registry()->getStyleInformationFromStyleId(ieeeId).updateRequested);

        // Drops the notifications of the first call, so that the count below covers just the next
        // one.
        changed.clear();
        // A value under another role is no request. The call still succeeds and announces the row
        // as changed, but the download count stays at 1.
        QVERIFY(registry()->setData(row, QStringLiteral("ignored"), Qt::DisplayRole));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), row);
        QCOMPARE(download.count(), 1);
    }

    // Covers chains of parents, a parent that is not installed and a loop. The file names come
    // from the titles, such as "A.csl"; the links between styles are made by id.
    void parentChainsAndDependents()
    {
        // A depends on B, B on C; D and E name each other.
        const Style c {fixtureId(QStringLiteral("c")), QStringLiteral("C")};
        Style b {fixtureId(QStringLiteral("b")), QStringLiteral("B")};
        b.parent = c.id;
        Style a {fixtureId(QStringLiteral("a")), QStringLiteral("A")};
        a.parent = b.id;
        Style d {fixtureId(QStringLiteral("d")), QStringLiteral("D")};
        Style e {fixtureId(QStringLiteral("e")), QStringLiteral("E")};
        d.parent = e.id;
        e.parent = d.id;
        Style orphan {fixtureId(QStringLiteral("orphan")), QStringLiteral("Orphan")};
        orphan.parent = fixtureId(QStringLiteral("missing"));
        for (const Style &style : {a, b, c, d, e, orphan})
            writeUserStyle(style.title + QStringLiteral(".csl"), style);
        registry()->readLocalStyles();

        // resolveAlias() takes a shared pointer, so the registry's record is copied into a new one
        // for each call.
        const auto record = [this](const QString &id) {
            return QSharedPointer<CslStyles::StyleInformation>::create(
                    registry()->getStyleInformationFromStyleId(id));
        };
        // A leads over B to C, and C, having no parent, resolves to itself. A chain that ends at a
        // style that is not installed gives null, and so does a null argument.
        QCOMPARE(registry()->resolveAlias(record(a.id))->metadata.id(), c.id);
        QCOMPARE(registry()->resolveAlias(record(c.id))->metadata.id(), c.id);
        QVERIFY(!registry()->resolveAlias(record(orphan.id)));
        QVERIFY(!registry()->resolveAlias(QSharedPointer<CslStyles::StyleInformation>()));

        // Dependents include indirect ones: C has B and, through B, A. Their order is not part of
        // the rule, so sets are compared.
        QCOMPARE(asSet(registry()->dependentStyles(c.id)), asSet({a.id, b.id}));
        QCOMPARE(registry()->dependentStyles(b.id), QStringList {a.id});
        QVERIFY(registry()->dependentStyles(a.id).isEmpty());
        QVERIFY(registry()->hasDependentStyles(c.id));
        QVERIFY(registry()->hasDependentStyles(b.id));
        QVERIFY(!registry()->hasDependentStyles(a.id));

        // A loop ends: each style is visited once, and a style is never its
        // own dependent.
        QVERIFY(!registry()->resolveAlias(record(d.id)));
        // E names D as parent and D names E. The search from D finds E, comes back to D and stops
        // there without listing it.
        QCOMPARE(registry()->dependentStyles(d.id), QStringList {e.id});
        QVERIFY(registry()->hasDependentStyles(d.id));
        // The loop never reaches a style with formatting rules, so there is nothing the engine
        // could load and the selection is refused.
        QVERIFY(!registry()->setSelectedStyle(config(d.id)));

        // Update marks follow the chain, even to a parent not installed.
        registry()->setUpdatableStyles({c.id, fixtureId(QStringLiteral("missing")), d.id});
        // Of the three ids passed, C also marks its dependents B and A, the missing id marks the
        // orphan, and D marks E through the loop.
        for (const Style &style : {a, b, c, orphan, d, e})
            QVERIFY2(registry()->getStyleInformationFromStyleId(style.id).updateAvailable,
                     qPrintable(style.id));
        QVERIFY(!registry()->getStyleInformationFromStyleId(apaId).updateAvailable);
        // A scan keeps the marks.
        registry()->readLocalStyles();
        QVERIFY(registry()->getStyleInformationFromStyleId(a.id).updateAvailable);
        // The mark on A came from C, yet it can be cleared on A alone.
        registry()->setStyleUpdateAvailable(a.id, false);
        QVERIFY(!registry()->getStyleInformationFromStyleId(a.id).updateAvailable);
    }

    void uninstallKeepsANeededParentUnlisted()
    {
        const Style parent {fixtureId(QStringLiteral("parent")), QStringLiteral("Parent")};
        Style child {fixtureId(QStringLiteral("child")), QStringLiteral("Child")};
        child.parent = parent.id;
        const QString parentPath = writeUserStyle(QStringLiteral("parent.csl"), parent);
        writeUserStyle(QStringLiteral("child.csl"), child);
        registry()->readLocalStyles();
        // Puts the style on the recent list so that the removal can be seen both in memory and in
        // the settings.
        registry()->addToRecentlyUsed(parent.id);

        QSignalSpy deleted(registry().data(), &CslStyles::styleDeleted);
        QSignalSpy next(registry().data(), &CslStyles::selectNext);
        registry()->deleteStyle(parent.id, parentPath);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).toString(), parent.id);
        // selectNext is for uninstalling the selected style. This parent is not selected, so
        // nobody is asked to choose another.
        QCOMPARE(next.count(), 0);
        // The record is gone at once although the file is kept, because the child still needs it.
        // Only the next scan finds the file in the parents folder and registers it again, hidden
        // this time.
        QVERIFY(!registry()->isAvailable(parent.id));
        QVERIFY(!registry()->getRecentlyUsedStyleIds().contains(parent.id));
        QVERIFY(!storedRecentStyles().contains(parent.id));
        QVERIFY(!QFile::exists(parentPath));
        const QString moved = QDir(Locations::userCitationStylesParents())
                                      .filePath(QStringLiteral("parent.csl"));
        QVERIFY(QFile::exists(moved));

        registry()->readLocalStyles();
        const CslStyles::StyleInformation back
                = registry()->getStyleInformationFromStyleId(parent.id);
        QCOMPARE(back.filePath, moved);
        QVERIFY(!back.visible);
        // This is why the file is moved and not deleted: the child can still find the style that
        // formats for it.
        QCOMPARE(registry()
                         ->resolveAlias(QSharedPointer<CslStyles::StyleInformation>::create(
                                 registry()->getStyleInformationFromStyleId(child.id)))
                         ->metadata.id(),
                 parent.id);

        // Without dependents the file goes.
        const QString childPath = registry()->getStyleInformationFromStyleId(child.id).filePath;
        // Nothing depends on the child, so its file is deleted and not moved.
        registry()->deleteStyle(child.id, childPath);
        QVERIFY(!QFile::exists(childPath));
    }

    void uninstallingTheSelectedStyleAsksForAnotherFirst()
    {
        const Style style {fixtureId(QStringLiteral("chosen")), QStringLiteral("Chosen")};
        const QString path = writeUserStyle(QStringLiteral("chosen.csl"), style);
        registry()->readLocalStyles();
        QVERIFY(registry()->setSelectedStyle(config(style.id)));

        // Records the state at the moment of the signal. It stays false if the signal never comes,
        // so the check below covers both the emission and its timing.
        bool registeredWhenAsked = false;
        QSignalSpy deleted(registry().data(), &CslStyles::styleDeleted);
        QObject receiver;
        // Listeners must be able to select another style while the old one is still registered, so
        // selectNext has to come before the removal and before styleDeleted. The lambda refers to
        // local variables; tying the connection to receiver, which is destroyed before them, ends
        // it in time.
        connect(registry().data(), &CslStyles::selectNext, &receiver, [&] {
            registeredWhenAsked = registry()->isAvailable(style.id) && deleted.isEmpty();
        });
        // Through the model, as the list's row editor asks for it.
        CslStyles::StyleInformation request = registry()->getStyleInformationFromStyleId(style.id);
        request.uninstallRequested = true;
        // Row 0 is arbitrary, as the style is identified by the id in the record.
        QVERIFY(registry()->setData(registry()->index(0), QVariant::fromValue(request),
                                    Qt::UserRole + 1));
        QVERIFY(registeredWhenAsked);
        QCOMPARE(deleted.count(), 1);
        QVERIFY(!QFile::exists(path));
        // The slot connected here only looks and selects nothing, so the registry is left without
        // a selection.
        QVERIFY(registry()->selectedStyleId().isEmpty());
    }

    // A deletion needs a removable record and the path that belongs to it; neither the id nor the
    // path is enough alone. The calls below combine a system style with its own path, with an
    // unrelated file and with an empty path, and then an unknown id with an existing file.
    void aStyleThatIsNotRemovableIsNeverDeleted()
    {
        // An older user copy does not make the system copy removable.
        const QString olderNature
                = write(Locations::userCitationStyles(), QStringLiteral("nature.csl"),
                        withUpdated(systemStyle(QStringLiteral("nature")),
                                    QStringLiteral("2001-01-01T00:00:00+00:00")));
        registry()->readLocalStyles();
        QTemporaryFile bystander;
        // QTemporaryFile picks its name when it is opened, so this has to come before the first
        // fileName().
        QVERIFY(bystander.open());

        QSignalSpy deleted(registry().data(), &CslStyles::styleDeleted);
        for (const QString &path :
             {systemStylePath(QStringLiteral("apa")), bystander.fileName(), QString()})
            registry()->deleteStyle(apaId, path);
        // This path does lie in the user folder, but the registered copy of nature is the newer
        // one of the system. The request is refused and the older user file stays.
        registry()->deleteStyle(natureId, olderNature);
        registry()->deleteStyle(fixtureId(QStringLiteral("unknown")), bystander.fileName());

        QCOMPARE(deleted.count(), 0);
        QVERIFY(QFile::exists(systemStylePath(QStringLiteral("apa"))));
        QVERIFY(QFile::exists(systemStylePath(QStringLiteral("nature"))));
        QVERIFY(QFile::exists(bystander.fileName()));
        QVERIFY(QFile::exists(olderNature));
        QVERIFY(registry()->isAvailable(apaId));
        QVERIFY(registry()->isAvailable(natureId));
    }

    void previewWritesTheSelectionButNotStatusesOrRecentStyles()
    {
        // Gives the preview a known starting point: apa is selected in the ordinary way, which
        // also puts it at the end of the recent list.
        QVERIFY(registry()->setSelectedStyle(config(apaId)));
        const QStringList recent = registry()->getRecentlyUsedStyleIds();
        QCOMPARE(recent.last(), apaId);

        QSignalSpy changed(registry().data(), &CslStyles::styleChanged);
        CslStyles::StyleConfig preview = config(ieeeId);
        preview.showAccess = 0;
        // A preview switches the engine and writes the style settings, so output changes to ieee
        // at once. The registry's selected id and both forms of the recent list still belong to
        // apa.
        QVERIFY(registry()->setSelectedStyle(preview, CslStyles::PreviewSelection));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(registry()->selectedStyleId(), apaId);
        QCOMPARE(registry()->getRecentlyUsedStyleIds(), recent);
        QCOMPARE(storedRecentStyles(), recent);
        QCOMPARE(Settings::global()->value(Settings::View_CitationStyle).toString(), ieeeId);
        QCOMPARE(Settings::global()->value(Settings::View_CitationStyleShowAccess).toInt(), 0);
        // The preview configuration names no locale, and the setting is written as an empty
        // string.
        QCOMPARE(Settings::global()->value(Settings::View_CitationStyleLocale).toString(),
                 QString());
        QCOMPARE(registry()->getSelectedStyle()->fileName(),
                 systemStylePath(QStringLiteral("ieee")));

        // An unknown style changes nothing but the requested id.
        QVERIFY(!registry()->setSelectedStyle(config(fixtureId(QStringLiteral("absent")))));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(registry()->selectedStyleId(), apaId);
        QCOMPARE(Settings::global()->value(Settings::View_CitationStyle).toString(), ieeeId);
    }

    // The list accepts ids that are not installed, as these fixtures show. It runs from oldest to
    // latest, so the eleventh entry pushes out the first, "recent-0", and the store is brought up
    // to date with it.
    void recentlyUsedListKeepsTheTenLatest()
    {
        QStringList ids;
        for (int i = 0; i < 11; ++i) {
            ids << fixtureId(QStringLiteral("recent-%1").arg(i));
            registry()->addToRecentlyUsed(ids.last());
        }
        QCOMPARE(registry()->getRecentlyUsedStyleIds(), ids.mid(1));
        QCOMPARE(storedRecentStyles(), ids.mid(1));

        // An id already there moves to the end.
        registry()->addToRecentlyUsed(ids.at(3));
        // Of entries 1 to 10, number 3 is used again. The result is 1, 2, 4 to 10, 3: still ten
        // entries, with no duplicate.
        QStringList expected = ids.mid(1);
        expected.removeAll(ids.at(3));
        expected << ids.at(3);
        QCOMPARE(registry()->getRecentlyUsedStyleIds(), expected);
        QCOMPARE(storedRecentStyles(), expected);
    }

    void storedConfigurationIsRestored()
    {
        // Twelve stored ids, of which only 0 to 9 count, and of those only
        // the installed ones.
        const QStringList stored {
                ieeeId,
                fixtureId(QStringLiteral("gone-1")),
                repository + QStringLiteral("vancouver"),
                fixtureId(QStringLiteral("gone-2")),
                apaId,
                fixtureId(QStringLiteral("gone-3")),
                fixtureId(QStringLiteral("gone-4")),
                fixtureId(QStringLiteral("gone-5")),
                fixtureId(QStringLiteral("gone-6")),
                fixtureId(QStringLiteral("gone-7")),
                repository + QStringLiteral("elsevier-harvard"),
                repository + QStringLiteral("cell"),
        };
        // Starts from a selection other than the expected one, so that apa at the end has to come
        // from the configuration and not from an earlier case.
        QVERIFY(registry()->setSelectedStyle(config(ieeeId)));
        store()->remove(QStringLiteral("view/recentStyles/"));
        store()->setValue(QStringLiteral("view/recentStyles/count"), stored.size());
        for (int i = 0; i < stored.size(); ++i)
            store()->setValue(QStringLiteral("view/recentStyles/%1").arg(i), stored.at(i));
        // Names a style that is not installed, which forces the fallback when the configuration is
        // read.
        Settings::global()->setValue(Settings::View_CitationStyle,
                                     fixtureId(QStringLiteral("uninstalled")));
        Settings::global()->setValue(Settings::View_CitationStyleLocale, QString());

        FakeEventLog log;
        registry()->setEventLog(&log);
        registry()->readStylesConfiguration();

        // Stored order first (apa and ieee are defaults already there), then
        // the defaults in their order up to ten; the selection, APA in place
        // of the missing style, moves to the end.
        QStringList expected {ieeeId, repository + QStringLiteral("vancouver")};
        // The two stored ids above and these eight make ten. elsevier-harvard and cell were stored
        // at positions 10 and 11, past the limit, so they do not appear even though the list was
        // filled up with defaults.
        for (const char *name :
             {"american-medical-association", "american-political-science-association",
              "american-sociological-association", "chicago-author-date", "harvard-cite-them-right",
              "modern-humanities-research-association", "modern-language-association", "apa"})
            expected << repository + QLatin1String(name);
        QCOMPARE(registry()->getRecentlyUsedStyleIds(), expected);
        QCOMPARE(registry()->selectedStyleId(), apaId);
        // The fallback is written back, so the setting no longer names the style that is not
        // installed.
        QCOMPARE(Settings::global()->value(Settings::View_CitationStyle).toString(), apaId);
        // The selection moves from ieee to apa once, and that gives one event.
        QCOMPARE(log.count(), 1);
    }

    void usageEventOnlyForANewStyle()
    {
        FakeEventLog log;
        registry()->setEventLog(&log);
        // The case before this one leaves apa selected, so ieee is a change and is logged.
        QVERIFY(registry()->setSelectedStyle(config(ieeeId)));
        QCOMPARE(log.count(), 1);
        QCOMPARE(log.fetchEvent(0).type(), Event::SettingChanged);

        QVERIFY(registry()->setSelectedStyle(config(apaId)));
        QCOMPARE(log.count(), 2);
        // Now the recent list ends with ieee while apa is still selected. Selecting apa again
        // moves it back to the end but logs nothing: a new event needs a change of the selected
        // style, and the order of the list has no say in it.
        registry()->addToRecentlyUsed(ieeeId);
        QVERIFY(registry()->setSelectedStyle(config(apaId)));
        QCOMPARE(log.count(), 2);
        QCOMPARE(registry()->getRecentlyUsedStyleIds().last(), apaId);
    }

    void namedStyleLoadsEachFileOnce()
    {
        // Two engine requests in a row reload the file by the engine's own
        // rule (a locale set after a load); from then on only the registry
        // loads, so a changed file shows only if the registry loads it again.
        Style marker {fixtureId(QStringLiteral("marker")), QStringLiteral("Marker")};
        const QString markerPath = writeUserStyle(QStringLiteral("marker.csl"), marker);
        Style dependent {fixtureId(QStringLiteral("marker-dependent")),
                         QStringLiteral("Marker Dependent")};
        dependent.parent = marker.id;
        writeUserStyle(QStringLiteral("marker-dependent.csl"), dependent);
        registry()->readLocalStyles();

        // value(0) gives an empty string when formatting returns nothing, so a failure shows up as
        // a failed comparison and not as an access outside the list.
        const auto cite = [this](const QString &id) {
            return registry()
                    ->formatCitationsAndBibliographyWithStyle(
                            {clusterOf(
                                    article(QStringLiteral("T"), QStringLiteral("Lopes"), 2019))},
                            id, CslEngine::NoOutputOption)
                    .value(0);
        };
        QCOMPARE(cite(dependent.id), QStringLiteral("MARK-A"));
        QCOMPARE(cite(dependent.id), QStringLiteral("MARK-A"));
        marker.citationText = QStringLiteral("MARK-B");
        // Changes the file on disk without a new scan. From here on the text tells whether the
        // file has been read again.
        QVERIFY(!writeUserStyle(QStringLiteral("marker.csl"), marker).isEmpty());
        QCOMPARE(cite(dependent.id), QStringLiteral("MARK-A"));
        // The dependent and its parent use the same file, so going from one to the other is no
        // reason to load it again.
        QCOMPARE(cite(marker.id), QStringLiteral("MARK-A"));

        // Another style in between: the file is read again.
        QCOMPARE(cite(ieeeId), QStringLiteral("[1]"));
        // The engine held ieee in between, so marker's file is loaded anew and the changed text
        // appears.
        QCOMPARE(cite(marker.id), QStringLiteral("MARK-B"));
        QCOMPARE(markerPath, registry()->getStyleInformationFromStyleId(marker.id).filePath);
    }

    void namedStyleFormatting()
    {
        // The steps below format with other styles, so the selection is fixed to apa, an in-text
        // style, to make any mix-up visible.
        QVERIFY(registry()->setSelectedStyle(config(apaId)));
        QCOMPARE(registry()->selectedPresentationType(), CslStyles::InTextPresentation);
        const Document::Pointer document
                = article(QStringLiteral("Deep Sea Vents"), QStringLiteral("Lopes"), 2019);

        QStringList result = registry()->formatCitationsAndBibliographyWithStyle(
                {clusterOf(document, QStringLiteral("45"))}, chicagoNoteId,
                CslEngine::NoOutputOption);
        QCOMPARE(result.size(), 2);
        // The presentation type follows the style last used for formatting, while the selected id
        // stays with apa. A caller that needs the type of the selection cannot take it from here
        // after formatting with a named style.
        QCOMPARE(registry()->selectedPresentationType(), CslStyles::NotePresentation);
        QCOMPARE(registry()->selectedStyleId(), apaId);
        QVERIFY(registry()->errorMessage().isEmpty());

        // The selection's locale, not the style's own.
        CslStyles::StyleConfig german = config(apaId);
        german.locale = QStringLiteral("de-DE");
        QVERIFY(registry()->setSelectedStyle(german));
        QCOMPARE(registry()->selectedLocaleCode(), QStringLiteral("de-DE"));
        result = registry()->formatCitationsAndBibliographyWithStyle(
                {clusterOf(document, QStringLiteral("45"))}, ieeeId, CslEngine::NoOutputOption);
        // "S." is the German page label, which shows that the locale selected along with apa also
        // applies to ieee.
        QCOMPARE(result.value(0), QStringLiteral("[1, S. 45]"));
        QCOMPARE(registry()->selectedPresentationType(), CslStyles::InTextPresentation);

        // A selection without a locale keeps the one in effect, but stores none.
        QVERIFY(registry()->setSelectedStyle(config(apaId)));
        // The locale in effect and the stored locale may differ: the registry stays with German,
        // while the setting becomes empty again.
        QCOMPARE(registry()->selectedLocaleCode(), QStringLiteral("de-DE"));
        QCOMPARE(Settings::global()->value(Settings::View_CitationStyleLocale).toString(),
                 QString());

        LogCapture log;
        const QString unknown = fixtureId(QStringLiteral("unknown"));
        QVERIFY(registry()
                        ->formatCitationsAndBibliographyWithStyle({clusterOf(document)}, unknown,
                                                                  CslEngine::Rtf)
                        .isEmpty());
        // An unknown style gives an empty list and one log message that names it. errorMessage()
        // stays empty, so callers have to look at the result to notice the failure.
        QCOMPARE(log.text().count(QStringLiteral("Unable to format bibliography with style")), 1);
        QVERIFY(log.text().contains(unknown));
        QVERIFY(registry()->errorMessage().isEmpty());
    }

    void waitingForCitationsEnds()
    {
        // An empty list counts as finished, and applying a style to it has to return without
        // waiting for anything.
        QVERIFY(CslStyles::allDocumentsWithCitations({}));
        CslStyles::applyStyleAndwait({});

        // Nobody formats this document: the wait ends after the time limit
        // and the document says why.
        store()->setValue(QStringLiteral("debug/citationRenderingTimeLimit"), 300);
        const Document::Pointer document
                = article(QStringLiteral("T"), QStringLiteral("Lopes"), 2019);
        QElapsedTimer timer;
        timer.start();
        CslStyles::waitForDocumentsToHaveCitation({document});
        store()->remove(QStringLiteral("debug/citationRenderingTimeLimit"));
        // A generous bound that allows for slow machines. It proves that the wait ends, not that
        // it ends after exactly 300 ms.
        QVERIFY(timer.elapsed() < TestTime::scaled(10000));
        // The error text is stored as the document's citation. That is why the document counts as
        // having one afterwards and nobody waits for it again.
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::CitationField),
                 QStringLiteral("Error: The citation processor did not answer within 300 ms"));
        QVERIFY(CslStyles::allDocumentsWithCitations({document}));

        // The selected engine fills documents, skipping those with a citation.
        QVERIFY(registry()->setSelectedStyle(config(apaId)));
        const Document::Pointer fresh
                = article(QStringLiteral("Cold Seeps"), QStringLiteral("Ruiz"), 2020);
        // Only the fresh document is formatted. The first one already has a citation, if only an
        // error text, so it is skipped and keeps it.
        CslStyles::applyStyleAndwait({document, fresh});
        QVERIFY(document->fieldValue<QString>(DocumentEnums::CitationField).startsWith("Error: "));
        QVERIFY2(fresh->fieldValue<QString>(DocumentEnums::CitationField).contains("Ruiz"),
                 qPrintable(fresh->fieldValue<QString>(DocumentEnums::CitationField)));
    }

    void newDatabaseScansAgain()
    {
        QVERIFY(registry()->setSelectedStyle(config(apaId)));
        const Style late {fixtureId(QStringLiteral("late")), QStringLiteral("Late")};
        writeUserStyle(QStringLiteral("late.csl"), late);
        // The file exists, but the registry learns of new files through a scan, and none has run
        // since it was written.
        QVERIFY(!registry()->isAvailable(late.id));
        // Kept only to compare the address later; the engine behind it is not used again.
        CslEngine *before = registry()->getSelectedStyle();

        QSignalSpy reloaded(registry().data(), &CslStyles::stylesReloaded);
        IDatabaseService::instance()->setDatabase(SqliteDatabase::create(
                SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr));
        // The database is set on this thread, so the scan is already complete when the call
        // returns and no waiting is needed.
        QCOMPARE(reloaded.count(), 1);
        QVERIFY(registry()->isAvailable(late.id));
        // A new engine without a style; the selection stays marked.
        QVERIFY(registry()->getSelectedStyle() != before);
        // After the change of database someone has to select a style again before the engine can
        // format, although selectedStyleId() still reports apa.
        QVERIFY(registry()->getSelectedStyle()->fileName().isEmpty());
        QCOMPARE(registry()->selectedStyleId(), apaId);

        // A library opened on a worker: the registry scans on its own thread.
        reloaded.clear();
        const Style worker {fixtureId(QStringLiteral("worker")), QStringLiteral("Worker")};
        writeUserStyle(QStringLiteral("worker.csl"), worker);
        // Sets an empty database pointer, which is enough: the change itself starts the scan, not
        // the content of the database.
        std::unique_ptr<QThread> thread(QThread::create(
                [] { IDatabaseService::instance()->setDatabase(SqliteDatabase::Pointer()); }));
        QThread *scannedOn = nullptr;
        // The connection ends with this case, before the variable it writes.
        QObject receiver;
        connect(registry().data(), &CslStyles::stylesReloaded, &receiver,
                [&scannedOn] { scannedOn = QThread::currentThread(); });
        thread->start();
        // While this call blocks, the thread handles no events, so a scan passed over from the
        // worker cannot run yet.
        QVERIFY(thread->wait(10000));
        // QTRY_COMPARE processes events while it waits, and that lets the pending scan run on this
        // thread. A plain QCOMPARE could look too early.
        QTRY_COMPARE(reloaded.count(), 1);
        QCOMPARE(scannedOn, QThread::currentThread());
        QVERIFY(registry()->isAvailable(worker.id));
        // A QObject belongs to the thread that created it. An engine made on the worker would be
        // tied to a thread that has already ended and would receive no more queued events.
        QVERIFY(registry()->getSelectedStyle()->thread() == QThread::currentThread());
    }
};

CORVANTA_TEST_CLASS(CslStylesTest)
#include "tst_CslStyles.moc"
