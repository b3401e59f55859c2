/*
 * Lets the user pick a citation style, its language and its access option, and reports the outcome
 * through signals. Changes of language or access go out as previews; every way of closing passes
 * through finishDialog, which commits. The second tab searches a remote repository page by page:
 * beginStyleSearch emits a request and counts it, and the receiver answers through
 * gotSearchRemoteCsls or searchCslsCanceled, which count it down. Both lists show their model
 * through a proxy and open row editors through a CitationStyleDelegate.
 */
#include "CitationStyleDialog.h"
#include "ui_CitationStyleDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QRegExp>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "ui/dialogs/CitationStyleDelegate.h"
#include "citationFormat/MoreCslStyles.h"
#include "citationFormat/OpenApiStyleRepositoryClient.h"
#include "ui/dialogs/StyleContextMenu.h"
#include "citationFormat/StyleLocales.h"
#include "localData/EventUtils.h"
#include "shared/settings/Settings.h"
#include "data/Notification.h"
#include "ui/dialogs/PublicationAbbreviationsWidget.h"
#include "ui/dialogs/StyleListController.h"
#include "ui/widgets/SearchLineEdit.h"
#include "ui/widgets/Throbber.h"

CitationStyleDialog::CitationStyleDialog(ServiceScheduler *scheduler, EventLog *eventLog,
                                         QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , m_ui(new Ui_CitationStyleDialogClass)
    , m_scheduler(scheduler)
    , m_eventLog(eventLog)
{
    Q_ASSERT(eventLog);
    m_ui->setupUi(this);

    // currentTabChanged reads the search field of the second tab, so that tab must not be opened
    // before setUpMoreStylesTab has run.
    connect(m_ui->tabWidget, &QTabWidget::currentChanged, this,
            &CitationStyleDialog::currentTabChanged);
    connect(m_ui->doneButton, &QPushButton::clicked, this, &CitationStyleDialog::acceptDialog);
    connect(m_ui->fetchStyleFromUrlWidget, &UrlInputField::urlConfirmed, this,
            &CitationStyleDialog::fetchFromUrl);
    connect(m_ui->fetchStyleFromUrlWidget, &UrlInputField::urlChanged,
            m_ui->moreStyles_notificationBar, &NotificationBar::dismissNotification);

    m_defaultShowAccess = Settings::global()->value(Settings::View_CitationStyleShowAccess).toBool();
    // The item data is what showAccess() tests: 0 stands for all document types, 1 for webpages
    // only. The stored setting is selected before the signal is connected, so opening the dialog
    // sends no preview.
    m_ui->includeAccess->addItem(tr("For All Document Types"), 0);
    m_ui->includeAccess->addItem(tr("Only for Webpages"), 1);
    m_ui->includeAccess->setCurrentIndex(
            m_ui->includeAccess->findData(m_defaultShowAccess ? 0 : 1));
    connect(m_ui->includeAccess, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            QOverload<>::of(&CitationStyleDialog::styleChanged));

    setUpInstalledTab();
    setUpMoreStylesTab();
    setUpLanguages();

    CslStyles *styles = CslStyles::instance().data();
    connect(styles, &CslStyles::styleChanged, this,
            &CitationStyleDialog::selectCurrentStyleIfVisible);

    setUpAbbreviationsTab();
}

CitationStyleDialog::~CitationStyleDialog()
{
    // The fetcher and the controllers are deleted by hand, while the proxies, delegates and the
    // remote model are children of the dialog and go with it. Deleting m_ui frees only the struct
    // of pointers; the widgets are children as well.
    delete m_urlFetcher;
    delete m_controller;
    delete m_moreController;
    delete m_ui;
}

void CitationStyleDialog::setUpSearchField(SearchLineEdit *field, const QString &hint)
{
    field->setPlaceholderText(hint);
    // Lets eventFilter turn Up and Down typed in the field into moves in the list.
    field->installEventFilter(this);
    field->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
}

void CitationStyleDialog::setUpInstalledTab()
{
    m_searchField = new SearchLineEdit(this);
    setUpSearchField(m_searchField, tr("Search my citation styles"));
    m_ui->searchLayout->addWidget(m_searchField);
    connect(m_searchField, &SearchLineEdit::searchTextChanged, this,
            &CitationStyleDialog::searchFieldTextChanged);

    CslStyles *styles = CslStyles::instance().data();
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(styles);
    // With a sort column set, the proxy places styles added or renamed later in order without
    // another call to sort().
    m_proxy->setDynamicSortFilter(true);
    m_proxy->sort(0, Qt::AscendingOrder);

    QListView *list = m_ui->styleNameList;
    list->setModel(m_proxy);
    // A view does not take ownership of its delegate, hence the dialog as parent.
    m_delegate = new CitationStyleDelegate(list, this);
    list->setItemDelegate(m_delegate);
    // These triggers include a change of the current row, so setCurrentIndex opens the row editor.
    // Code that only wants to show a row has to close the editor afterwards, as selectCurrentStyle
    // does.
    list->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_controller = new StyleListController(list, new StyleContextMenu(m_eventLog, this));
    connect(m_controller, &StyleListController::installStyleFromUrl, this,
            &CitationStyleDialog::fetchFromUrl);

    connect(styles, &CslStyles::selectNext, this, &CitationStyleDialog::selectNextStyle);
    // The neighbour is chosen while the registry resets its rows, which
    // clears the list's current row; show the new style in use once it is done.
    connect(styles, &CslStyles::styleDeleted, this,
            &CitationStyleDialog::selectCurrentStyleIfVisible);
    // Closed rather than slideStarted: a dismissal that turns round a running
    // opening slide starts no new slide, and the other tab would keep it.
    connect(m_ui->notificationBar, &NotificationBar::closed, this,
            &CitationStyleDialog::moreStyles_closeNotificationBar);
}

void CitationStyleDialog::setUpAbbreviationsTab()
{
    // The lists belong to the window, which may not have handed them to the
    // styles yet: the tab stays off until it has.
    AbbreviationsStore *store = CslStyles::instance()->abbreviationsStore();
    // Runs again at each show() until the store exists; once the widget is built, the tab stays on
    // and the next line returns early.
    m_ui->tabWidget->setTabEnabled(AbbreviationsTab, m_abbreviations || store);
    if (m_abbreviations || !store)
        return;
    m_abbreviations = new PublicationAbbreviationsWidget(store, m_scheduler, m_eventLog, this);
    m_ui->abbreviationsLayout->addWidget(m_abbreviations);
    // The publication list may have arrived before the widget. In the other order
    // setPublicationList passes it on itself.
    if (m_publications)
        m_abbreviations->setPublicationList(m_publications);
}

void CitationStyleDialog::setUpMoreStylesTab()
{
    m_urlFetcher = new StylesFetcher(new OpenApiStyleRepositoryClient());
    connect(m_urlFetcher, &StylesFetcher::styleInstalled, this,
            &CitationStyleDialog::fetchFromUrlSuccess);
    connect(m_urlFetcher, &StylesFetcher::downloadCslFromUrlError, this,
            &CitationStyleDialog::fetchFromUrlFailed);

    m_moreSearchField = new SearchLineEdit(this);
    setUpSearchField(m_moreSearchField, tr("Search all citation styles"));
    m_ui->moreStyles_searchLayout->insertWidget(0, m_moreSearchField);
    connect(m_moreSearchField, &SearchLineEdit::searchTextChanged, this,
            &CitationStyleDialog::more_searchTextChanged);

    m_moreStyles = new MoreCslStyles(this);
    connect(m_moreStyles, &MoreCslStyles::downloadFileId, this,
            &CitationStyleDialog::downloadFileId);
    CslStyles *styles = CslStyles::instance().data();
    connect(styles, &CslStyles::styleDeleted, m_moreStyles, &MoreCslStyles::styleDeleted);
    connect(styles, &CslStyles::stylesReloaded, m_moreStyles,
            &MoreCslStyles::citationStylesStatusChanged);

    // No sort column is set here, unlike for the installed list, so the rows keep the order of the
    // source model. fetchMoreStylesIfNeeded counts on this when it steps through source rows from
    // the top visible one.
    m_moreProxy = new QSortFilterProxyModel(this);
    m_moreProxy->setSourceModel(m_moreStyles);
    m_moreProxy->setDynamicSortFilter(true);

    QListView *list = m_ui->more_styleNameList;
    list->setModel(m_moreProxy);
    m_moreDelegate = new CitationStyleDelegate(list, this);
    list->setItemDelegate(m_moreDelegate);
    list->setEditTriggers(QAbstractItemView::AllEditTriggers);
    list->setAcceptDrops(true);
    m_moreController = new StyleListController(list, new StyleContextMenu(m_eventLog, this));
    connect(m_moreController, &StyleListController::installStyleFromUrl, this,
            &CitationStyleDialog::fetchFromUrl);
    // Rows are loaded as they scroll into view.
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CitationStyleDialog::fetchMoreStylesIfNeeded);

    // A child of the viewport, so it lies over the rows, and the layout keeps it as wide as the
    // list. It is disabled only to be drawn in the greyed text colour.
    m_noResultsLabel = new QLabel(list->viewport());
    m_noResultsLabel->setObjectName(QStringLiteral("more_noResultsLabel"));
    m_noResultsLabel->setAlignment(Qt::AlignCenter);
    m_noResultsLabel->setWordWrap(true);
    m_noResultsLabel->setEnabled(false);
    auto *overlay = new QVBoxLayout(list->viewport());
    overlay->addWidget(m_noResultsLabel, 0, Qt::AlignTop);
    m_noResultsLabel->hide();

    connect(m_ui->moreStyles_notificationBar, &NotificationBar::closed, this,
            &CitationStyleDialog::closeNotificationBar);
}

