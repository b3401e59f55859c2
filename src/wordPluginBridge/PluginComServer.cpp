/*
 * Answers each plug-in call by posting or getting JSON through m_apiClient and picking one plain
 * value from the reply. Formatting takes several calls in order: resetCitations(), addCitation()
 * for each citation, formatCitationsAndBibliography(), then the getters that read the stored
 * results by index. The style address is shared state: setCitationStyle() and a successful
 * formatting reply both replace it, and the next formatting request sends it. Launching and the
 * process id rest on isCorvantaRunning(), which keeps the last known id and asks the server only
 * when that process is gone.
 */
#include "wordPluginBridge/PluginComServer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaClassInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>

#include <cerrno>
#include <csignal>

#include "libCorvanta/JsonUtils.h"
#include "wordPluginBridge/CitationFieldCode.h"
#include "wordPluginBridge/CorvantaDorazerSettings.h"
#include "wordPluginBridge/PluginApiClient.h"

namespace {

QVariantMap pluginComServerFieldCodeBody(const QString &fieldCode)
{
    return {{QStringLiteral("fieldCode"), fieldCode}};
}

} // namespace

const char *PluginComServer::mainProgramFileName()
{
    return "corvanta-dorazer";
}

// A QCoreApplication has to exist by now, since applicationDirPath() cannot find the folder
// without one.
PluginComServer::PluginComServer(QObject *parent)
    : QObject(parent)
    , m_apiClient(std::make_unique<PluginApiClient>(corvantaDorazerTcpPort()))
    , m_mainProgramFolder(QCoreApplication::applicationDirPath())
{ }

PluginComServer::~PluginComServer() = default;

// By value, as the plug-in interface declares it.
void PluginComServer::setPort(QString portNumberStr) // NOLINT(performance-unnecessary-value-param)
{
    bool ok = false;
    const int port = portNumberStr.toInt(&ok, 10);
    // Port 0 would make the main program listen on any free port, which
    // neither the plug-ins nor a second start could find again.
    if (!ok || port < 1 || port > 65535) {
        qWarning() << "Not a port number:" << portNumberStr;
        // The stored port and the present client stay as they were, so a rejected text such as "0"
        // or "70000" changes only the last error.
        m_apiClient->setLastError(
                QCoreApplication::translate("", "Invalid port number '%1': not between 1 and 65535")
                        .arg(portNumberStr));
        return;
    }
    corvantaDorazerSettings()->setValue(QStringLiteral("General/httpServerPort"), port);
    // Written out at once, since the main program is another process and would not see a value
    // still held in memory here.
    corvantaDorazerSettings()->sync();
    // The new client starts with the default timeout, an empty last error and an unverified peer.
    // A pointer taken earlier from apiClient() is no longer valid after this.
    m_apiClient = std::make_unique<PluginApiClient>(port);
}

QString PluginComServer::classInfo(const char *name) const
{
    const QMetaObject *meta = metaObject();
    const int index = meta->indexOfClassInfo(name);
    // indexOfClassInfo() gives -1 for a name without a Q_CLASSINFO entry, which becomes an empty
    // string.
    return index < 0 ? QString() : QString::fromLatin1(meta->classInfo(index).value());
}

QString PluginComServer::pluginVersion()
{
    return classInfo("Version");
}

QString PluginComServer::interfaceId()
{
    return classInfo("InterfaceID");
}

QString PluginComServer::classID()
{
    return classInfo("ClassID");
}

QString PluginComServer::lastError()
{
    return m_apiClient->lastError();
}

QString PluginComServer::getCitationStyleFromDialog(const QString &selectedStyleId)
{
    QVariantMap reply;
    // The status is not looked at: a reply without the key, such as the empty map for an absent
    // program, gives an empty string.
    m_apiClient->postRequest(QStringLiteral("/citationStyle/choose/interactive"),
                             {{QStringLiteral("currentStyleUrl"), selectedStyleId}}, &reply);
    return reply.value(QStringLiteral("citationStyleUrl")).toString();
}

