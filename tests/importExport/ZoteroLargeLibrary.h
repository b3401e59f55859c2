/*
 * Builds the library from the top down, since each step needs keys the one before it returned:
 * collections, then items, then notes and files attached to items. Positions come from index
 * arithmetic and not from chance, so the same counts give the same shape each time. The key lists
 * keep the order of creation, which lets a test find the key of "Item 5" at itemKeys.at(5).
 */
#pragma once

#include "common/ZoteroWebLibrary.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// Fills the stand-in Zotero library with a library of the given size:
// collections three deep (an eighth at the top, three times as many below
// each, the rest at the third level), regular items spread over the third
// level, notes, small stored files and files linked from disk. The linked
// files are written into linkFolder.
struct ZoteroLargeLibrary
{
    // Set the counts before calling fill. Items need at least one collection, and notes or files
    // need at least one item, because the indexes are taken modulo these counts.
    int items = 10000;
    int collections = 200;
    int notes = 3000;
    int storedFiles = 4000;
    int linkedFiles = 500;

    QStringList collectionKeys;
    QStringList itemKeys;
    QStringList storedFileKeys;
    QStringList linkedFileKeys;

    // The number makes the contents differ from file to file, and a test can call this again to
    // get the bytes expected for file n.
    static QByteArray storedFileContents(int n)
    {
        return "%PDF-1.4 stored file " + QByteArray::number(n) + QByteArray(200, 'x');
    }

    // Meant for one call per object: the lists are appended to, while the indexes count from their
    // start.
    bool fill(ZoteroWebLibrary &web, const QString &linkFolder)
    {
        // With 200 collections this gives 25 at the top, 75 below them and 100 at the third level.
        // Parents have lower indexes than their children, so their keys are already in the list:
        // collection 100 goes under 25 + 100 % 75 = 50.
        const int top = qMax(1, collections / 8);
        const int second = qMin(collections - top, top * 3);
        for (int i = 0; i < collections; ++i) {
            QString parent;
            if (i >= top + second && second > 0)
                parent = collectionKeys.at(top + (i % second));
            else if (i >= top)
                parent = collectionKeys.at(i % top);
            collectionKeys.append(
                    web.addCollection(QStringLiteral("Collection %1").arg(i), parent));
        }
        // Falls back to the last collection when there are too few for a third level. The 200
        // defaults give 100, so 10000 items put 100 in each leaf; every seventh item is also in a
        // top collection.
        const int firstLeaf = qMin(top + second, collections - 1);
        for (int i = 0; i < items; ++i) {
            QStringList in {collectionKeys.at(firstLeaf + i % (collections - firstLeaf))};
            if (i % 7 == 0)
                in.append(collectionKeys.at(i % top));
            itemKeys.append(web.addItem(
                    {{"itemType", i % 3 ? "journalArticle" : "book"},
                     {"title", QStringLiteral("Item %1").arg(i)},
                     {"date", QStringLiteral("20%1-03-04").arg(10 + i % 10)},
                     {"collections", in},
                     {"creators",
                      QVariantList {QVariantMap {
                              {"creatorType", "author"},
                              {"firstName", "Ann"},
                              {"lastName", QStringLiteral("Author%1").arg(i % 97)}}}}}));
        }
        // Steps of three put the default 3000 notes on items 0 to 8997, one each, and these are
        // all books.
        for (int i = 0; i < notes; ++i) {
            web.addItem({{"itemType", "note"},
                         {"parentItem", itemKeys.at((i * 3) % items)},
                         {"note", QStringLiteral("<p>Note %1</p>").arg(i)}});
        }
        for (int i = 0; i < storedFiles; ++i)
            storedFileKeys.append(web.addStoredFile(itemKeys.at((i * 2) % items),
                                                    storedFileContents(i),
                                                    QStringLiteral("stored%1.pdf").arg(i)));
        QDir().mkpath(linkFolder);
        // Linked files go to odd items and stored ones to even items, so with an even item count
        // no item has both.
        for (int i = 0; i < linkedFiles; ++i) {
            const QString path = QDir(linkFolder).filePath(QStringLiteral("linked%1.pdf").arg(i));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write("%PDF-1.4 linked " + QByteArray::number(i));
            // Closed first, so the bytes are on disk when the library is given the path.
            file.close();
            linkedFileKeys.append(web.addLinkedFile(itemKeys.at((i * 2 + 1) % items), path));
        }
        return true;
    }
};
