/*
 * Declares the job that brings one attachment's file to Zotero. run() drives the steps, the
 * receiver calls the public handlers while run() waits, and the private members carry the result
 * of one step to the next.
 */
#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <memory>

#include "openapi/ZoteroApiMultiCreateFileResponse.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"
#include "services/farewell/AbstractFarewellJob.h"

class FarewellCreateFileJobResponseReceiver;
class QIODevice;
struct WorkPlan;
class ZoteroItem;

// Uploads the file of one attachment item to the Zotero web library:
// authorisation, upload to the storage address it names, registration.
class FarewellCreateFileJob : public AbstractFarewellJob
{
public:
    FarewellCreateFileJob(std::shared_ptr<WorkPlan> plan, std::shared_ptr<ZoteroItem> const &item);
    // Defined in the source file, where the receiver's type is complete; unique_ptr needs that to
    // delete it.
    ~FarewellCreateFileJob() override;

    std::string name() const override;
    int priority() const override;
    bool run() override;

    void postFileAuthorizationResult(const ZoteroApiMultiCreateFileResponse &result,
                                     const ApiRequest::ReplyHeaders &replyHeaders);
    void postFileAuthorizationFailed(const ApiError &apiError);
    void postFileUploadFinishedResult(const QByteArray &dummy,
                                      const ApiRequest::ReplyHeaders &replyHeaders);
    void postFileUploadFinishedFailed(const ApiError &apiError);
    void onFileUploadFinished();
    void onFileUploadError(QNetworkReply::NetworkError error);

    // Whether the text is a Zotero object key: eight characters of the
    // protocol's alphabet.
    static bool isZoteroKey(const QString &key);

private:
    QString fileHash() const;
    qint64 fileSize() const;
    void postFile();
    bool writeTempFile(QIODevice &file) const;
    QString callAddress() const;
    void failed(const QString &text);

    std::shared_ptr<WorkPlan> m_plan;
    std::shared_ptr<ZoteroItem> m_item;
    // Target of the signals of all steps; it holds a plain pointer back to this job.
    std::unique_ptr<FarewellCreateFileJobResponseReceiver> m_receiver;
    // Outcome of the step in progress, cleared before each step begins.
    bool m_success = false;
    // Set once the upload reports an error; it then overrides a later finished().
    bool m_uploadFailed = false;
    // Null except while postFile() has an upload under way.
    QNetworkReply *m_uploadReply = nullptr;
    // Filled by the first step; its address, prefix, suffix, content type and upload key feed the
    // other two.
    ZoteroApiMultiCreateFileResponse m_authorization;
};
