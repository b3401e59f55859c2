#pragma once

#include <QDialog>
#include <QSize>

class WebView;

// A dialog around one web view, sized to the view.
class WebDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WebDialog(WebView *view, QWidget *parent = nullptr);

    WebView *webView() const { return m_webView; }
    // Gives the view this size for good; the dialog follows it.
    void setWebViewFixedSize(const QSize &size);

public slots:
    int exec() override;

private:
    WebView *m_webView;
};
