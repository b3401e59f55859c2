#pragma once

#include <QElapsedTimer>
#include <QFlags>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <optional>

#include "data/Document.h"

class AbbreviationsStore;
class CitationCluster;
class JSCitations;
class QWebChannel;
class QWebEngineScript;
class WebPageReportErrors;

// Hosts citeproc-js in an off-screen web page: loads the processor, keeps the
// style, locale, tags and options a request needs, runs requests that turn
// citation clusters into citations and a bibliography, and formats single
// documents one after another for their formatted-citation field.
class CslEngine : public QObject
{
    Q_OBJECT

public:
    enum OutputOption {
        NoOutputOption = 0,
        // The processor is made anew for the request.
        FreshProcessor = 2,
        BibliographyOnly = 4,
        Rtf = 8
    };
    Q_DECLARE_FLAGS(OutputOptions, OutputOption)

    enum Status { NotLoaded = 0, Loading = 1, Ready = 2, Failed = 3 };

    struct DocumentOptions
    {
        Document::Pointer document;
        OutputOptions options;
        // The item, style and locale the processor was given, to tell an
        // edit or a choice of style made while it formatted.
        QString item;
        QString style;
        QString locale;
    };

    // folder: the processor's resource folder; "citeproc-js" among the
    // program's resources when empty.
    explicit CslEngine(AbbreviationsStore *store, QObject *parent = nullptr,
                       const QString &folder = QString());
    ~CslEngine() override;

    void setAbbreviationsStore(AbbreviationsStore *store);
    void loadStyle(const QString &path);
    void reloadStyle();
    void setLocaleCode(const QString &code);
    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }
    QString fileName() const { return m_styleFilePath; }
    QString errorMessage() const { return m_errorMessage; }
    void setShowAccess(bool showAccess) { m_showAccess = showAccess; }
    void setTags(const QHash<QString, QString> &tags) { m_tags = tags; }
    void waitToBeLoaded() const;
    QString processorVersion() const;
    bool engineReady() const;
    int engineLoadedStatus() const { return m_status; }
    void executeJavascript(const QString &script);
    void setErrorMessage(const QString &message);

    void formatCitationsAndBibliographyAsync(const QList<QSharedPointer<CitationCluster>> &clusters,
                                             OutputOptions options);
    // Waits for the result, at most the milliseconds of the stored setting
    // "debug/citationRenderingTimeLimit" (30000 unless set); an empty list
    // on failure.
    QStringList
    formattedCitationsAndBibliography(const QList<QSharedPointer<CitationCluster>> &clusters,
                                      OutputOptions options);
    void applyStyle(const Document::Pointer &document, OutputOptions options);

    // Asks the web engine to run the script of pages without a view at the
    // program's own priority; without it the processor's page counts as a
    // hidden tab, whose process the engine lowers in priority where it is
    // allowed to raise it back. Takes effect when called before the first
    // web page of the program is made.
    static void keepProcessorPriority();

    // How long a wait for the processor may last: the stored setting
    // "debug/citationRenderingTimeLimit" in milliseconds, 30000 unless set.
    static int renderingTimeLimit();
    static QString renderingTimeoutMessage(int limit);
    // The error of a request whose processor page died under it.
    static QString processorStoppedMessage();

    // The citations with their decimal character references decoded, but
    // for those of "&", "<" and ">" (and quotes inside a tag), which keep
    // escaped text from becoming markup.
    static QString decodeCharacterReferences(const QString &text);
    static QString finishHtmlBibliography(const QString &bibliography);
    // A text as a JavaScript string literal that no content can leave.
    static QString scriptString(const QString &text);

signals:
    void styleEngineLoaded();
    void formattedCitationsAndBibliography(QStringList citationsAndBibliography);
    void resultsInvalidated();
    void nextProcessApplyStyle();

public slots:
    void invalidateResults();

private slots:
    void bibliographyReady();
    void loadFinished(bool ok, const QString &error = QString());
    void checkEngineReady();
    void processApplyStyle();
    void loadCiteproc();

private:
    void processCitationsAndBibliography(QStringList list, int format);
    // Appends the cluster script to script; the JSON text of each cluster
    // goes to clusterJsons where it is given.
    void appendClusters(const QList<QSharedPointer<CitationCluster>> &clusters,
                        const QHash<Document::Pointer, int> &index, QString *script,
                        QStringList *clusterJsons);
    void writeCiteprocUnitTestToVerboseLog(const QStringList &clusterJsons,
                                           const QString &items) const;
    QString journalAbbreviationsJson(const QList<QSharedPointer<CitationCluster>> &clusters) const;
    // Gives the page the locales unless it has them.
    void defineLocales();
    QString localesJson();
    // Makes the processor's page and loads it, in place of the one there was.
    void openPage();
    // Stops the web channel's timer of property updates (see there).
    void quietChannel();
    // Runs an empty script in the page, counting a turn when it answers.
    void askForPageTurn();
    // The page's render process is gone (QWebEnginePage's termination status).
    void renderProcessEnded(int status, int exitCode);
    void failRequest();
    // Ends the awaited request without a result, with the error message set.
    void endPendingRequestWithError(const QString &message);
    // Hands the request to the page; m_pendingRequest is its number.
    void sendRequest(const QList<QSharedPointer<CitationCluster>> &clusters, OutputOptions options);
    void finishApplyStyle(const QStringList &list);
    QString formattedItem(const Document::Pointer &document) const;

    QString m_folder;
    QString m_styleFilePath;
    QString m_title;
    bool m_showAccess = true;
    QPointer<AbbreviationsStore> m_abbreviationsStore;
    WebPageReportErrors *m_page = nullptr;
    int m_status = NotLoaded;
    bool m_styleLoaded = false;
    JSCitations *m_bridge = nullptr;
    QString m_errorMessage;
    QHash<QString, QString> m_tags;
    // Since the page finished loading; invalid while it loads.
    QElapsedTimer m_loadTimer;
    // The page's turns since it finished loading: its answers to an empty
    // script, one asked for at a time, a while after the last answer.
    int m_pageTurns = 0;
    bool m_turnAsked = false;
    QElapsedTimer m_lastTurn;
    bool m_resultsInvalidated = false;
    QString m_localeCode;
    QString m_localesJson;
    // The locales stay defined in the loaded page: they are the largest part
    // of a request's script, and the same for every request.
    bool m_localesDefined = false;
    QQueue<DocumentOptions> m_applyStyleQueue;
    std::optional<DocumentOptions> m_documentInFlight;
    QStringList m_results;
    QStringList m_lastProcessorOutput;
    // Defines the style even before one is loaded, so a request always
    // reaches the processor and ends.
    QString m_styleScript = QStringLiteral("var Corvanta_style = \"\";");
    int m_requestId = 0;
    // The request whose result is awaited; 0 when none.
    int m_pendingRequest = 0;
    // Whose result goes to the apply-style queue rather than to a caller.
    int m_applyStyleRequest = 0;
    QWebChannel *m_channel = nullptr;
    QString m_pageHtml;
    QList<QWebEngineScript> m_pageScripts;
    int m_pageGeneration = 0;
    // A request made while the page loads: a script run in a page still
    // loading may be lost with it, so it goes once the processor is ready.
    struct WaitingRequest
    {
        QList<QSharedPointer<CitationCluster>> clusters;
        OutputOptions options;
    };
    std::optional<WaitingRequest> m_waitingRequest;
    // Page losses since the processor was last ready; a page that keeps
    // dying is given up.
    int m_restarts = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CslEngine::OutputOptions)