int PluginComServer::getCitationStylePresentationType()
{
    QVariantMap reply;
    m_apiClient->getRequest(QStringLiteral("/citationStyle/getCitationStylePresentationType"),
                            &reply);
    // A missing value reads as 0, so a failed request looks the same as type 0.
    return reply.value(QStringLiteral("presentationType")).toInt();
}

QString PluginComServer::getFieldCodeFromCitationEditor(const QString &currentFieldCode)
{
    QVariantMap reply;
    // An empty field code means a new citation, which has nothing to send; otherwise the existing
    // one goes along to be edited.
    const int status = currentFieldCode.isEmpty()
            ? m_apiClient->postRequest(QStringLiteral("/citation/choose/interactive"),
                                       QVariantMap(), &reply)
            : m_apiClient->postRequest(QStringLiteral("/citation/edit/interactive"),
                                       pluginComServerFieldCodeBody(currentFieldCode), &reply);
    // A failure gives an empty string even when a field code was passed in, unlike a reply without
    // items below, which hands that code back.
    if (status != 200)
        return QString();
    const QVariantList items = reply.value(QStringLiteral("citationCluster"))
                                       .toMap()
                                       .value(QStringLiteral("citationItems"))
                                       .toList();
    if (items.isEmpty())
        return currentFieldCode;
    return clusterToFieldCode(reply);
}

QString PluginComServer::getFieldCodeFromUuid(const QString &uuid)
{
    QVariantMap reply;
    const int status
            = m_apiClient->postRequest(QStringLiteral("/testMethods/citationCluster/getFromUuid"),
                                       {{QStringLiteral("documentUuid"), uuid}}, &reply);
    return status == 200 ? clusterToFieldCode(reply) : QString();
}

void PluginComServer::allowSetFocus(int processId)
{
    // Nothing is read from the reply, but postRequest() writes through the pointer without
    // checking it, so it needs a real map.
    QVariantMap reply;
    m_apiClient->postRequest(QStringLiteral("/allowSetFocus"),
                             {{QStringLiteral("processId"), processId}}, &reply);
}

QString PluginComServer::mergeFields(const QStringList &fieldCodes)
{
    // Each code is wrapped in its own object, in the order given: two codes become [{"fieldCode":
    // a}, {"fieldCode": b}].
    QVariantList clusters;
    for (const QString &fieldCode : fieldCodes)
        clusters.append(pluginComServerFieldCodeBody(fieldCode));
    QVariantMap reply;
    const int status
            = m_apiClient->postRequest(QStringLiteral("/citations/merge"),
                                       {{QStringLiteral("citationClusters"), clusters}}, &reply);
    // No single input can stand for the merged field, so a failure gives an empty string rather
    // than one of the codes.
    return status == 200 ? clusterToFieldCode(reply) : QString();
}

QString PluginComServer::checkManualFormatAndGetFieldCode(const QString &fieldCode,
                                                          const QString &formattedCitation)
{
    QVariantMap reply;
    const int status
            = m_apiClient->postRequest(QStringLiteral("/citation/update/interactive"),
                                       {{QStringLiteral("formattedText"), formattedCitation},
                                        {QStringLiteral("fieldCode"), fieldCode}},
                                       &reply);
    // On failure the caller gets its own field code back, so writing the result into the document
    // changes nothing.
    return status == 200 ? clusterToFieldCode(reply) : fieldCode;
}

QString PluginComServer::undoManualFormat(const QString &fieldCode)
{
    QVariantMap reply;
    const int status = m_apiClient->postRequest(QStringLiteral("/citation/undoManualFormat"),
                                                pluginComServerFieldCodeBody(fieldCode), &reply);
    return status == 200 ? clusterToFieldCode(reply) : fieldCode;
}

