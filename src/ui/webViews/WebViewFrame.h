#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

class QWebEngineView;

// The frame around a web view: the view fills its viewport.
class WebViewFrame : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit WebViewFrame(QWidget *parent = nullptr);

    void setWebView(QWebEngineView *view);
    QWebEngineView *webView() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWebEngineView> m_view;
};
