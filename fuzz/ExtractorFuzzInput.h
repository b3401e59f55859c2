#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "old-metadata-extraction/JournalKnowledgeBase.h"

namespace OldClient {
class OldMetadataExtractor;
}

// A rule-based extractor over a small knowledge base written to a temporary
// folder: a few words of each list and two journals.
class ExtractorFuzzFixture
{
public:
    ExtractorFuzzFixture();
    ~ExtractorFuzzFixture();

    bool isReady() const { return m_ready; }
    OldClient::OldMetadataExtractor &extractor() { return *m_extractor; }

private:
    QTemporaryDir m_dir;
    JournalKnowledgeBase m_kb;
    std::unique_ptr<OldClient::OldMetadataExtractor> m_extractor;
    bool m_ready = false;
};

// Turns the input into pages of styled lines behind a reader, asks the
// fixture's extractor for every field and the references, and returns the
// first broken invariant, or an empty string. A line starting with a form
// feed opens a new page; a first byte below 0x20 sets the line's style
// (size from bits 0-2, bold bit 3, italic bit 4). Shared by the fuzz target
// and the test that replays its corpus.
QString checkExtractorFuzzInput(const QByteArray &data, ExtractorFuzzFixture &fixture);
