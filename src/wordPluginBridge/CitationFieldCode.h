#pragma once

#include <QString>
#include <QVariantMap>

// A citation field of a word-processor document: "ADDIN CSL_CITATION "
// followed by the JSON of the main program's citation cluster. The bridge
// only wraps and unwraps the cluster; it never builds one.

// The field code of the reply's "citationCluster" (formatted even when
// missing).
QString clusterToFieldCode(const QVariantMap &reply);
// The cluster object between the code's first "{" and last "}"; empty when
// there is none.
QVariantMap jsonFromFieldCode(const QString &fieldCode);
