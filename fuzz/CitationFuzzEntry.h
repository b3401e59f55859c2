#pragma once

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QByteArray>
#include <QString>

#include "citationFormat/CitationCluster.h"
#include "data/Document.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/DebugLog.h"

// The body of a citation fuzz target: the routes need an application object
// (sockets, and the dialogs a formatting run may raise, off screen), then the
// input goes through the check, which stops the run with its message when it
// fails.
inline int runCitationFuzzInput(QString (*check)(const QByteArray &), const uint8_t *data,
                                size_t size)
{
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_citation";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        // Warnings about bad input are expected by the thousand. Level 0 is
        // always written, so the threshold goes below it.
        applicationDebugLog()->setLogLevel(static_cast<DebugLog::LogLevel>(-1));
        Document::initClass();
        CitationCluster::setSchemaWarningPrompt([](const QString &) { });
        return true;
    }();
    Q_UNUSED(ready);
    const QString failure
            = check(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
