#pragma once

#include <cstdlib>

#include <QApplication>
#include <QByteArray>
#include <QString>

#include "TaggedLineFuzzEntry.h"
#include "citationFormat/CitationCluster.h"
#include "citationFormat/CslStyles.h"
#include "data/Document.h"

// The body of a citation fuzz target: the routes need an application object
// (sockets, and the dialogs a formatting run may raise, off screen); the
// input then goes through the check as for the tagged-line targets.
inline int runCitationFuzzInput(QString (*check)(const QByteArray &), const uint8_t *data,
                                size_t size)
{
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_citation";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        Document::initClass();
        CitationCluster::setSchemaWarningPrompt([](const QString &) { });
        // The style registry's web pages cannot be torn down safely outside
        // an ordinary main(): a run that ended well leaves without the
        // exit-time clean-up (failures leave through abort, not exit). The
        // registry comes first, so that this handler runs before the web
        // engine's own.
        CslStyles::instance();
        std::atexit([] { std::_Exit(0); });
        return true;
    }();
    Q_UNUSED(ready);
    return runTaggedLineFuzzInput(check, data, size);
}