void CitationStyleDialog::setUpLanguages()
{
    QComboBox *box = m_ui->languageComboBox;
    box->addItem(tr("Default"), QString());
    const QList<StyleLocales::LocaleInfo> locales = StyleLocales::readLocales();
    for (const StyleLocales::LocaleInfo &locale : locales)
        box->addItem(locale.name, locale.code);

    const QString stored = Settings::global()->value(Settings::View_CitationStyleLocale).toString();
    // No stored language, or a code that is no longer in the list, falls back to the "Default"
    // entry. The signal is connected after that, so the initial choice does not count as a change
    // by the user.
    int index = stored.isEmpty() ? -1 : box->findData(stored);
    if (index < 0)
        index = box->findText(tr("Default"));
    box->setCurrentIndex(index);
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CitationStyleDialog::localeChanged);
}

void CitationStyleDialog::show(CitationStyleDialog::Tab tab)
{
    // The search texts are emptied before selectCurrentStyle, which finds only rows that the
    // installed list's filter lets through. A tab outside the range or switched off leaves the
    // current tab as it is. The base class is named in the last call because this overload hides
    // its show().
    m_searchField->setFocus(Qt::OtherFocusReason);
    m_searchField->setText(QString());
    m_moreSearchField->setText(QString());
    selectCurrentStyle();
    setUpAbbreviationsTab();
    if (tab >= InstalledTab && tab <= AboutTab && m_ui->tabWidget->isTabEnabled(tab))
        m_ui->tabWidget->setCurrentIndex(tab);
    QDialog::show();
}

