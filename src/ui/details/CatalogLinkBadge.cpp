/*
 * Paints a badge and ties it to the catalog entry of one document. Setting a document clears the
 * known entry and asks the service for a new one; the reply arrives by signal, is matched by UUID
 * and goes through setCanonicalDocument(), which also picks the tooltip. An entry with a non-empty
 * id makes the badge react to hover, open the page on a left click and enable its menu. Edits to
 * certain document fields repeat the lookup. Set the service before the document, because setting
 * the service starts no lookup.
 */
#include "ui/details/CatalogLinkBadge.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QUrlQuery>

#include "data/CanonicalDocumentCache.h"
#include "libCorvanta/EditAction.h"
#include "localData/EventLog.h"
#include "localData/EventUtils.h"
#include "shared/account/Account.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/system/DesktopServices.h"

// Outside any namespace: the resource's registration function is global.
static void initCatalogBadgeResources()
{
    Q_INIT_RESOURCE(catalogBadgeImages);
}

// Shared by all badges. They are pointers filled on first use because a QPixmap cannot be created
// before the application object exists.
static QPixmap *catalogBadgeIcon = nullptr;
static QPixmap *catalogBadgeIconMissing = nullptr;

CatalogLinkBadge::CatalogLinkBadge(QWidget *parent)
    : QWidget(parent)
    , m_stateMachine(1)
    , m_labelText(tr("View research catalog entry for this paper"))
{
    // State 1 is idle and state 2 is hovered. Entering or leaving state 2 calls update(), since
    // paintEvent() chooses the background by it.
    m_stateMachine.addEventTransition(QEvent::HoverEnter, 1, 2);
    m_stateMachine.addEventTransition(QEvent::HoverLeave, 2, 1);
    m_stateMachine.addTrigger(2, SimpleStateMachine::EnterTrigger | SimpleStateMachine::ExitTrigger,
                              this, "update");
    setObjectName(QStringLiteral("catalogLinkBadge"));
    // Without this attribute Qt sends the widget no hover events, and the state machine would stay
    // in state 1.
    setAttribute(Qt::WA_Hover);
    setUserDocument(Document::Pointer());
}

CatalogLinkBadge::~CatalogLinkBadge()
{
    unobserveAll();
}

// One check covers both pixmaps, as they are loaded together. The resource is registered first so
// that the ":/images" paths can be found.
void CatalogLinkBadge::loadIcons()
{
    if (catalogBadgeIcon)
        return;
    initCatalogBadgeResources();
    // Kept until the program exits.
    catalogBadgeIcon = new QPixmap(QStringLiteral(":/images/catalog-badge.png"));
    catalogBadgeIconMissing = new QPixmap(QStringLiteral(":/images/catalog-badge-missing.png"));
}

QPixmap CatalogLinkBadge::catalogIcon()
{
    loadIcons();
    return *catalogBadgeIcon;
}

QPixmap CatalogLinkBadge::catalogIconMissing()
{
    loadIcons();
    return *catalogBadgeIconMissing;
}

// Empty when no document is set.
QString CatalogLinkBadge::userDocumentUuid() const
{
    return m_userDocument ? m_userDocument->fieldValue<QString>(DocumentEnums::UuidField)
                          : QString();
}

void CatalogLinkBadge::setUserDocument(Document::Pointer document)
{
    const Document::Pointer previous = m_userDocument;
    m_userDocument = document;
    // Setting the same document again does not drop its observation; it clears the entry and
    // repeats the lookup.
    if (previous && previous != document)
        unobserveDocument(previous.data());
    if (!document)
        return;
    observeDocument(document.data());
    // Done before the search for two reasons: the previous document's link must not stay clickable
    // during the wait, and a reply delivered within the search call must not be wiped afterwards.
    setCanonicalDocument(CanonicalDocument());
    if (m_service)
        m_service->canonicalDocumentSearch(document);
}

// Stores the entry, which may be empty, and picks the tooltip from it. The hidden flag is tested
// first, so its text wins even when the entry has an id.
void CatalogLinkBadge::setCanonicalDocument(const CanonicalDocument &document)
{
    m_canonicalDocument = document;
    if (m_userDocument && isCatalogLookupDisabled(m_userDocument))
        setToolTip(tr("This document has been hidden from the Corvanta Web catalog."));
    else if (!document.id().isEmpty())
        setToolTip(tr("Click to view the article page for this document on Corvanta Web"));
    else
        setToolTip(tr("No matching article page was found for this document on Corvanta Web"));
    update();
}

