/*
 * Shows a PDF's outline in a tree, fed by a provider that can offer it from more than one source.
 * Setting a file or showing the widget starts a fetch; the provider's status signal then rebuilds
 * the source chooser, which picks the best-scored source and passes its root node to the tree
 * model. After that the file's availability goes to the status cache and, once fetching is over
 * and the widget is visible, a view event goes to the log. Selecting or double-clicking a row
 * emits the bookmark's target. The stored file hash ties cache entries, error reports and events
 * to the current file.
 */
#include "ui/details/BookmarksWidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QMetaEnum>
#include <QTreeView>
#include <QVBoxLayout>

#include "data/DocumentBookmarksModel.h"
#include "localData/EventLog.h"
#include "ui/AppStyle.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/widgets/CompactLabel.h"

// The child widgets and the model belong to this widget through Qt's parent mechanism; the
// provider does not and is deleted by hand. The log starts as the no-op log, so recording needs no
// null check.
BookmarksWidget::BookmarksWidget(BookmarksProvider *provider,
                                 const QSharedPointer<EnrichmentStatusCache> &statusCache,
                                 QWidget *parent)
    : QWidget(parent)
    , m_model(new DocumentBookmarksModel(this))
    , m_treeView(new QTreeView(this))
    , m_notificationBar(new NotificationBar(this))
    , m_statusCache(statusCache)
    , m_eventLog(EventLog::noOpLog())
    , m_sourceCombo(new QComboBox(this))
    , m_reportProblemLabel(new CompactLabel(this))
{
    setFont(AppStyle::font(AppStyle::PaneFont));
    const QColor borderColour(191, 191, 191);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *sourceContainer = new QWidget(this);
    sourceContainer->setObjectName(QStringLiteral("bookmarksSourceContainer"));
    sourceContainer->setStyleSheet(
            QStringLiteral("#bookmarksSourceContainer {%1}")
                    .arg(AppStyle::borderStyleSheet(AppStyle::BottomBorder, borderColour)));
    auto *sourceLayout = new QGridLayout(sourceContainer);
    sourceLayout->addWidget(m_sourceCombo, 0, 0);
    layout->addWidget(sourceContainer);

    m_treeView->setHeaderHidden(true);
    m_treeView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_treeView->setFrameShape(QFrame::NoFrame);
    m_treeView->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_treeView->setModel(m_model);
    layout->addWidget(m_treeView);

    m_reportProblemLabel->setObjectName(QStringLiteral("bookmarksReportProblemLabel"));
    m_reportProblemLabel->setText(
            QStringLiteral("<a href=\"#report-problem\">Report Problem</a>"));
    m_reportProblemLabel->setStyleSheet(
            QStringLiteral("CompactLabel {%1}")
                    .arg(AppStyle::borderStyleSheet(AppStyle::TopBorder, borderColour)));
    m_reportProblemLabel->setContentsMargins(5, 5, 5, 5);
    m_reportProblemLabel->setTextStyleSheet(
            QStringLiteral("* { font-size:%1pt; } a { text-decoration:none; color: %2; }")
                    .arg(AppStyle::font(AppStyle::PaneFont).pointSize())
                    .arg(QColor(15, 98, 153).name()));
    // Stays hidden until sourceChanged() finds an extracted outline with no recorded error.
    m_reportProblemLabel->hide();
    connect(m_reportProblemLabel, &CompactLabel::linkActivated, this,
            &BookmarksWidget::reportProblem);
    layout->addWidget(m_reportProblemLabel);

    m_notificationBar->setObjectName(QStringLiteral("bookmarksNotificationBar"));
    m_notificationBar->setDrawBorders(AppStyle::TopBorder);
    layout->addWidget(m_notificationBar);

    // Has to follow setModel() above, which gives the view a new selection model; a connection to
    // the earlier one would get no signals from these rows.
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { currentBookmarkChanged(current); });
    connect(m_treeView, &QAbstractItemView::doubleClicked, this,
            qOverload<const QModelIndex &>(&BookmarksWidget::bookmarkDoubleClicked));
    if (m_statusCache) {
        connect(m_statusCache.data(), &EnrichmentStatusCache::statusUpdate, this,
                &BookmarksWidget::availabilityChanged);
    }

    // Comes last because it fills the combo box and the tree. A null provider equals the initial
    // m_provider and takes the early branch there, which still builds the list.
    setBookmarkProvider(provider);
}

BookmarksWidget::~BookmarksWidget()
{
    delete m_provider;
}

