#pragma once

#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>

#include "data/Document.h"
#include "shared/account/Account.h"

class DatabaseLoader;

// The generated library of the benchmarks: 100,000 documents (typical
// fields, three authors, two tags, one attached file each) spread over 20
// top-level folders of the personal library, in an encrypted library
// database written once through the store itself.
struct LibraryLoadFixture
{
    static const int documentCount = 100000;
    static const int folderCount = 20;

    LibraryLoadFixture();

    QString name() const { return account.newDatabaseKey(); }
    static QSharedPointer<DatabaseLoader> makeLoader();
    static Document::Pointer libraryLoadDocument(int index);
    static double residentMegabytes();
    // The application object and document types the benchmarks need.
    static void ensureApplication();

    // The load statements stepped to the end; returns the rows read.
    qint64 rawScan() const;

    QTemporaryDir dir;
    Account account;
};