// Moves both reply connections from the old service to the new one. A document that is already set
// is looked up at its next relevant edit or at a left click while no entry is known. Null detaches
// the badge.
void CatalogLinkBadge::setCanonicalDocumentService(CanonicalDocumentService *service)
{
    if (m_service) {
        disconnect(m_service, &CanonicalDocumentService::canonicalDocumentSearchResult, this,
                   &CatalogLinkBadge::canonicalDocumentSearchResult);
        disconnect(m_service, &CanonicalDocumentService::canonicalDocumentSearchFailed, this,
                   &CatalogLinkBadge::canonicalDocumentSearchFailed);
    }
    m_service = service;
    if (m_service) {
        connect(m_service, &CanonicalDocumentService::canonicalDocumentSearchResult, this,
                &CatalogLinkBadge::canonicalDocumentSearchResult);
        connect(m_service, &CanonicalDocumentService::canonicalDocumentSearchFailed, this,
                &CatalogLinkBadge::canonicalDocumentSearchFailed);
    }
}

void CatalogLinkBadge::setLabelText(const QString &text)
{
    m_labelText = text;
    update();
}

bool CatalogLinkBadge::isCatalogLookupDisabled(const Document::Pointer &document) const
{
    return document && document->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField);
}

// An address on the development server is moved to the live web host with its path and query kept;
// other addresses pass unchanged.
QUrl CatalogLinkBadge::catalogUrl() const
{
    QUrl url = m_canonicalDocument.catalogUrl();
    if (url.host(QUrl::FullyDecoded) == Account::devServer())
        url.setHost(DefaultEndpoints::endpoint(DefaultEndpoints::Live, DefaultEndpoints::Web),
                    QUrl::DecodedMode);
    return url;
}

void CatalogLinkBadge::canonicalDocumentSearchResult(QString uuid, CanonicalDocument result,
                                                     CanonicalDocumentService::Source)
{
    if (!m_userDocument) {
        setCanonicalDocument(CanonicalDocument());
        return;
    }
    // A reply can arrive after the badge has moved on to another document; its UUID no longer
    // matches and it is dropped.
    if (uuid == userDocumentUuid())
        setCanonicalDocument(result);
}

// A failure for the shown document clears the entry, which turns the badge grey and makes the next
// left click a retry. Failures for other documents are ignored.
void CatalogLinkBadge::canonicalDocumentSearchFailed(QString uuid, CanonicalDocumentService::Error,
                                                     CanonicalDocumentService::Source)
{
    if (m_userDocument && uuid != userDocumentUuid())
        return;
    setCanonicalDocument(CanonicalDocument());
}

void CatalogLinkBadge::onDocumentModified(const Document::Pointer &document,
                                          DocumentEnums::Field field, const QVariant &)
{
    if (document != m_userDocument)
        return;
    // Only these fields lead to a new lookup, so other edits cost no search.
    switch (field) {
    case DocumentEnums::AuthorsField:
    case DocumentEnums::TitleField:
    case DocumentEnums::HideFromCorvantaWebIndexField:
    case DocumentEnums::YearField:
        break;
    default:
        return;
    }
    if (!m_service || !m_service->canonicalDocumentCache())
        return;
    // The earlier failure is forgotten first, so that it cannot answer the search that follows.
    m_service->canonicalDocumentCache()->clearCachedFailedLookup(document);
    m_service->canonicalDocumentSearch(document);
}

void CatalogLinkBadge::onDocumentRemoved(const Document::Pointer &document)
{
    if (document == m_userDocument)
        setUserDocument(Document::Pointer());
}

