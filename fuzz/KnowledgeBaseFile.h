#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Writes a small journals database for the rule-based extractor's tests and
// fuzz target: the nine word-list tables (lists not given stay empty) and
// the journals table, one row of name, discipline and subdiscipline per
// journal (an empty text is stored as NULL). Returns false on failure.
bool writeKnowledgeBaseFile(const QString &path, const QMap<QString, QStringList> &wordLists,
                            const QList<QStringList> &journals);