void PluginComServer::setWordProcessor(const QString &processor, const QString &version)
{
    QVariantMap reply;
    m_apiClient->postRequest(
            QStringLiteral("/wordProcessor/set"),
            {{QStringLiteral("wordProcessor"), processor}, {QStringLiteral("version"), version}},
            &reply);
}

int PluginComServer::getRecentStyles(QStringList &styleIds, QStringList &styleNames)
{
    // Emptied before the request, so that a failure returns 0 and leaves no entries of the
    // caller's. Both lists grow together below, which keeps the id and the name of a style at the
    // same index.
    styleIds = QStringList();
    styleNames = QStringList();
    QVariantMap reply;
    if (m_apiClient->getRequest(QStringLiteral("/citationStyles/default"), &reply) == 200) {
        const QVariantList styles = reply.value(QStringLiteral("citationStyles")).toList();
        for (const QVariant &element : styles) {
            const QVariantMap style = element.toMap();
            styleIds.append(style.value(QStringLiteral("url")).toString());
            styleNames.append(style.value(QStringLiteral("title")).toString());
        }
    }
    return styleIds.size();
}

QString PluginComServer::setCitationStyle(const QString &styleId)
{
    QVariantMap reply;
    if (m_apiClient->postRequest(QStringLiteral("/citationStyle/set"),
                                 {{QStringLiteral("styleId"), styleId}}, &reply)
        == 200)
        m_citationStyleUrl = reply.value(QStringLiteral("citationStyleUrl")).toString();
    // After a failure this is still the former style. After success it is the address from the
    // reply, which need not equal the styleId passed in.
    return m_citationStyleUrl;
}

QString PluginComServer::getCitationStyleId()
{
    return m_citationStyleUrl;
}

QString PluginComServer::getValueOrError(const QString &path, const QString &key,
                                         const QString &errorTemplate)
{
    QVariantMap reply;
    const int status = m_apiClient->getRequest(path, &reply);
    if (status == 200)
        return reply.value(key).toString();
    // The status goes in first because its digits cannot bring in a new place marker, while the
    // server's text could. Status 404 with the text "x" ends in "error: 404. Server error 'x'".
    // The caller gets this text in place of the value.
    return errorTemplate.arg(status).arg(m_apiClient->lastError());
}

QString PluginComServer::getUserAccount()
{
    return getValueOrError(
            QStringLiteral("/userAccount"), QStringLiteral("account"),
            QStringLiteral("Unable to retrieve account - error: %1. Server error '%2'"));
}

QString PluginComServer::getUserUuid()
{
    return getValueOrError(
            QStringLiteral("/userUuid"), QStringLiteral("uuid"),
            QStringLiteral("Unable to retrieve uuid - error: %1. Server error '%2'"));
}

QString PluginComServer::getDorazerCitationStyleId()
{
    return getValueOrError(
            QStringLiteral("/citationStyle/selected"), QStringLiteral("citationStyleId"),
            QStringLiteral("Can't get selected citation style id - error: %1. Server error '%2'"));
}

void PluginComServer::resetCitations()
{
    // Only the input list is emptied; the results of the last formatting stay readable until the
    // next one starts.
    m_citations.clear();
}

void PluginComServer::addCitation(const QString &fieldCode, const QString &formattedCitation,
                                  int noteIndex)
{
    CitationField citation;
    citation.fieldCode = fieldCode;
    citation.formattedCitation = formattedCitation;
    citation.noteIndex = noteIndex;
    // The order of the calls sets the index by which the plug-in later asks for the formatted
    // text.
    m_citations.append(citation);
}

