#pragma once

#include <QCollator>
#include <QString>

// The order of texts in lists the user reads: the collation of the user's
// locale. Where that locale is "C" (no language set), whose collation is the
// order of code points and puts "Černý" after "Zhou", the language-neutral
// collation of Unicode stands in.
namespace UserCollation {

QCollator collator();

// Compares as collator() does, through a collator kept per thread.
int compare(const QString &left, const QString &right);

} // namespace UserCollation