// Takes ownership of the new provider and deletes the old one. Null is accepted and leaves a
// single entry saying that there is no table of contents. No fetch is requested here.
void BookmarksWidget::setBookmarkProvider(BookmarksProvider *provider)
{
    // The present provider must not reach the delete below, which would destroy the very object
    // passed in.
    if (m_provider == provider) {
        updateSourceList();
        return;
    }
    if (m_provider) {
        disconnect(m_provider, &BookmarksProvider::fetchStatusChanged, this,
                   &BookmarksWidget::updateSourceList);
    }
    if (provider) {
        connect(provider, &BookmarksProvider::fetchStatusChanged, this,
                &BookmarksWidget::updateSourceList);
    }
    delete m_provider;
    m_provider = provider;
    updateSourceList();
}

// Fetches directly only while visible. A hidden widget gets its outline through showEvent(), or
// through availabilityChanged() if the cache answers Unknown. Without a provider the call has no
// effect, and the path and hash are not remembered.
void BookmarksWidget::setFile(const QString &filePath, const QString &fileHash)
{
    // Both values must match to skip the work: the same path with a new hash means changed content
    // and is loaded again.
    if (!m_provider || (filePath == m_filePath && fileHash == m_fileHash))
        return;
    m_model->setBookmarks({});
    // Stored before the calls below, because availabilityChanged() compares a reply with
    // m_fileHash and a reply may arrive while queryStatus() is still running.
    m_filePath = filePath;
    m_fileHash = fileHash;
    m_notificationBar->dismissNotification();
    if (isVisible())
        m_provider->fetch(m_filePath, m_fileHash);
    if (m_statusCache)
        m_statusCache->queryStatus(m_fileHash);
}

// Fetches even when the file has not changed, unlike setFile().
void BookmarksWidget::refresh()
{
    if (m_provider)
        m_provider->fetch(m_filePath, m_fileHash);
}

// Null selects the no-op log, so m_eventLog can be used without a check.
void BookmarksWidget::setEventLog(EventLog *eventLog)
{
    m_eventLog = eventLog ? eventLog : EventLog::noOpLog();
}

// Reads the source from the chosen item's data. With no current item the variant is invalid,
// cannot be converted and gives NoSource.
BookmarksProvider::SourceType BookmarksWidget::currentSource() const
{
    const QVariant data = m_sourceCombo->currentData(Qt::UserRole);
    if (!data.canConvert<BookmarksProvider::SourceType>())
        return BookmarksProvider::NoSource;
    return data.value<BookmarksProvider::SourceType>();
}

void BookmarksWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

// Rebuilds the chooser and applies the best source. A score is appended for each item added, in
// the same order, so one index serves both lists; code for a further source has to add to both.
void BookmarksWidget::updateSourceList()
{
    // Clearing, filling and selecting can each emit currentIndexChanged. With the slot
    // disconnected, sourceChanged() runs once, at the end, on the finished list.
    disconnect(m_sourceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
               &BookmarksWidget::sourceChanged);
    m_sourceCombo->clear();

    QList<double> scores;
    const QList<BookmarksProvider::SourceType> sources =
            m_provider ? m_provider->availableSources() : QList<BookmarksProvider::SourceType>();
    if (!sources.isEmpty()) {
        if (sources.contains(BookmarksProvider::Embedded)) {
            m_sourceCombo->addItem(tr("Embedded"),
                                   QVariant::fromValue(BookmarksProvider::Embedded));
            scores.append(m_provider->score(BookmarksProvider::Embedded));
        }
        if (sources.contains(BookmarksProvider::EnrichmentService)) {
            m_sourceCombo->addItem(tr("Automatically Extracted (Experimental)"),
                                   QVariant::fromValue(BookmarksProvider::EnrichmentService));
            scores.append(m_provider->score(BookmarksProvider::EnrichmentService));
        }
    } else {
        // An unfinished fetch and a missing outline differ only in their text; both items carry
        // NoSource.
        const bool fetching =
                m_provider && m_provider->fetchStatus() == BookmarksProvider::Fetching;
        m_sourceCombo->addItem(fetching ? tr("Fetching...") : tr("No Table of Contents Available"),
                               QVariant::fromValue(BookmarksProvider::NoSource));
        scores.append(m_provider ? m_provider->score(BookmarksProvider::NoSource) : 0);
    }

    // The comparison is strict, so a tie keeps the earlier item: with both sources present, scores
    // 3 and 3 give index 0, the embedded outline, while 2 and 5 give index 1, the extracted one.
    int best = 0;
    for (int i = 1; i < scores.size(); ++i) {
        if (scores.at(i) > scores.at(best))
            best = i;
    }
    m_sourceCombo->setCurrentIndex(best);
    m_sourceCombo->setEnabled(m_sourceCombo->count() >= 2);

    connect(m_sourceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &BookmarksWidget::sourceChanged);
    // Called directly, as the signal was disconnected while the index was set.
    sourceChanged();
}