bool PluginComServer::formatCitationsAndBibliography()
{
    const QVector<CitationField> citations = m_citations;
    QVariantList clusters;
    for (const CitationField &citation : citations) {
        clusters.append(QVariantMap {{QStringLiteral("fieldCode"), citation.fieldCode},
                                     {QStringLiteral("formattedText"), citation.formattedCitation},
                                     {QStringLiteral("footnoteIndex"), citation.noteIndex}});
    }
    const QVariantMap request {{QStringLiteral("citationStyleUrl"), m_citationStyleUrl},
                               {QStringLiteral("citationClusters"), clusters},
                               {QStringLiteral("tempDirectory"), m_tempDirectory}};
    // Cleared before the request, so that after a failure the getters by index give their fallback
    // text and not a citation of an earlier run.
    m_formattedCitations.clear();
    // Stays -1 unless the failure reply names the citation at fault.
    m_lastErrorCitationIndex = -1;

    QVariantMap reply;
    const int status = m_apiClient->postRequest(
            QStringLiteral("/formattedCitationsAndBibliography/interactive"), request, &reply);
    if (status != 200) {
        if (reply.contains(QStringLiteral("citationIndex")))
            m_lastErrorCitationIndex = reply.value(QStringLiteral("citationIndex")).toInt();
        return false;
    }

    // The main program may answer with another style address than the one sent; the one it reports
    // is used from here on.
    m_citationStyleUrl = reply.value(QStringLiteral("citationStyleUrl")).toString();
    const QVariantList formatted = reply.value(QStringLiteral("citationClusters")).toList();
    for (const QVariant &element : formatted) {
        const QVariantMap map = element.toMap();
        CitationField citation;
        citation.fieldCode = clusterToFieldCode(map);
        // The dotted path leads through nested objects: "citationCluster", in it "corvanta", in it
        // the text.
        citation.previouslyFormattedCitation
                = JsonUtils::getValueAtPath(
                          map,
                          QStringLiteral("citationCluster.corvanta.previouslyFormattedCitation"))
                          .toString();
        citation.plainTextFormattedCitation
                = JsonUtils::getValueAtPath(
                          map,
                          QStringLiteral("citationCluster.corvanta.plainTextFormattedCitation"))
                          .toString();
        citation.formattedCitation = map.value(QStringLiteral("formattedText")).toString();
        citation.noteIndex = 0;
        m_formattedCitations.append(citation);
    }
    m_formattedBibliography = reply.value(QStringLiteral("bibliography")).toString();

    // Results belong to the submitted citations by position alone. With three sent and two
    // received, index 1 could be the second or the third, so the whole run counts as failed.
    if (m_formattedCitations.size() != clusters.size()) {
        qWarning() << "Citation count mismatch.  Submitted" << clusters.size()
                   << "citations but only received" << m_formattedCitations.size()
                   << "formatted citations.";
        return false;
    }
    // The run also fails without a bibliography, though the citations stored above can still be
    // read.
    if (m_formattedBibliography.isEmpty()) {
        qWarning() << "No formatted bibliography returned";
        return false;
    }
    return true;
}

QString PluginComServer::formattedMember(int index, QString CitationField::*member,
                                         const QString &noSuchCitation) const
{
    // With two stored records 0 and 1 are valid, while -1 and 2 give the fallback. The member
    // pointer lets the four getters share this one check.
    if (index < 0 || index >= m_formattedCitations.size())
        return noSuchCitation;
    return m_formattedCitations.at(index).*member;
}

QString PluginComServer::getFormattedCitation(int index)
{
    return formattedMember(index, &CitationField::formattedCitation,
                           QStringLiteral("no such citation"));
}

QString PluginComServer::getPlainTextFormattedCitation(int index)
{
    return formattedMember(index, &CitationField::plainTextFormattedCitation,
                           QStringLiteral("no such citation"));
}

QString PluginComServer::getPreviouslyFormattedCitation(int index)
{
    return formattedMember(index, &CitationField::previouslyFormattedCitation,
                           QStringLiteral("no such citation"));
}

QString PluginComServer::getFieldCode(int index)
{
    return formattedMember(index, &CitationField::fieldCode, QStringLiteral("invalid_index"));
}

