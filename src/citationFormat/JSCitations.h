#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The object the CSL engine publishes to its processor page as
// "CorvantaDorazer": the page announces readiness, hands over the formatted
// citations and the bibliography of a request, and compares strings for
// sorting; the engine reads the collected citations and the assembled
// bibliography.
class JSCitations : public QObject
{
    Q_OBJECT

public:
    enum OutputFormat { Html = 0, Rtf = 1, NotSet = 2 };
    Q_ENUM(OutputFormat)

    // Appended to the id of a cluster that cites a document not in the library.
    static const QString documentNotInLibrary;

    explicit JSCitations(QObject *parent = nullptr);

    // Empties the bridge for a request: answers announced for another one
    // are dropped from now on.
    void clean(int request = 0);
    // The request the page last announced.
    int request() const { return m_announcedRequest; }
    // The citations by ascending position, then the bibliography.
    QStringList citationsAndBibliography() const;
    QString bibliography() const;

signals:
    void unitTestsPassed();
    void unitTestsFailed();
    void bibliographySet();

public slots:
    void log(const QString &message);
    // The page announces which request its next answers belong to.
    void setRequest(int request);
    void setCitation(int position, const QString &citation, const QString &citationId);
    // A request's whole answer in one hand-over: the citations by position
    // with the ids of their clusters, then the bibliography.
    void setResults(const QStringList &citations, const QStringList &citationIds,
                    const QVariantList &bibliography, bool hangingIndent, bool hasBibliography);
    void setBibliography(const QVariantList &bibliography, bool hangingIndent,
                         bool hasBibliography);
    int localeAwareCaseInsensitiveStringCompare(const QString &s1, const QString &s2);
    void setBibliographyFormat(JSCitations::OutputFormat outputFormat);
    JSCitations::OutputFormat bibliographyFormat() const;
    void unitTestsFinished(int passed, int total, const QString &failedTests);
    void setEngineReady(bool ready);
    bool engineReady() const;

private:
    QStringList m_bibliography;
    QMap<int, QString> m_citations;
    bool m_hangingIndent = false;
    OutputFormat m_bibliographyFormat = NotSet;
    bool m_engineReady = false;
    int m_expectedRequest = 0;
    int m_announcedRequest = 0;
};
