#pragma once

#include <QObject>
#include <QPointer>

class WebView;

// Fits a web view's preferred size to the body of each page it loads, for
// windows that are as large as their page.
class AdjustWebViewToContents : public QObject
{
    Q_OBJECT

public:
    explicit AdjustWebViewToContents(WebView *view, QObject *parent = nullptr);

    void attach(WebView *view);
    void detach();
    bool attached() const { return !m_view.isNull(); }

public slots:
    void resizeToContents();

signals:
    void sizeAdjusted();

private slots:
    void prepareResizeToContents(bool ok);

private:
    void measured();

    QPointer<WebView> m_view;
    int m_height = -1;
    int m_width = -1;
};
