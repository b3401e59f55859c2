#include "WebViewDialog.h"

#include "ui/JSGeneral.h"

WebViewDialog::WebViewDialog(JSGeneral *js, QWidget *parent)
    : WebView(js, parent)
{
    connect(js, &JSGeneral::closeSignal, this, &WebViewDialog::closeSignal);
    connect(js, &JSGeneral::resizeRequested, this, &WebViewDialog::resizeRequested);
}

#include "moc_WebViewDialog.cpp"
