#pragma once

#include <QByteArray>
#include <QString>

// Reads one document listing page both ways the client can: straight from
// its text in one pass (falling back to parsed JSON where the pass stops),
// and as parsed JSON alone. Returns how the two differ - parsed or not, the
// verdict, the error text, or any record field - or an empty string. Shared
// by the fuzz target and the tests of the one-pass reader.
QString userDocumentsPageDifferences(const QByteArray &page);
