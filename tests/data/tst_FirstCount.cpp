#include "common/TestRegistry.h"

#include "data/Document.h"
#include "data/FakeDataStore.h"
#include "data/Folder.h"
#include "data/LibraryGroup.h"

#include <QtTest>

#include <functional>

namespace {

// What sets one test record apart; every combination that changes an
// entry of the library is among the records.
struct FirstCountRecord
{
    bool read;
    bool deletionPending;
    bool favourite;
    bool published;
    bool fromCiteULike;
    bool confirmed;
    bool recent;
    // Indexes into the library's folders: A, B, B/C, D.
    QList<int> folders;
};

QList<FirstCountRecord> firstCountRecords()
{
    QList<FirstCountRecord> traits;
    const QList<QList<int>> placements {{}, {0}, {1}, {2}, {0, 3}, {2, 3}};
    for (int i = 0; i < 64; ++i) {
        traits.append({bool(i & 1), i % 11 == 3, bool(i & 2), i % 7 == 1, i % 9 == 4, bool(i & 4),
                       bool(i & 8), placements.at(i % placements.size())});
    }
    // Two records nobody has read or reviewed, so that some entries hold
    // exactly what the library holds.
    traits.append({false, false, false, false, false, false, false, {}});
    return traits;
}

// A library whose folders (A, B with C below it, D) are not yet in it and
// whose records already name their folders, as a library file's load
// leaves them before the records are filed into their group.
struct FirstCountLibrary
{
    FirstCountLibrary()
        : library(nullptr, &store)
    {
        library.setRecentlyAddedDuration(30);
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
            auto *folder = new Folder(&library, nullptr, false);
            folder->setName(name);
            folders.append(folder);
        }
        folders.append(new Folder(QStringLiteral("C"), folders.at(1), &library, nullptr, false));
        auto *d = new Folder(&library, nullptr, false);
        d->setName(QStringLiteral("D"));
        folders.append(d);

        const QDateTime now = QDateTime::currentDateTime();
        for (const FirstCountRecord &traits : firstCountRecords()) {
            const Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::ReadField, traits.read);
            document->setFieldValue(DocumentEnums::DeletionPendingField, traits.deletionPending);
            document->setFieldValue(DocumentEnums::FavouriteField, traits.favourite);
            if (traits.published) {
                document->setFieldValue(DocumentEnums::PrivacyField,
                                        QVariant::fromValue(DocumentEnums::PublishedDocument));
            }
            if (traits.fromCiteULike) {
                document->setFieldValue(DocumentEnums::ImporterField,
                                        QVariant::fromValue(DocumentEnums::CiteULikeImporter));
            }
            document->setFieldValue(DocumentEnums::ConfirmedField, traits.confirmed);
            document->setFieldValue(DocumentEnums::AddedField,
                                    traits.recent ? now.addDays(-2) : now.addYears(-3));
            for (int folder : traits.folders)
                document->addToFolder(folders.at(folder));
            documents.append(document);
        }
    }

    // Every entry of the library below it, each before its children.
    QList<Filter *> entries() const
    {
        QList<Filter *> all;
        const std::function<void(Filter *)> collect = [&](Filter *filter) {
            all.append(filter);
            for (Filter *child : filter->childFilters())
                collect(child);
        };
        collect(const_cast<LibraryGroup *>(&library));
        return all;
    }

    FakeDataStore store;
    LibraryGroup library;
    QList<Folder *> folders;
    QList<Document::Pointer> documents;
};

QString firstCountEntryName(const Filter *filter)
{
    return filter->path();
}

// Each entry's count and unread count, by its place in the tree.
QMap<QString, QPair<int, int>> firstCountsOf(const FirstCountLibrary &t)
{
    QMap<QString, QPair<int, int>> counts;
    for (Filter *entry : t.entries())
        counts.insert(firstCountEntryName(entry), qMakePair(entry->count(), entry->unreadCount()));
    return counts;
}

// The signals a first count of the whole library gives when every entry
// counts on its own: children before their parent, and each entry that
// holds anything announces once (shown first when it hides while empty).
QStringList announcementsOfFirstCount(Filter *filter)
{
    QStringList expected;
    for (Filter *child : filter->childFilters())
        expected += announcementsOfFirstCount(child);
    // The library shows no count (-1) but holds records that do not wait
    // for deletion; "Create Folder..." shows none and holds none.
    if (filter->count() > 0 || qobject_cast<Group *>(filter)) {
        if (filter->hideWhenEmpty())
            expected.append(firstCountEntryName(filter) + QStringLiteral(" visibility"));
        expected.append(firstCountEntryName(filter) + QStringLiteral(" count"));
    }
    return expected;
}