void BookmarksWidget::sourceChanged()
{
    const BookmarksProvider::SourceType source = currentSource();
    m_model->setBookmarks(m_provider ? m_provider->root(source) : DocumentBookmarkNode::Pointer());
    // The link is offered for extracted outlines only. An error recorded by reportProblem() for
    // this source and file keeps it hidden on later updates.
    m_reportProblemLabel->setVisible(source == BookmarksProvider::EnrichmentService && m_provider
                                     && !m_provider->hasRecordedError(source, m_fileHash));
    // Needed after each change of the model's content, since new rows start collapsed. Depth 1
    // opens the top entries and their children, so three levels are visible.
    m_treeView->expandToDepth(1);
    updateStatus();
}

void BookmarksWidget::updateStatus()
{
    if (m_fileHash.isEmpty() || !m_provider)
        return;
    const bool fetching = m_provider->fetchStatus() == BookmarksProvider::Fetching;
    const bool empty = m_provider->availableSources().isEmpty();
    // No source during a fetch is not an answer yet; recording NotAvailable now could be wrong a
    // moment later.
    if (fetching && empty)
        return;
    // A source that turns up before the fetch ends already counts as Available.
    if (m_statusCache) {
        m_statusCache->recordStatus(m_fileHash, EnrichmentStatusCache::TableOfContents,
                                    empty ? EnrichmentStatusCache::NotAvailable
                                          : EnrichmentStatusCache::Available);
    }
    // This runs on every fetch status change, so the view event waits for the end of the fetch
    // instead of being logged for partial results.
    if (fetching)
        return;
    if (isVisible())
        recordViewContents();
}

void BookmarksWidget::availabilityChanged(const QString &fileHash,
                                          const EnrichmentStatusCache::Entry &entry)
{
    // The cache reports on other files too.
    if (fileHash != m_fileHash)
        return;
    const EnrichmentStatusCache::Status status =
            entry.status(EnrichmentStatusCache::TableOfContents);
    // The provider is asked to settle an Unknown status; its result reaches the cache through
    // updateStatus(). Until then listeners are told false.
    if (status == EnrichmentStatusCache::Unknown && m_provider)
        m_provider->fetch(m_filePath, m_fileHash);
    emit bookmarksAvailableChanged(status == EnrichmentStatusCache::Available);
}

void BookmarksWidget::currentBookmarkChanged(const QModelIndex &index)
{
    const DocumentBookmarkNode::Pointer node = m_model->node(index);
    if (!node)
        return;
    // This reads the tree's current index, which Qt has already updated when currentChanged is
    // emitted, so it logs the same row as the signal below.
    recordItemSelection(Event::TableOfContentsItemSelected);
    emit bookmarkSelected(node->target());
}

void BookmarksWidget::bookmarkDoubleClicked(const QModelIndex &index)
{
    const DocumentBookmarkNode::Pointer node = m_model->node(index);
    if (node)
        emit bookmarkDoubleClicked(node->target());
}

// Runs from the link, which sourceChanged() shows only when there is a provider, so m_provider is
// used unchecked.
void BookmarksWidget::reportProblem()
{
    m_provider->recordError(currentSource(), m_fileHash);
    m_reportProblemLabel->hide();
    m_eventLog->recordEvent(createEvent(Event::TableOfContentsErrorReport));
    m_notificationBar->addNotification(Notification::create(
            tr("Thank you for reporting a problem with this table of contents"), false));
}

// Fills in what the events here share: the file hash and the source's enum key as text, such as
// "Embedded". Renaming an enumerator therefore changes the logged value.
Event BookmarksWidget::createEvent(Event::Type type) const
{
    Event event(type);
    event.set(Event::FileHash, m_fileHash);
    event.set(Event::DataSource,
              QString::fromLatin1(QMetaEnum::fromType<BookmarksProvider::SourceType>().valueToKey(
                      currentSource())));
    return event;
}

void BookmarksWidget::recordItemSelection(Event::Type type)
{
    Event event = createEvent(type);
    const DocumentBookmarkNode::Pointer node = m_model->node(m_treeView->currentIndex());
    if (node) {
        // A link to the web is logged with its address, other targets with their page number; a
        // target of type None adds neither, but the title is still set.
        const PdfLinkTarget target = node->target();
        if (target.type() == PdfLinkTarget::Url)
            event.set(Event::Url, target.url().toString());
        else if (target.type() != PdfLinkTarget::None)
            event.set(Event::Page, target.pageNumber());
        event.set(Event::Name, node->title());
    }
    m_eventLog->recordEvent(event);
}

// Counts what the model holds, so the model must be filled first; sourceChanged() does that before
// it calls updateStatus(). Without an outline the count is 0.
void BookmarksWidget::recordViewContents()
{
    Event event = createEvent(Event::TableOfContentsViewed);
    const DocumentBookmarkNode::Pointer tree = m_model->bookmarks();
    event.set(Event::Count, tree ? tree->countNodes(5) : 0);
    m_eventLog->recordEvent(event);
}

#include "moc_BookmarksWidget.cpp"