QString CitationStyleDialog::selectedStyle() const
{
    // Walks the proxy, so only rows that pass the search filter are looked at; the result is empty
    // if none of them is in use. Qt::UserRole + 1 holds the whole StyleInformation, Qt::UserRole
    // just the id.
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        const auto info = index.data(Qt::UserRole + 1).value<CslStyles::StyleInformation>();
        if (info.status == CslStyles::SelectedStatus)
            return info.metadata.id();
    }
    return QString();
}

bool CitationStyleDialog::showAccess() const
{
    return m_ui->includeAccess->currentData().toInt() == 0;
}

void CitationStyleDialog::setFocusCheckForPlugin()
{
    // A second call must not add a second connection, which would finish the dialog twice.
    // finishDialog drops the connection, so this is needed again for the next showing.
    if (m_focusCheck)
        return;
    m_focusCheck = connect(qApp, &QApplication::focusChanged, this,
                           &CitationStyleDialog::focusChanged);
}

void CitationStyleDialog::setPublicationList(PublicationList *publications)
{
    m_publications = publications;
    if (m_abbreviations)
        m_abbreviations->setPublicationList(publications);
}

void CitationStyleDialog::currentTabChanged(int index)
{
    // The first visit starts the search that fills the list; later visits keep the rows already
    // there.
    if (index == GetMoreStylesTab && !m_moreStylesVisited) {
        m_moreStylesVisited = true;
        more_searchTextChanged(m_moreSearchField->text());
    }
    // The event is recorded under the page's object name, so renaming a page in the form changes
    // what is logged.
    if (QWidget *page = m_ui->tabWidget->currentWidget())
        EventUtils::recordWidgetViewed(m_eventLog, page->objectName());
}

