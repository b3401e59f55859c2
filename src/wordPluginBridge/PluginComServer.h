#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class PluginApiClient;

// The bridge's one service object: each slot turns one Word plug-in request
// into requests to the main program's local HTTP server and answers with a
// plain value. It keeps what one command needs: the style, the citations to
// format and their results, the main program's process id.
class PluginComServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("Version", "1.4")
    Q_CLASSINFO("ClassID", "3C70D620-5735-4E90-922E-50E66CC3FC65")
    Q_CLASSINFO("InterfaceID", "C0C678E0-B9E9-49A3-95D0-4669A53FF31F")
    Q_CLASSINFO("EventsID", "8D4F2A71-3B6E-4C19-A5D2-7E90C1F34B86")
    Q_CLASSINFO("RegisterObject", "yes")

public:
    // One citation, as the plug-in sent it or as the main program formatted it.
    struct CitationField
    {
        QString previouslyFormattedCitation;
        QString formattedCitation;
        QString plainTextFormattedCitation;
        QString fieldCode;
        int noteIndex = 0;
    };

    // How long launchCorvanta() waits for a started main program to answer.
    static const int LaunchWaitMsecs = 10000;
    // The main program's executable beside the bridge's own.
    static const char *mainProgramFileName();
    // Where launchCorvanta() looks for it when the recorded path fails; the
    // bridge's own folder unless set.
    void setMainProgramFolder(const QString &folder) { m_mainProgramFolder = folder; }

    explicit PluginComServer(QObject *parent = nullptr);
    ~PluginComServer() override;

    PluginApiClient *apiClient() const { return m_apiClient.get(); }
    // The records of the last formatting reply.
    QVector<CitationField> formattedCitations() const { return m_formattedCitations; }

public slots:
    void setPort(QString portNumberStr);
    QString pluginVersion();
    QString interfaceId();
    QString classID();
    QString lastError();
    QString getCitationStyleFromDialog(const QString &selectedStyleId);
    int getCitationStylePresentationType();
    QString getFieldCodeFromCitationEditor(const QString &currentFieldCode);
    QString getFieldCodeFromUuid(const QString &uuid);
    void allowSetFocus(int processId);
    QString mergeFields(const QStringList &fieldCodes);
    QString checkManualFormatAndGetFieldCode(const QString &fieldCode,
                                             const QString &formattedCitation);
    QString undoManualFormat(const QString &fieldCode);
    void setWordProcessor(const QString &processor, const QString &version);
    int getRecentStyles(QStringList &styleIds, QStringList &styleNames);
    QString setCitationStyle(const QString &styleId);
    QString getCitationStyleId();
    QString getUserAccount();
    QString getUserUuid();
    void resetCitations();
    void addCitation(const QString &fieldCode, const QString &formattedCitation, int noteIndex);
    bool formatCitationsAndBibliography();
    QString getFormattedCitation(int index);
    QString getPlainTextFormattedCitation(int index);
    QString getPreviouslyFormattedCitation(int index);
    QString getFieldCode(int index);
    int lastErrorCitationIndex();
    QString getFormattedBibliography();
    bool launchCorvanta();
    bool isCorvantaRunning();
    int corvantaProcessId();
    bool hasManualEdit(const QString &fieldCode);
    QString getDorazerCitationStyleId();
    void setTempDirectory(const QString &tempDir);

private:
    QString classInfo(const char *name) const;
    // A text of the formatted citation at the index, or the given text when
    // there is none.
    QString formattedMember(int index, QString CitationField::*member,
                            const QString &noSuchCitation) const;
    // A value of the reply, or the template's error text when the status
    // is not 200.
    QString getValueOrError(const QString &path, const QString &key, const QString &errorTemplate);
    // Starts the main program detached; false with a non-zero status when
    // it could not be started.
    static bool startMainProgram(const QString &path, int *status);

    std::unique_ptr<PluginApiClient> m_apiClient;
    QString m_citationStyleUrl;
    QVector<CitationField> m_citations;
    QVector<CitationField> m_formattedCitations;
    QString m_formattedBibliography;
    QString m_tempDirectory;
    qint64 m_processId = 0;
    qint32 m_lastErrorCitationIndex = -1;
    QString m_mainProgramFolder;
};
