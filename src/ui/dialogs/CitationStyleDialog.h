#pragma once

#include <QDialog>
#include <QMetaObject>
#include <QMetaType>

#include "citationFormat/CslStyles.h"
#include "citationFormat/StyleRepositoryClient.h"
#include "citationFormat/StylesFetcher.h"
#include "shared/utils/CorvantaUrl.h"

class CitationStyleDelegate;
class EventLog;
class MoreCslStyles;
class PublicationAbbreviationsWidget;
class PublicationList;
class QLabel;
class QListView;
class QSortFilterProxyModel;
class SearchLineEdit;
class ServiceScheduler;
class StyleListController;
class Ui_CitationStyleDialogClass;

// The tool window where the user picks the citation style, its language and
// the access-date option, installs more styles and edits journal
// abbreviations. A view over CslStyles and the style fetcher only.
class CitationStyleDialog : public QDialog
{
    Q_OBJECT

public:
    enum Tab { InstalledTab = 0, GetMoreStylesTab = 1, AbbreviationsTab = 2, AboutTab = 3 };

    CitationStyleDialog(ServiceScheduler *scheduler, EventLog *eventLog, QWidget *parent = nullptr);
    ~CitationStyleDialog() override;

    void show(CitationStyleDialog::Tab tab);
    QString selectedStyle() const;
    void setFocusCheckForPlugin();
    void setPublicationList(PublicationList *publications);
    void setPreviousStyleId(const QString &id) { m_previousStyleId = id; }
    QString previousStyleId() const { return m_previousStyleId; }
    bool showAccess() const;

    SearchLineEdit *installedSearchField() const { return m_searchField; }
    SearchLineEdit *moreStylesSearchField() const { return m_moreSearchField; }

signals:
    void searchRemoteCsls(QString text, int start, int maximumNumberOfResults);
    void styleChanged(CslStyles::StyleConfig styleConfiguration,
                      CslStyles::ActionPostSelect actionPostSelect);
    void styleRejected();
    void downloadFileId(QString styleId, CslStyles::ActionPostDownload actionPostDownload);

public slots:
    void currentTabChanged(int index);
    void acceptDialog();
    void reject() override;
    void searchFieldTextChanged(const QString &searchStyle);
    void more_searchTextChanged(const QString &text);
    void styleChanged();
    void localeChanged();
    void selectNextStyle();
    void selectCurrentStyleIfVisible();
    void fetchMoreStylesIfNeeded();
    void fetchFromUrl(CorvantaUrl url);
    void fetchFromUrlSuccess();
    void fetchFromUrlFailed(StylesFetcher::DownloadFromUrlError error);
    void moreStyles_closeNotificationBar();
    void closeNotificationBar();
    void focusChanged(QWidget *old, QWidget *now);
    void showNotification(const QString &message);
    void changeToInstalledTab();
    void gotSearchRemoteCsls(const StyleRepositoryClient::SearchResults &results);
    void searchCslsFailed(const QString &message);
    void fetchCslFailed(const QString &message);
    void checkUpdateFailed(const QString &message);
    void searchCslsCanceled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setUpSearchField(SearchLineEdit *field, const QString &hint);
    void setUpInstalledTab();
    void setUpMoreStylesTab();
    // Builds the abbreviations tab once the styles have a store for it.
    void setUpAbbreviationsTab();
    void setUpLanguages();
    void selectCurrentStyle();
    void emitStyleChanged(CslStyles::ActionPostSelect action);
    // takePick: the style the user picked on the shown list becomes the
    // one in use (Done); otherwise the style in use stays.
    void finishDialog(bool takePick);
    // The Installed list's current row when it is not the style in use
    // (the row shows "Use this Style"); empty otherwise.
    QString chosenInstalledStyle() const;
    CslStyles::StyleConfig styleConfig(const QString &styleId) const;
    // The row the user picked in the Get More Styles list while that tab is
    // shown; invalid otherwise.
    QModelIndex chosenMoreStyle() const;
    void beginStyleSearch(const QString &text, int start);
    int visibleRowCount() const;
    QListView *currentList() const;

    Ui_CitationStyleDialogClass *m_ui;
    ServiceScheduler *m_scheduler;
    EventLog *m_eventLog;
    SearchLineEdit *m_searchField = nullptr;
    SearchLineEdit *m_moreSearchField = nullptr;
    CitationStyleDelegate *m_delegate = nullptr;
    CitationStyleDelegate *m_moreDelegate = nullptr;
    StyleListController *m_controller = nullptr;
    StyleListController *m_moreController = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QSortFilterProxyModel *m_moreProxy = nullptr;
    MoreCslStyles *m_moreStyles = nullptr;
    StylesFetcher *m_urlFetcher = nullptr;
    PublicationAbbreviationsWidget *m_abbreviations = nullptr;
    // Over the Get More Styles list when a search found nothing.
    QLabel *m_noResultsLabel = nullptr;
    PublicationList *m_publications = nullptr;
    bool m_defaultShowAccess = true;
    int m_pendingSearches = 0;
    QString m_lastSearchText;
    bool m_moreStylesVisited = false;
    // The first page of a new search shows its first match at the top.
    bool m_showFirstMatch = false;
    QMetaObject::Connection m_focusCheck;
    QString m_previousStyleId;
    // The style in use when its row was last made current.
    QString m_shownStyleId;
};

Q_DECLARE_METATYPE(CitationStyleDialog::Tab)