void CitationStyleDialog::finishDialog(bool takePick)
{
    // Must come first: closing the dialog can leave the application without a focus widget, and
    // focusChanged would then finish it a second time. Clearing the handle lets
    // setFocusCheckForPlugin connect again.
    disconnect(m_focusCheck);
    m_focusCheck = QMetaObject::Connection();
    if (m_abbreviations)
        m_abbreviations->saveChanges();
    // A pick in the search results goes before one in the installed list, which is asked only if
    // there is none. Without takePick both stay empty and the last branch commits the style in
    // use. Reading data from an invalid index yields a default StyleInformation, so info can be
    // read in either case.
    const QModelIndex chosen = takePick ? chosenMoreStyle() : QModelIndex();
    const auto info = chosen.data(Qt::UserRole + 1).value<CslStyles::StyleInformation>();
    const QString installedPick
            = takePick && !chosen.isValid() ? chosenInstalledStyle() : QString();
    if (chosen.isValid() && info.status == CslStyles::InstalledStatus) {
        // Picked from the search results, installed already: it takes now.
        emit styleChanged(styleConfig(info.metadata.id()), CslStyles::CommitSelection);
    } else if (!installedPick.isEmpty()) {
        emit styleChanged(styleConfig(installedPick), CslStyles::CommitSelection);
    } else {
        // Commits the present language and access option with the style in use, so that they take
        // effect without waiting for the download.
        emitStyleChanged(CslStyles::CommitSelection);
        // Picked from the search results but not installed: it is
        // installed and takes once it is there.
        if (chosen.isValid())
            emit downloadFileId(info.metadata.id(), CslStyles::DownloadAndSelect);
    }
    // Ends in accept for Done and Escape alike, so the dialog's result code does not tell them
    // apart. Calling reject() here would lead straight back into this method.
    QDialog::accept();
}

QString CitationStyleDialog::chosenInstalledStyle() const
{
    const QModelIndex current = m_ui->styleNameList->currentIndex();
    if (!current.isValid())
        return QString();
    const auto info = current.data(Qt::UserRole + 1).value<CslStyles::StyleInformation>();
    // A current row that is in use already is no new pick; the empty result makes finishDialog
    // commit the style as it stands.
    if (info.status == CslStyles::SelectedStatus)
        return QString();
    return current.data(Qt::UserRole).toString();
}

CslStyles::StyleConfig CitationStyleDialog::styleConfig(const QString &styleId) const
{
    CslStyles::StyleConfig config;
    config.styleId = styleId;
    // The "Default" entry carries an empty code, so an empty locale means that no particular
    // language was chosen.
    config.locale = m_ui->languageComboBox->currentData().toString();
    config.showAccess = showAccess() ? 1 : 0;
    return config;
}

QModelIndex CitationStyleDialog::chosenMoreStyle() const
{
    if (m_ui->tabWidget->currentIndex() != GetMoreStylesTab)
        return QModelIndex();
    const QModelIndex current = m_ui->more_styleNameList->currentIndex();
    const auto info = current.data(Qt::UserRole + 1).value<CslStyles::StyleInformation>();
    // Rows not fetched yet are placeholders without usable information, so they cannot be picked.
    if (!current.isValid() || !info.fetched || info.metadata.id().isEmpty())
        return QModelIndex();
    return current;
}

// Done takes the style the user picked on the shown list; Escape, closing
// and focus loss keep the style in use.
void CitationStyleDialog::acceptDialog()
{
    finishDialog(true);
}

