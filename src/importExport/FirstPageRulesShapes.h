/*
 * Free functions that judge a first page piece by piece: some take a plain string or a list of
 * tokens, others an OldClient::Line. No page object is passed in, so a rule that depends on
 * neighbouring lines has to combine these results in the caller.
 */
#pragma once

#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

#include "old-metadata-extraction/Line.h"

// Tests of a first page's lines and words that the title's and the names'
// rules share; each is described where it is defined.
namespace FirstPageRulesShapes {

int firstPageLetterCount(const QString &text);
bool firstPageIsHeading(const QString &text);
// A string carries no layout, so the caller works out smaller and passes it in.
bool firstPageIsMarkOrRule(const QString &text, bool smaller);
bool firstPageIsAbstractHeading(const QString &text);
// This list and the patterns below come back by const reference, so what they refer to must
// outlive the call; a local object returned this way would dangle.
const QStringList &firstPageParticles();
const QRegularExpression &firstPageEmail();
bool firstPageIsEmailLine(const QString &text);
const QRegularExpression &firstPageOrcidMark();
const QRegularExpression &firstPageNameSeparators();
QRectF firstPageBox(const OldClient::Line &line);
bool firstPageIsBold(const OldClient::Line &line);
bool firstPageIsSans(const OldClient::Line &line);
QVector<bool> firstPageEmailWords(const OldClient::Line &line);
bool firstPageIsAffiliation(const QString &text);
bool firstPageNamesEditors(const QString &text);
bool firstPageIsAddress(const QString &text);
bool firstPageEndsAuthors(const QString &text);
bool firstPageIsInitial(const QString &token);
QString firstPageCapitalised(const QString &token);
bool firstPageIsHonorific(const QString &token);
bool firstPageIsCapitalsWord(const QString &token);
QString firstPageName(const QStringList &tokens);
QStringList firstPageSplitRun(const QStringList &tokens);
bool firstPageEvenlySpaced(const OldClient::Line &line);
QStringList firstPageInvertedNames(const QString &text);
bool firstPageEndsInsideName(const OldClient::Line &line);
bool firstPageRunsOn(const QString &text);
bool firstPageHasTitleWords(const QStringList &words);

} // namespace FirstPageRulesShapes