int PluginComServer::lastErrorCitationIndex()
{
    return m_lastErrorCitationIndex;
}

QString PluginComServer::getFormattedBibliography()
{
    return m_formattedBibliography;
}

bool PluginComServer::startMainProgram(const QString &path, int *status)
{
    const QFileInfo info(path);
    // The errno values serve as plain status numbers for the error text. An empty path is tested
    // first, as corvantaDorazerPath() gives one when nothing is recorded.
    if (path.isEmpty() || !info.exists()) {
        *status = ENOENT;
        return false;
    }
    // A folder exists too and often has its execute bit set, so being executable is not enough.
    if (!info.isFile() || !info.isExecutable()) {
        *status = EACCES;
        return false;
    }
    // Started detached, so the main program goes on running when the bridge ends.
    if (!QProcess::startDetached(info.absoluteFilePath(), QStringList())) {
        *status = ECHILD;
        return false;
    }
    *status = 0;
    return true;
}

bool PluginComServer::launchCorvanta()
{
    if (isCorvantaRunning())
        return true;

    // The path the main program recorded takes the place of the installed
    // application; the copy beside the bridge that of the system's lookup.
    int status = 0;
    if (!startMainProgram(corvantaDorazerPath(), &status)) {
        const QString beside
                = m_mainProgramFolder + QLatin1Char('/') + QLatin1String(mainProgramFileName());
        // This attempt overwrites the status of the first, so the error text reports why the copy
        // in m_mainProgramFolder did not start.
        if (!startMainProgram(beside, &status)) {
            m_apiClient->setLastError(
                    QCoreApplication::translate("", "Unable to start Corvanta Dorazer: %1")
                            .arg(status));
            return false;
        }
    }

    QElapsedTimer timer;
    timer.start();
    // A started process does not answer at once, so it is asked again after each pause of 100 ms.
    // The limit is tested only between checks, and a check can itself block on the network, so the
    // wait may last longer than LaunchWaitMsecs.
    while (timer.elapsed() < LaunchWaitMsecs) {
        if (isCorvantaRunning())
            break;
        QThread::usleep(100000);
    }
    // Asked once more, so that a program that came up during the last pause still counts. After
    // the break this is only a look at the known process id.
    return isCorvantaRunning();
}

bool PluginComServer::isCorvantaRunning()
{
    if (m_processId != 0) {
        // Signal 0 delivers nothing and only tests whether the process can be signalled, which
        // spares an HTTP request on each call.
        if (::kill(static_cast<pid_t>(m_processId), 0) == 0)
            return true;
        // Forgotten before asking the server, because a newly started main program has another id.
        m_processId = 0;
    }
    QVariantMap reply;
    // A status of 200 is not enough: without a non-zero "processId" the program counts as not
    // running.
    if (m_apiClient->getRequest(QStringLiteral("/corvantaDorazerInfo"), &reply) == 200) {
        const qulonglong processId = reply.value(QStringLiteral("processId")).toULongLong();
        if (processId != 0)
            m_processId = static_cast<qint64>(processId);
    }
    return m_processId != 0;
}

int PluginComServer::corvantaProcessId()
{
    // The slot returns an int, so only the low 32 bits are kept; an id such as 4242 passes
    // unchanged.
    return isCorvantaRunning() ? static_cast<int>(m_processId & 0xffffffff) : 0;
}

bool PluginComServer::hasManualEdit(const QString &fieldCode)
{
    // Read from the field code itself, without a request. The presence of the key decides,
    // whatever its value.
    return jsonFromFieldCode(fieldCode)
            .value(QStringLiteral("corvanta"))
            .toMap()
            .contains(QStringLiteral("manualFormatting"));
}

void PluginComServer::setTempDirectory(const QString &tempDir)
{
    // Only stored here; it goes out as "tempDirectory" with the next formatting request.
    m_tempDirectory = tempDir;
}

#include "moc_PluginComServer.cpp"
