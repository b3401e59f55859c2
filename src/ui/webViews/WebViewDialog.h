#pragma once

#include "ui/webViews/WebView.h"

#include <QSize>

// A web view for a dialog: it publishes the given object to its pages, which
// may ask through it to close the view or to resize it.
class WebViewDialog : public WebView
{
    Q_OBJECT

public:
    // With a root object of its own.
    explicit WebViewDialog(QWidget *parent = nullptr);
    explicit WebViewDialog(JSGeneral *js, QWidget *parent = nullptr);

signals:
    void closeSignal();
    void resizeRequested(const QSize &size);

private:
    void connectScriptObject(JSGeneral *js);
};
