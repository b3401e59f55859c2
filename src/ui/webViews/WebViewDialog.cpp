#include "ui/webViews/WebViewDialog.h"

#include "ui/webViews/JSGeneral.h"

WebViewDialog::WebViewDialog(QWidget *parent)
    : WebView(new JSGeneral, parent)
{
    connectScriptObject(corvantaScriptObject());
}

WebViewDialog::WebViewDialog(JSGeneral *js, QWidget *parent)
    : WebView(js, parent)
{
    connectScriptObject(js);
}

void WebViewDialog::connectScriptObject(JSGeneral *js)
{
    // The page of a dialog decides its dialog's size.
    js->setCanResize(true);
    connect(js, &JSGeneral::closeSignal, this, &WebViewDialog::closeSignal);
    connect(js, &JSGeneral::resizeRequested, this, &WebViewDialog::resizeRequested);
}

#include "moc_WebViewDialog.cpp"
