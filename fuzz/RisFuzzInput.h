#pragma once

#include <QByteArray>
#include <QString>

// Run one input through a tagged-line reader (RIS, PubMed nbib or Ovid/
// Medlars) and the conversion of its records. Each returns what went wrong
// (a read that stopped moving, an entry whose queries disagree), or an empty
// string. Shared by the fuzz targets and the test that replays their corpora.
QString checkRisFuzzInput(const QByteArray &data);
QString checkPubmedNbibFuzzInput(const QByteArray &data);
QString checkOvidMedlarsFuzzInput(const QByteArray &data);