void CitationStyleDialog::reject()
{
    // QDialog sends both Escape and the closing of a visible window here, so neither bypasses the
    // commit and the saving of abbreviations.
    finishDialog(false);
}

void CitationStyleDialog::focusChanged(QWidget *old, QWidget *now)
{
    // The new focus widget is null when focus leaves the application; a move between its own
    // widgets changes nothing.
    Q_UNUSED(old)
    if (!now && m_focusCheck)
        finishDialog(false);
}

void CitationStyleDialog::emitStyleChanged(CslStyles::ActionPostSelect action)
{
    emit styleChanged(styleConfig(selectedStyle()), action);
}

void CitationStyleDialog::styleChanged()
{
    // Without a current row there is nothing to preview. A change of language, in localeChanged,
    // is sent out regardless.
    if (m_ui->styleNameList->currentIndex().isValid())
        emitStyleChanged(CslStyles::PreviewSelection);
}

void CitationStyleDialog::localeChanged()
{
    emitStyleChanged(CslStyles::PreviewSelection);
}

void CitationStyleDialog::searchFieldTextChanged(const QString &searchStyle)
{
    m_proxy->setFilterKeyColumn(0);
    // A fixed string takes characters such as "(" or "." literally; an empty text lets all rows
    // through.
    m_proxy->setFilterRegExp(QRegExp(searchStyle, Qt::CaseInsensitive, QRegExp::FixedString));
    // A kept scroll would hide the first matches above the top.
    m_ui->styleNameList->scrollToTop();
}

void CitationStyleDialog::selectCurrentStyle()
{
    QListView *list = m_ui->styleNameList;
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    const QModelIndex current = selected.isEmpty() ? QModelIndex() : selected.first();
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        const auto info = index.data(Qt::UserRole + 1).value<CslStyles::StyleInformation>();
        if (info.status != CslStyles::SelectedStatus)
            continue;
        // Remembered so that selectCurrentStyleIfVisible can tell a change of style from a change
        // of language or access option. If no row is in use, both this id and the list's current
        // row stay as they were.
        m_shownStyleId = info.metadata.id();
        if (index != current) {
            list->setCurrentIndex(index);
            // Moving the current row has just opened its editor, but the style should only be
            // shown here.
            m_controller->closeEditWidget();
        }
        return;
    }
}

void CitationStyleDialog::selectCurrentStyleIfVisible()
{
    // Nothing is lost while hidden, since show() selects the style itself.
    if (!isVisible())
        return;
    // A new language or access option keeps the row the user moved to.
    if (!m_shownStyleId.isEmpty() && m_ui->styleNameList->currentIndex().isValid()
        && selectedStyle() == m_shownStyleId)
        return;
    selectCurrentStyle();
}

void CitationStyleDialog::changeToInstalledTab()
{
    m_ui->tabWidget->setCurrentIndex(InstalledTab);
    selectCurrentStyle();
    // selectCurrentStyle closes the editor only if it had to move; this also covers an editor
    // already open on the row in use.
    m_controller->closeEditWidget();
}

void CitationStyleDialog::selectNextStyle()
{
    const int rows = m_proxy->rowCount();
    if (rows == 0)
        return;
    const int current = m_ui->styleNameList->currentIndex().row();
    // Takes the row below, or the one above from the last row. With 5 rows, row 2 gives 3 and row
    // 4 gives 3. Without a current row, -1 gives 0, and a single row gives -1, which is bounded to
    // 0.
    const int target = qBound(0, current == rows - 1 ? current - 1 : current + 1, rows - 1);
    const QModelIndex index = m_proxy->index(target, 0);
    m_ui->styleNameList->setCurrentIndex(index);

    CslStyles::StyleConfig config;
    config.styleId = index.data(Qt::UserRole).toString();
    config.showAccess = 0;
    CslStyles::instance()->setSelectedStyle(config, CslStyles::CommitSelection);
}

int CitationStyleDialog::visibleRowCount() const
{
    // Counts whole rows of default height in the list of the current tab: a list 500 pixels high
    // gives 500 / 36 = 13.
    return currentList()->height() / CitationStyleDelegate::defaultHeight();
}

QListView *CitationStyleDialog::currentList() const
{
    return m_ui->tabWidget->currentIndex() == GetMoreStylesTab ? m_ui->more_styleNameList
                                                               : m_ui->styleNameList;
}

