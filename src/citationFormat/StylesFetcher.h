#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QObject>
#include <QStringList>

#include "citationFormat/CslStyles.h"
#include "citationFormat/StyleRepositoryClient.h"
#include "shared/utils/CorvantaUrl.h"

class NetworkReply;

// Brings CSL styles into the user's style folders: by id from a style
// repository or from any web address, saved under a free file name and
// registered, with the parent of a dependent style when that is missing.
// Also checks for and runs style updates, and passes searches through.
class StylesFetcher : public QObject
{
    Q_OBJECT

public:
    enum Source { FromRepository = 0, FromUrl = 1 };
    enum DownloadFromUrlError {
        NoError = 0,
        ConnectionError = 1,
        UnsupportedProtocol = 2,
        NotCslFile = 3,
        PageNotFound = 4,
        FileTooLarge = 5,
        CannotOpenFile = 6
    };
    Q_ENUM(DownloadFromUrlError)

    // Takes ownership of the client.
    explicit StylesFetcher(StyleRepositoryClient *client, QObject *parent = nullptr);
    ~StylesFetcher() override;

    void init();
    // Installs the style at the address and selects it.
    void fetchAndAddCslFromUrl(const CorvantaUrl &url);
    // Makes the style available; ends with styleInstalled or
    // downloadCslFromUrlError, the error under this id.
    void downloadAndAddCsl(const QString &styleId);
    void updateAllStylesIfNeeded();
    void checkForAvailableUpdates();

    static QString downloadFromUrlErrorUserString(DownloadFromUrlError error);
    static void setMaximumCslSize(qint64 size);

signals:
    void gotSearchCsls(const StyleRepositoryClient::SearchResults &searchResults);
    void searchCslsFailed(const QString &error);
    void fetchCslFailed(const QString &error);
    void fetchCslFinished(const QString &styleId);
    void checkUpdateFailed(const QString &error);
    void downloadCslFromUrlError(StylesFetcher::DownloadFromUrlError downloadFromUrlError,
                                 const QString &styleId);
    void styleInstalled(const QString &styleId);
    void searchCslsCanceled();

public slots:
    void downloadStyle(const QString &cslId, CslStyles::ActionPostDownload actionPostDownload,
                       bool onlyParentStyle = false);

private slots:
    void downloadCslId(const QString &cslId, CslStyles::ActionPostDownload actionPostDownload,
                       bool onlyParentStyle = false);
    void downloadAndAddCslFromUrl();
    void searchCsls(const QString &query, int start, int maximumNumberOfResults);
    void saveCslFromCorvanta(const QByteArray &csl);
    bool saveCsl(const QByteArray &csl, StylesFetcher::Source source);
    void setStyleNotFound();
    void gotCheckUpdate(const QStringList &updatedStyleIds);
    void downloadFromUrlFinished();
    void cancelDownloadIfFileExceedsLimit(qint64 received, qint64 total);
    void fetchNextUpdatedStyle();

private:
    void downloadCslFromUrl(const CorvantaUrl &url, bool onlyParentStyle);
    void processDownloadedStyle(const QByteArray &csl);
    void errorDownloading(DownloadFromUrlError error);
    QString generateName(const QString &directory, const QString &name, const QString &suffix,
                         const QString &extension) const;

    StyleRepositoryClient *m_client;
    QString m_styleId;
    CslStyles::ActionPostDownload m_actionPostDownload = CslStyles::DownloadAndRemember;
    bool m_onlyParentStyle = false;
    bool m_styleNotFound = false;
    QStringList m_savedFiles;
    CorvantaUrl m_url;
    DownloadFromUrlError m_downloadError = NoError;
    QString m_requestedStyleId;
    QString m_styleIdToSelect;
    bool m_fileTooLarge = false;
    bool m_automaticUpdate = false;
    QStringList m_updateQueue;
    QList<QExplicitlySharedDataPointer<NetworkReply>> m_replies;

    static qint64 m_maximumSize;
};

QList<StyleRepositoryClient::StyleVersion>
styleVersionList(const QList<CslStyles::StyleVersion> &styles);