void CatalogLinkBadge::openArticleInBrowser()
{
    QUrl url = catalogUrl();
    // The address comes from the server: only web pages go to the browser.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    // Starting from the address's own query keeps its items: "?a=1" becomes "?a=1&utm_source=..."
    // and so on.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("utm_source"), QStringLiteral("dorazer"));
    query.addQueryItem(QStringLiteral("utm_medium"), QCoreApplication::applicationVersion());
    query.addQueryItem(QStringLiteral("utm_campaign"), QStringLiteral("open_catalog"));
    if (m_userDocument)
        query.addQueryItem(QStringLiteral("userDocumentId"), userDocumentUuid());
    url.setQuery(query);

    // Recorded before the browser is tried, so an attempt that fails is logged too. The log is
    // optional.
    if (m_userDocument && m_eventLog)
        EventUtils::recordViewCatalog(m_eventLog, m_userDocument.data());

    if (!DesktopServices::openUrl(url)) {
        QMessageBox box(QMessageBox::Information, tr("Unable to view article"),
                        tr("There was a problem opening %1 in your browser")
                                .arg(m_canonicalDocument.catalogUrl().toString()),
                        QMessageBox::Ok, this);
        // The address is the server's text, shown as it is.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

// Copies the address without the items that openArticleInBrowser() adds to the query.
void CatalogLinkBadge::copyCatalogLink()
{
    EditAction::copyLink(catalogUrl());
}

// The state machine sees each event before the normal handling, which is how hover enter and leave
// reach it.
bool CatalogLinkBadge::event(QEvent *event)
{
    m_stateMachine.processEvent(event);
    return QWidget::event(event);
}

void CatalogLinkBadge::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Built on the first right click and then reused; as a child of the badge it is deleted
        // with it.
        if (!m_actionMenu) {
            m_actionMenu = new QMenu(this);
            m_actionMenu->addAction(tr("View article on Corvanta Web"), this,
                                    &CatalogLinkBadge::openArticleInBrowser);
            m_actionMenu->addAction(tr("Copy Link"), this, &CatalogLinkBadge::copyCatalogLink);
        }
        // Worked out at each opening, because the entry may have changed since the menu was last
        // shown.
        const bool known = !m_canonicalDocument.id().isEmpty();
        for (QAction *action : m_actionMenu->actions())
            action->setEnabled(known);
        m_actionMenu->popup(event->globalPos());
    } else if (event->button() == Qt::LeftButton) {
        if (!m_canonicalDocument.id().isEmpty())
            openArticleInBrowser();
        else if (m_userDocument && m_service)
            m_service->canonicalDocumentSearch(m_userDocument); // a retry
    }
}

// Centres icon, a 3 pixel gap and text as one group, and returns the preferred size. With a 16x16
// icon, 200x14 text and a size of 260x24, the group is 219 wide, so the icon goes to (20, 4) and
// the text to (39, 5). The returned size is 225x20, which leaves 3 pixels at each side and 2 above
// and below the icon. A negative width or height skips the centring.
QSize CatalogLinkBadge::doLayout(const QSize &size, QRect *textRect, QRect *iconRect) const
{
    const QRect text = fontMetrics().boundingRect(m_labelText);
    const int tw = text.width();
    const int th = text.height();
    const QPixmap icon = catalogIcon();
    const int iw = icon.width();
    const int ih = icon.height();
    int iconX = 0;
    int iconY = 0;
    int textX = iw + 3;
    int textY = 0;
    if (size.width() >= 0 && size.height() >= 0) {
        iconX = (size.width() - (tw + iw + 3)) / 2;
        iconY = (size.height() - ih) / 2;
        textX = iconX + iw + 3;
        textY = (size.height() - th) / 2;
    }
    if (iconRect)
        *iconRect = QRect(iconX, iconY, iw, ih);
    if (textRect)
        *textRect = QRect(textX, textY, tw, th);
    return QSize(tw + iw + 9, qMax(ih, th) + 4);
}

QSize CatalogLinkBadge::sizeHint() const
{
    // The negative size means that no real size is known yet; only the returned size is used.
    return doLayout(QSize(-1, -1), nullptr, nullptr);
}

QSize CatalogLinkBadge::minimumSizeHint() const
{
    return sizeHint();
}

// Stores the rectangles that paintEvent() draws into, so painting does no layout.
void CatalogLinkBadge::resizeEvent(QResizeEvent *event)
{
    doLayout(size(), &m_textRect, &m_iconRect);
    QWidget::resizeEvent(event);
}

void CatalogLinkBadge::paintEvent(QPaintEvent *)
{
    const QColor normalBackground(238, 238, 238);
    const QColor hoverBackground(229, 229, 229);
    const bool known = !m_canonicalDocument.id().isEmpty();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hover colour appears only with a known entry; without one the badge looks inactive under
    // the pointer.
    painter.setBrush(known && m_stateMachine.isStateActive(2) ? hoverBackground : normalBackground);
    painter.setPen(QColor(204, 204, 204));
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), 4, 4);
    QPen textPen(palette().brush(known ? QPalette::Current : QPalette::Disabled, QPalette::Text),
                 0);
    painter.setPen(textPen);
    painter.drawPixmap(m_iconRect, known ? catalogIcon() : catalogIconMissing());
    // The tight bounding width can be a pixel short of the last glyph.
    painter.drawText(m_textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, m_labelText);
}

#include "moc_CatalogLinkBadge.cpp"
