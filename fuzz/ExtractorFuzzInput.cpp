/*
 * Builds a small extraction setup on disk and drives it with arbitrary bytes. The fixture's
 * constructor writes a database and a CSV list of journals, loads both and creates the extractor,
 * which can then serve many inputs. Each check turns its bytes into an in-memory reader, hands
 * that to the shared extractor and queries it. The fixture has to report ready first, since the
 * extractor is created only after every loading step has worked.
 */
#include "ExtractorFuzzInput.h"

#include <QFile>

#include "old-metadata-extraction/OldMetadataExtractor.h"
#include "old-metadata-extraction/PublicationJournalExtractor2.h"
#include "old-metadata-extraction/PublicationJournalExtractor3.h"

#include "KnowledgeBaseFile.h"
#include "PagesFormatReader.h"

// Any failed step returns early with m_ready false and m_extractor null, so isReady() has to be
// asked before extractor() dereferences the pointer.
ExtractorFuzzFixture::ExtractorFuzzFixture()
{
    const QString database = m_dir.filePath(QStringLiteral("journals.sqlite"));
    QFile journals(m_dir.filePath(QStringLiteral("journals.csv")));
    if (!writeKnowledgeBaseFile(database,
                                {{"abstract_names", {"Abstract", "Summary"}},
                                 {"author_skip_words", {"University", "Institute"}},
                                 {"issue_names", {"No.", "Issue"}},
                                 {"keyword_names", {"Keywords", "Key words"}},
                                 {"pages_names", {"pp.", "Pages"}},
                                 {"references_names", {"References", "Bibliography"}},
                                 {"volume_names", {"Vol.", "Volume"}}},
                                {{"Nature", "Biology", "Genetics"}, {"Cell", "Biology", ""}})
        || !journals.open(QIODevice::WriteOnly)
        || journals.write("1,Journal of Things,Biology,Genetics,2.5,J. Things\n"
                          "2,Nature,Biology,Genetics,40.1,Nature\n")
                < 0)
        return;
    // Closing flushes the buffered rows before init() is given the file's name.
    journals.close();
    if (!m_kb.init(database, journals.fileName()) || !m_kb.LoadJournalsInfo())
        return;
    // The journal extractors' process-wide tables index this list.
    PublicationJournalExtractor2::InitHash(*m_kb.GetJournalsInfo());
    PublicationJournalExtractor3::InitHash(*m_kb.GetJournalsInfo());
    // m_extractor is declared after m_kb, so it is destroyed before the knowledge base it points
    // to.
    m_extractor.reset(new OldClient::OldMetadataExtractor(&m_kb));
    m_ready = true;
}

// Defined here because unique_ptr needs the complete extractor type to delete it, and the header
// only forward-declares that type.
ExtractorFuzzFixture::~ExtractorFuzzFixture() = default;

namespace {

PagesFormatReader extractorFuzzReader(const QByteArray &data)
{
    PagesFormatReader reader;
    // One page exists before the first line is read, so pages.last() is valid even for empty
    // input.
    reader.pages.append(QVector<OldClient::Line>());
    for (QByteArray line : data.split('\n')) {
        // Tested before the style byte because a form feed (12) is below 0x20 too. Only one is
        // removed: a second is read as a style, 12 & 7 = 4 giving size 16, with bold set.
        if (line.startsWith('\f')) {
            reader.pages.append(QVector<OldClient::Line>());
            line.remove(0, 1);
        }
        OldClient::Style style;
        style.fontSize = 10;
        // Without the cast, bytes from 0x80 up could be negative and pass as styles. For example
        // 0x1b gives size 8 + 3 * 2 = 14, bold and italic.
        if (!line.isEmpty() && uchar(line.at(0)) < 0x20) {
            const int bits = uchar(line.at(0));
            style.fontSize = 8 + (bits & 7) * 2;
            style.bold = bits & 8;
            style.italic = bits & 16;
            line.remove(0, 1);
        }
        OldClient::Line styled;
        for (const QString &word :
             QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            styled.words.append({word, style});
        reader.pages.last().append(styled);
    }
    return reader;
}

} // namespace

QString checkExtractorFuzzInput(const QByteArray &data, ExtractorFuzzFixture &fixture)
{
    if (!fixture.isReady())
        return QStringLiteral("no knowledge base");
    const PagesFormatReader reader = extractorFuzzReader(data);
    OldClient::OldMetadataExtractor &extractor = fixture.extractor();
    extractor.SetDataSource(&reader);

    int lines = 0;
    for (const auto &page : reader.pages)
        lines += page.size();
    const QStringList fields {"Author2",     "Author3",      "Title",   "PublYear",
                              "PublJournal", "PublJournal3", "Volume",  "Issue",
                              "Pages",       "DOI",          "Keywords"};
    for (const QString &field : fields) {
        const QVector<QString> first = extractor.Extract(field);
        // Nothing is carried from one call to the next.
        if (extractor.Extract(field) != first)
            return QStringLiteral("%1 changed between two calls").arg(field);
    }
    // Field names are case-sensitive: "Title" is in the list above, "title" must give nothing.
    if (!extractor.Extract(QStringLiteral("title")).isEmpty())
        return QStringLiteral("a name outside the table was answered");

    const QVector<Metadata> references = extractor.ExtractReferencesWithHMM();
    if (references.size() > lines)
        return QStringLiteral("%1 references from %2 lines").arg(references.size()).arg(lines);
    for (const Metadata &reference : references) {
        if (reference.GetDocumentType() != 1)
            return QStringLiteral("reference of type %1").arg(reference.GetDocumentType());
    }
    extractor.SetDataSource(nullptr);
    return QString();
}