void CitationStyleDialog::beginStyleSearch(const QString &text, int start)
{
    // Counted before the signal, as a directly connected receiver may answer while it is being
    // emitted. Each request has to end in gotSearchRemoteCsls or searchCslsCanceled, or the
    // spinner keeps turning; searchCslsFailed only shows its message. Two screens of rows are
    // requested, 26 for 13 visible ones.
    ++m_pendingSearches;
    emit searchRemoteCsls(text, start, 2 * visibleRowCount());
}

void CitationStyleDialog::more_searchTextChanged(const QString &text)
{
    // A null last text means that nothing was searched yet. Qt treats null and empty strings as
    // equal, so without the isNull test the first search with an empty field would be skipped as a
    // repeat.
    if (!m_lastSearchText.isNull() && text == m_lastSearchText)
        return;
    m_ui->more_styleNameList->scrollToTop();
    m_noResultsLabel->hide();
    m_showFirstMatch = true;
    beginStyleSearch(text, 0);
    // Kept non-null so that a later empty search counts as a repeat.
    m_lastSearchText = text.isNull() ? QStringLiteral("") : text;
}

void CitationStyleDialog::fetchMoreStylesIfNeeded()
{
    QListView *list = m_ui->more_styleNameList;
    // Probes the middle of a default-height row at the top of the list, a quarter of the way
    // across: x 100, y 18 in a list 400 wide. An empty list has no row there and ends the method.
    const QPoint point(qRound((list->width() / 2) / 2.0),
                       qRound(CitationStyleDelegate::defaultHeight() / 2.0));
    const QModelIndex top = list->indexAt(point);
    if (!top.isValid())
        return;

    const int visible = visibleRowCount();
    const int firstRow = m_moreProxy->mapToSource(top).row();
    int placeholder = -1;
    // Looks for the first row not fetched yet, from the top visible row to one row past a full
    // screen. If there is none, no request is sent.
    for (int row = firstRow; row < m_moreStyles->rowCount() && row - firstRow <= visible; ++row) {
        const auto info = m_moreStyles->index(row, 0)
                                  .data(Qt::UserRole + 1)
                                  .value<CslStyles::StyleInformation>();
        if (!info.fetched) {
            placeholder = row;
            break;
        }
    }
    if (placeholder < 0)
        return;

    // Starts the page before the placeholder so that rows on both sides of it arrive. With 13
    // visible rows and a placeholder at 40, start is 28 and the 26 rows requested are 28 to 53. A
    // placeholder at 5 gives -7, raised to 0.
    const int start = qMax(0, placeholder + 1 - visible);
    Throbber *throbber = m_ui->more_throbberWidget->throbber();
    if (!throbber->isActive())
        throbber->start();
    beginStyleSearch(m_moreSearchField->text(), start);
}

void CitationStyleDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A taller list may uncover rows that are not loaded yet, without any scrolling.
    fetchMoreStylesIfNeeded();
}

void CitationStyleDialog::gotSearchRemoteCsls(const StyleRepositoryClient::SearchResults &results)
{
    // An answer that no request was counted for must not push the counter below zero.
    if (m_pendingSearches > 0)
        --m_pendingSearches;
    // The row number belonged to the old rows; kept, it would give the editor's height to whatever
    // style now stands there.
    m_moreDelegate->setEdittingRow(-1);
    m_moreStyles->setStylesInformation(results);
    // The rows are new: a scroll kept from the list before would hide the
    // first matches.
    if (m_showFirstMatch && results.offset == 0 && results.query == m_lastSearchText) {
        // Only the first page of the latest search scrolls up. Without clearing the flag, loading
        // that page again would throw the user back to the top.
        m_showFirstMatch = false;
        m_ui->more_styleNameList->scrollToTop();
    }
    // An empty answer would leave a blank list that looks like one still coming.
    if (results.offset == 0 && results.query == m_lastSearchText) {
        m_noResultsLabel->setText(results.query.isEmpty()
                                          ? tr("No styles found.")
                                          : tr("No styles found for \"%1\".").arg(results.query));
        m_noResultsLabel->setVisible(results.total == 0);
    }
    // Requests can overlap while the user types or scrolls, so the spinner stops with the last
    // open one, not the first answer.
    if (m_pendingSearches == 0)
        m_ui->more_throbberWidget->throbber()->stop();
}

