/*
 * Combines a painted widget with a document observer: the widget side handles hover, clicks and
 * layout, and the observer side reacts when the document is edited or removed. Lookups go through
 * a service that the badge does not own, and their replies come back to the private slots.
 */
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "data/CanonicalDocument.h"
#include "data/CanonicalDocumentService.h"
#include "data/DocumentObserver.h"
#include "localData/EventLog.h"
#include "ui/widgets/SimpleStateMachine.h"

class QMenu;

// The badge at the top of the document editor that links the shown document
// to its page in the web catalog: it asks the catalog lookup for the entry,
// shows whether one is known and opens or copies the page's link.
class CatalogLinkBadge : public QWidget, public DocumentObserver
{
    Q_OBJECT

public:
    explicit CatalogLinkBadge(QWidget *parent = nullptr);
    ~CatalogLinkBadge() override;

    // Starts a lookup if a service is set. Null is allowed.
    void setUserDocument(Document::Pointer document);
    Document::Pointer userDocument() const { return m_userDocument; }
    void setCanonicalDocument(const CanonicalDocument &document);
    CanonicalDocument canonicalDocument() const { return m_canonicalDocument; }
    void setCanonicalDocumentService(CanonicalDocumentService *service);
    CanonicalDocumentService *canonicalDocumentService() const { return m_service; }
    void setEventLog(EventLog *eventLog) { m_eventLog = eventLog; }
    void setLabelText(const QString &text);

    bool isCatalogLookupDisabled(const Document::Pointer &document) const;
    // Loads the shared pixmaps on the first call, so the application object must already exist.
    static QPixmap catalogIcon();
    static QPixmap catalogIconMissing();
    QUrl catalogUrl() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;
    void onDocumentRemoved(const Document::Pointer &document) override;

private slots:
    void openArticleInBrowser();
    void copyCatalogLink();
    void canonicalDocumentSearchResult(QString uuid, CanonicalDocument result,
                                       CanonicalDocumentService::Source source);
    void canonicalDocumentSearchFailed(QString uuid, CanonicalDocumentService::Error reason,
                                       CanonicalDocumentService::Source source);

private:
    // Either output pointer may be null. A negative size asks for the preferred size alone.
    QSize doLayout(const QSize &size, QRect *textRect, QRect *iconRect) const;
    static void loadIcons();
    QString userDocumentUuid() const;

    // State 1 is idle, state 2 hovered.
    SimpleStateMachine m_stateMachine;
    // An empty id means that no entry is known; painting, clicks and the menu all test for that.
    CanonicalDocument m_canonicalDocument;
    Document::Pointer m_userDocument;
    // Null until the first right click.
    QMenu *m_actionMenu = nullptr;
    QString m_labelText;
    // Both rectangles are set in resizeEvent() and read in paintEvent().
    QRect m_textRect;
    QRect m_iconRect;
    // Not owned. The pointer turns null when the service is destroyed, so it is tested before each
    // use; the same goes for the log.
    QPointer<CanonicalDocumentService> m_service;
    QPointer<EventLog> m_eventLog;
};
