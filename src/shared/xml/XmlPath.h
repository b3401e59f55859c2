#pragma once

#include <QList>
#include <QStack>
#include <QString>
#include <QStringList>
#include <QVector>

class QXmlStreamReader;

// Stops a QXmlStreamReader at every tag where one of a set of simple element
// paths ("style/info/title") is complete. An element written "info$" matches
// at its end tag. Paths are tried relative to where matching began.
class XmlPath
{
public:
    enum MatchState { FullMatch = 0, PartialMatch = 1, NoMatch = 2 };

    struct PathElement
    {
        QString name;
        bool matchAtEnd = false;
    };

    struct Path
    {
        QVector<PathElement> elements;
        QString text;
    };

    struct PathMatchState
    {
        int matchedCount = 0;
        QStack<MatchState> stack;
    };

    XmlPath();
    // Alternatives separated by "|".
    explicit XmlPath(const QString &pathList);
    explicit XmlPath(const QStringList &paths);

    // Returns the new path's index.
    int addPath(const QString &path);
    QStringList paths() const;

    void begin(QXmlStreamReader *reader);
    void end();
    QXmlStreamReader *reader() const { return m_reader; }

    // Moves the reader to the next tag that completes a path; false at the
    // end of input, on an error, or once the starting element has closed.
    bool nextMatch();
    // The lowest index of a path complete at the current tag, or -1.
    int matchedPath() const;

private:
    QList<Path> parsePathList(const QString &text) const;
    Path parsePath(const QString &text) const;
    PathElement parsePathElement(const QString &text) const;
    bool matchPathElement(int path, int element) const;
    bool matchPath(int path) const;
    void init();
    void resetStates();
    // Forgets a match made at the previous end tag.
    void undoEndTagMatch(int path);

    QList<Path> m_paths;
    QXmlStreamReader *m_reader = nullptr;
    int m_depth = 0;
    QVector<PathMatchState> m_matchStates;
    qint64 m_lastMatchOffset = 0;
};
