#pragma once

#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWebEnginePage>

class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QWebEngineView;
class QWheelEvent;

// A page that makes its view as large as the page's contents, for views that
// show a short piece of HTML among other widgets. Abstract: a subclass says
// what the page shows.
class ResizeToElementWebView : public QWebEnginePage
{
    Q_OBJECT

public:
    // The view shows this page; its height follows the contents.
    explicit ResizeToElementWebView(QWebEngineView *view);
    ~ResizeToElementWebView() override;

    QWebEngineView *view() const { return m_view; }

    // The contents' size, each dimension rounded to a whole pixel; invalid
    // until the page has reported one.
    virtual QSize sizeHint() const;
    // Takes the contents' size as it is now, without the signal.
    void resizeToElement();

    void setElementSelector(const QString &selector) { m_elementSelector = selector; }
    QString elementSelector() const { return m_elementSelector; }
    void setVerticalMargin(int margin) { m_verticalMargin = margin; }
    int verticalMargin() const { return m_verticalMargin; }

    void copy();
    // The page's standard context menu with only Reload left visible; the
    // caller owns it. Null outside a context-menu request.
    QMenu *createContextMenu();

    // The view's events that the page leaves to the widgets around it.
    virtual void wheelEvent(QWheelEvent *event);
    virtual void dragEnterEvent(QDragEnterEvent *event);
    virtual void dropEvent(QDropEvent *event);

signals:
    void sizeChanged();

protected:
    virtual void contentsSizeChanged(const QSizeF &size);
    // What the subclass shows: called once the view is set up.
    virtual void loadContents() = 0;

private:
    QPointer<QWebEngineView> m_view;
    QString m_elementSelector;
    int m_verticalMargin = 0;
    QSizeF m_contentsSize = QSizeF(-1, -1);
};
