/*
 * Gathers the citation texts and bibliography entries of one formatting request and joins them
 * into output text. clean() sets the request number expected and setRequest() announces the number
 * of the results that follow; while the two differ, results are dropped without a signal.
 * setResults() stores the citations before the bibliography, which may be built from them, and
 * bibliographySet ends the delivery. The output format has to be chosen after clean(), which
 * resets it, and before the results, since changing it discards them.
 */
#include "citationFormat/JSCitations.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "shared/text/UserCollation.h"

const QString JSCitations::documentNotInLibrary = QStringLiteral("-deleted");

namespace {

QString notInLibraryText()
{
    return QCoreApplication::translate("QObject", "{Document not in library}");
}

} // namespace

JSCitations::JSCitations(QObject *parent)
    : QObject(parent)
{
    clean();
}

void JSCitations::clean(int request)
{
    m_expectedRequest = request;
    m_hangingIndent = false;
    m_bibliography.clear();
    m_citations.clear();
    m_bibliographyFormat = NotSet;
    m_engineReady = false;
}

QStringList JSCitations::citationsAndBibliography() const
{
    QStringList list = m_citations.values();
    list << bibliography();
    return list;
}

QString JSCitations::bibliography() const
{
    switch (m_bibliographyFormat) {
    case Html:
    case NotSet: {
        const QString joined = m_bibliography.join(QLatin1String("<p>"));
        return m_hangingIndent ? QStringLiteral("<hanging-indent>%1</hanging-indent>").arg(joined)
                               : joined;
    }
    case Rtf: {
        static const QRegularExpression lineBreak(QStringLiteral("\\\\line\\r\\n"));
        const QString margin = QStringLiteral("\\display-left-margin");
        QString text;
        for (QString entry : m_bibliography) {
            // Removes only a \line that is followed by CR LF; any other \line stays in the entry.
            entry.remove(lineBreak);
            // A marker behind a doubled backslash is escaped text, not a control word, so such an
            // entry is left alone. Otherwise "\display-left-margin 1. Doe" becomes
            // "\li640\ri0\lin640\rin0\fi-640{ 1. Doe}", the brace opened by the replacement being
            // closed at the end.
            if (entry.contains(margin) && !entry.contains(QLatin1Char('\\') + margin)) {
                entry.replace(margin, QStringLiteral("\\li640\\ri0\\lin640\\rin0\\fi-640{"));
                entry += QLatin1Char('}');
            }
            // The three values go in through a single arg() call, so a "%1" within an entry's text
            // is not taken for a placeholder.
            text += QStringLiteral("%1%2 %3\n")
                            .arg(QStringLiteral("\\par\\pard\\sl288\\slmult1\\sb0\\sa140"),
                                 m_hangingIndent ? QStringLiteral("\\li480\\fi-480") : QString(),
                                 entry);
        }
        return text;
    }
    }
    return QString();
}

void JSCitations::log(const QString &) { }

void JSCitations::setRequest(int request)
{
    m_announcedRequest = request;
}

void JSCitations::setCitation(int position, const QString &citation, const QString &citationId)
{
    if (m_announcedRequest != m_expectedRequest)
        return;
    const QString missing = notInLibraryText();
    const QString text = citationId.endsWith(documentNotInLibrary) ? missing : citation;
    // Once a position holds the missing-document text, later texts for it are ignored until the
    // citations are cleared by clean() or a change of format.
    if (m_citations.value(position) == missing)
        return;
    m_citations.insert(position, text);
}

void JSCitations::setResults(const QStringList &citations, const QStringList &citationIds,
                             const QVariantList &bibliography, bool hangingIndent,
                             bool hasBibliography)
{
    if (m_announcedRequest != m_expectedRequest)
        return;
    // With fewer ids than citations, value(i) gives an empty id, and the citation keeps its own
    // text.
    for (int i = 0; i < citations.size(); ++i)
        setCitation(i, citations.at(i), citationIds.value(i));
    setBibliography(bibliography, hangingIndent, hasBibliography);
}

void JSCitations::setBibliography(const QVariantList &bibliography, bool hangingIndent,
                                  bool hasBibliography)
{
    if (m_announcedRequest != m_expectedRequest)
        return;
    m_bibliography.clear();
    m_hangingIndent = hangingIndent;
    if (hasBibliography) {
        for (const QVariant &entry : bibliography)
            m_bibliography << entry.toString();
    } else {
        // Without a bibliography the stored citations take its place, so
        // citationsAndBibliography() then returns them singly and once more joined.
        m_bibliography = m_citations.values();
    }
    emit bibliographySet();
}

int JSCitations::localeAwareCaseInsensitiveStringCompare(const QString &s1, const QString &s2)
{
    return UserCollation::compare(s1.toLower(), s2.toLower());
}

void JSCitations::setBibliographyFormat(JSCitations::OutputFormat outputFormat)
{
    // Stored texts are in the old format's markup, so they go when the format changes; setting the
    // same format again keeps them.
    if (outputFormat != m_bibliographyFormat) {
        m_citations.clear();
        m_bibliography.clear();
    }
    m_bibliographyFormat = outputFormat;
}

JSCitations::OutputFormat JSCitations::bibliographyFormat() const
{
    return m_bibliographyFormat;
}

void JSCitations::unitTestsFinished(int passed, int total, const QString &)
{
    // A run of no tests counts as failed: 0 of 0 emits unitTestsFailed.
    if (total > 0 && passed == total)
        emit unitTestsPassed();
    else
        emit unitTestsFailed();
}

void JSCitations::setEngineReady(bool ready)
{
    m_engineReady = ready;
}

bool JSCitations::engineReady() const
{
    return m_engineReady;
}

#include "moc_JSCitations.cpp"
