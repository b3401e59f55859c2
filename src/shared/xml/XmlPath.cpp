/*
 * Matches several element paths in one forward pass over the XML. begin() sets the reader,
 * nextMatch() reads tags until a path is complete, and matchedPath() then tells which. Each path
 * has a stack with entries for the open elements from its first matched one inwards, plus a brief
 * one for a match at an end tag. matchedCount is the number of entries that are not NoMatch, and
 * so also the index of the path element to look for next. Start tags push and end tags pop; a
 * change to one must keep the other in step.
 */
#include "XmlPath.h"

#include <QXmlStreamReader>

XmlPath::XmlPath() = default;

XmlPath::XmlPath(const QString &pathList)
{
    m_paths = parsePathList(pathList);
    m_matchStates.resize(m_paths.size());
}

XmlPath::XmlPath(const QStringList &paths)
{
    for (const QString &path : paths)
        addPath(path);
}

int XmlPath::addPath(const QString &path)
{
    m_paths.append(parsePath(path));
    // Paths and states share an index, so both lists must grow together.
    m_matchStates.append(PathMatchState());
    return m_paths.size() - 1;
}

QStringList XmlPath::paths() const
{
    QStringList result;
    for (const Path &path : m_paths)
        result.append(path.text);
    return result;
}

void XmlPath::begin(QXmlStreamReader *reader)
{
    init();
    m_reader = reader;
    resetStates();
}

void XmlPath::end()
{
    // The paths stay, so begin() can start again on another reader.
    begin(nullptr);
}

void XmlPath::init()
{
    m_reader = nullptr;
    m_depth = 0;
    m_lastMatchOffset = 0;
}

void XmlPath::resetStates()
{
    for (PathMatchState &state : m_matchStates) {
        state.matchedCount = 0;
        state.stack.clear();
    }
}

void XmlPath::undoEndTagMatch(int path)
{
    PathMatchState &state = m_matchStates[path];
    const QVector<PathElement> &elements = m_paths.at(path).elements;
    // Only a path whose last element carries "$" has its full match taken back here; one made at a
    // start tag stays until that element closes.
    if (!state.stack.isEmpty() && state.stack.top() == FullMatch && !elements.isEmpty()
        && elements.last().matchAtEnd) {
        state.stack.pop();
        --state.matchedCount;
    }
}

bool XmlPath::nextMatch()
{
    if (!m_reader)
        return false;
    // When the caller has moved the reader since the last match, the token it
    // stands on has not been examined yet.
    bool advance = m_lastMatchOffset == m_reader->characterOffset();
    bool matched = false;
    while (true) {
        if (m_reader->atEnd() || matched || m_depth < 0) {
            if (matched)
                m_lastMatchOffset = m_reader->characterOffset();
            return matched;
        }
        const bool readHere = advance;
        if (advance)
            m_reader->readNext();
        advance = true;

        if (m_reader->isStartElement()) {
            // A start tag the reader already stood on is not counted, so its end tag brings the
            // depth to -1 and stops the search.
            if (readHere)
                ++m_depth;
            for (int i = 0; i < m_paths.size(); ++i) {
                undoEndTagMatch(i);
                PathMatchState &state = m_matchStates[i];
                const int count = m_paths.at(i).elements.size();
                if (matchPath(i)) {
                    ++state.matchedCount;
                    const bool full = state.matchedCount == count;
                    state.stack.push(full ? FullMatch : PartialMatch);
                    matched = matched || full;
                } else if (state.matchedCount > 0) {
                    // An unmatched element inside a partly matched path still takes an entry, for
                    // its own end tag to pop. With "a/b" and x between them, the entry for x also
                    // keeps b from matching.
                    state.stack.push(NoMatch);
                }
            }
        } else if (m_reader->isEndElement()) {
            for (int i = 0; i < m_paths.size(); ++i) {
                // An end-tag match lasts only until the next tag, end tags
                // included; otherwise it would stand in for its parent's entry.
                undoEndTagMatch(i);
                PathMatchState &state = m_matchStates[i];
                if (!state.stack.isEmpty()) {
                    if (state.stack.top() != NoMatch)
                        --state.matchedCount;
                    state.stack.pop();
                }
                // For "a/info$" the entry of info has just been popped, leaving a on top and
                // matchedCount 1, so info is compared here.
                if (matchPath(i)) {
                    state.stack.push(FullMatch);
                    ++state.matchedCount;
                    matched = true;
                }
            }
            --m_depth;
        }
    }
}

int XmlPath::matchedPath() const
{
    for (int i = 0; i < m_matchStates.size(); ++i) {
        const PathMatchState &state = m_matchStates.at(i);
        if (!state.stack.isEmpty() && state.stack.top() == FullMatch)
            return i;
    }
    return -1;
}

QList<XmlPath::Path> XmlPath::parsePathList(const QString &text) const
{
    QList<Path> result;
    const QStringList alternatives = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &alternative : alternatives)
        result.append(parsePath(alternative));
    return result;
}

XmlPath::Path XmlPath::parsePath(const QString &text) const
{
    Path path;
    path.text = text;
    // Empty parts are dropped, so "/style/info" matches like "style/info".
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        path.elements.append(parsePathElement(part));
    return path;
}

XmlPath::PathElement XmlPath::parsePathElement(const QString &text) const
{
    PathElement element;
    element.matchAtEnd = text.endsWith(QLatin1Char('$'));
    element.name
            = element.matchAtEnd ? text.left(text.size() - text.count(QLatin1Char('$'))) : text;
    return element;
}

bool XmlPath::matchPathElement(int path, int element) const
{
    const PathElement &pathElement = m_paths.at(path).elements.at(element);
    const bool tagMatches
            = pathElement.matchAtEnd ? m_reader->isEndElement() : m_reader->isStartElement();
    return tagMatches && m_reader->qualifiedName() == pathElement.name;
}

bool XmlPath::matchPath(int path) const
{
    const PathMatchState &state = m_matchStates.at(path);
    if (!state.stack.isEmpty() && state.stack.top() == NoMatch)
        return false;
    // A complete path takes nothing more, and a path without elements never matches.
    if (state.matchedCount >= m_paths.at(path).elements.size())
        return false;
    return matchPathElement(path, state.matchedCount);
}