void recordFirstCountAnnouncements(FirstCountLibrary *t, QStringList *log)
{
    QList<Filter *> entries = t->entries();
    for (Folder *folder : qAsConst(t->folders)) {
        if (!entries.contains(folder))
            entries.append(folder);
    }
    for (Filter *entry : qAsConst(entries)) {
        QObject::connect(entry, &Filter::countChanged, entry,
                         [entry, log] { log->append(firstCountEntryName(entry) + QStringLiteral(" count")); });
        QObject::connect(entry, &Filter::visibilityChanged, entry, [entry, log] {
            log->append(firstCountEntryName(entry) + QStringLiteral(" visibility"));
        });
    }
}

} // namespace

class FirstCountTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // Filing a library's records at once counts the library and its entries
    // in one walk; every count, unread count and announcement must be what
    // each entry counting on its own gives, and stay so as records change.
    void filingAllAtOnceCountsAsOneByOne()
    {
        FirstCountLibrary atOnce;
        QStringList log;
        recordFirstCountAnnouncements(&atOnce, &log);
        atOnce.library.addDocuments(atOnce.documents);

        FirstCountLibrary oneByOne;
        for (const Document::Pointer &document : qAsConst(oneByOne.documents))
            oneByOne.library.addDocuments({document});

        QCOMPARE(atOnce.entries().size(), oneByOne.entries().size());
        const QMap<QString, QPair<int, int>> counts = firstCountsOf(atOnce);
        QCOMPARE(counts, firstCountsOf(oneByOne));
        // The records tell the entries apart: no entry is trivially empty.
        for (const QString &entry : {QStringLiteral("/My Library/A/"),
                                     QStringLiteral("/My Library/B/C/"),
                                     QStringLiteral("/My Library/Needs Review/"),
                                     QStringLiteral("/My Library/Favorites/"),
                                     QStringLiteral("/My Library/Unsorted/"),
                                     QStringLiteral("/My Library/Recently Added/")}) {
            QVERIFY2(counts.value(entry).first > 0, qPrintable(entry));
        }
        QCOMPARE(log, announcementsOfFirstCount(&atOnce.library));

        // Entries that took the library's sets as their own must part from
        // them on the first change.
        const std::function<void(FirstCountLibrary *)> changes[] = {
                [](FirstCountLibrary *t) {
                    t->documents.last()->setFieldValue(DocumentEnums::ReadField, true);
                },
                [](FirstCountLibrary *t) {
                    t->documents.last()->setFieldValue(DocumentEnums::ConfirmedField, true);
                },
                [](FirstCountLibrary *t) {
                    t->documents.at(0)->setFieldValue(DocumentEnums::DeletionPendingField, true);
                },
                [](FirstCountLibrary *t) { t->documents.at(1)->addToFolder(t->folders.at(2)); },
                [](FirstCountLibrary *t) { t->library.removeDocuments({t->documents.at(5)}); },
        };
        for (const auto &change : changes) {
            change(&atOnce);
            change(&oneByOne);
            QCOMPARE(firstCountsOf(atOnce), firstCountsOf(oneByOne));
        }
    }

    // A slot that answers an entry's announcement by changing a record
    // reaches the entries after it before they announce: they must count
    // the record as it is then.
    void changeBetweenAnnouncementsIsCounted()
    {
        FirstCountLibrary atOnce;
        Document::Pointer favourite;
        for (const Document::Pointer &document : qAsConst(atOnce.documents)) {
            if (document->fieldValue<bool>(DocumentEnums::FavouriteField)
                && !document->fieldValue<bool>(DocumentEnums::DeletionPendingField)) {
                favourite = document;
                break;
            }
        }
        QVERIFY(favourite);
        Filter *myPublications = nullptr;
        for (Filter *entry : atOnce.entries()) {
            if (firstCountEntryName(entry) == QStringLiteral("/My Library/My Publications/"))
                myPublications = entry;
        }
        QVERIFY(myPublications);
        QObject::connect(myPublications, &Filter::countChanged, myPublications, [favourite] {
            favourite->setFieldValue(DocumentEnums::FavouriteField, false);
        });
        atOnce.library.addDocuments(atOnce.documents);

        FirstCountLibrary reference;
        reference.library.addDocuments(reference.documents);
        reference.documents.at(atOnce.documents.indexOf(favourite))
                ->setFieldValue(DocumentEnums::FavouriteField, false);
        QCOMPARE(firstCountsOf(atOnce), firstCountsOf(reference));
    }
};

CORVANTA_TEST_CLASS(FirstCountTest)
#include "tst_FirstCount.moc"