void CitationStyleDialog::searchCslsCanceled()
{
    // The counter is lowered as for an answer, but the rows and the "no styles" text stay
    // untouched.
    if (m_pendingSearches > 0)
        --m_pendingSearches;
    if (m_pendingSearches == 0)
        m_ui->more_throbberWidget->throbber()->stop();
}

void CitationStyleDialog::searchCslsFailed(const QString &message)
{
    showNotification(message);
}

void CitationStyleDialog::checkUpdateFailed(const QString &message)
{
    showNotification(message);
}

void CitationStyleDialog::fetchCslFailed(const QString &message)
{
    showNotification(message);
    // A download started by Done outlives the dialog's closing, so the dialog is opened again to
    // make the message visible.
    show(GetMoreStylesTab);
}

void CitationStyleDialog::fetchFromUrl(CorvantaUrl url)
{
    // The field stays busy until fetchFromUrlSuccess or fetchFromUrlFailed sets its final state.
    // Addresses from either list's controller come through here too.
    m_ui->fetchStyleFromUrlWidget->setState(UrlInputField::Busy);
    m_urlFetcher->fetchAndAddCslFromUrl(url);
}

void CitationStyleDialog::fetchFromUrlSuccess()
{
    m_ui->fetchStyleFromUrlWidget->setState(UrlInputField::Succeeded);
    m_ui->tabWidget->setCurrentIndex(InstalledTab);
    selectCurrentStyle();
    // Closes an editor left open on the row in use, as in changeToInstalledTab.
    m_controller->closeEditWidget();
}

void CitationStyleDialog::fetchFromUrlFailed(StylesFetcher::DownloadFromUrlError error)
{
    m_ui->fetchStyleFromUrlWidget->setState(UrlInputField::Failed);
    showNotification(StylesFetcher::downloadFromUrlErrorUserString(error));
}

void CitationStyleDialog::showNotification(const QString &message)
{
    // One message on both list tabs; each bar's slide closes the other.
    m_ui->notificationBar->addNotification(Notification::create(message, false));
    // Each bar gets a Notification object of its own.
    m_ui->moreStyles_notificationBar->addNotification(Notification::create(message, false));
}

void CitationStyleDialog::moreStyles_closeNotificationBar()
{
    // Runs when the installed tab's bar has closed and rolls up the other one. That bar's closing
    // then calls closeNotificationBar, which finds this one already hidden and stops, so the two
    // do not call each other endlessly.
    if (!m_ui->notificationBar->contentsVisible()
        && m_ui->moreStyles_notificationBar->contentsVisible())
        m_ui->moreStyles_notificationBar->rollUp();
}

void CitationStyleDialog::closeNotificationBar()
{
    if (!m_ui->moreStyles_notificationBar->contentsVisible()
        && m_ui->notificationBar->contentsVisible())
        m_ui->notificationBar->rollUp();
}

bool CitationStyleDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (watched == m_searchField || watched == m_moreSearchField)) {
        // Each search field steers the list of its own tab while keeping the keyboard focus. Up
        // stops at row 0; Down picks row 0 if nothing is current and stops at the last row. With
        // no current row, row is -1, so Up does nothing.
        QListView *list = watched == m_searchField ? m_ui->styleNameList : m_ui->more_styleNameList;
        QAbstractItemModel *model = list->model();
        const int row = list->currentIndex().row();
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up && row > 0)
            list->setCurrentIndex(model->index(row - 1, 0));
        else if (key == Qt::Key_Down && !list->currentIndex().isValid() && model->rowCount() > 0)
            list->setCurrentIndex(model->index(0, 0));
        else if (key == Qt::Key_Down && list->currentIndex().isValid()
                 && row < model->rowCount() - 1)
            list->setCurrentIndex(model->index(row + 1, 0));
    }
    // The key is passed on rather than swallowed, so the field still handles it as well.
    return QDialog::eventFilter(watched, event);
}

#include "moc_CitationStyleDialog.cpp"
