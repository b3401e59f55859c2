#pragma once

#include <QDialog>
#include <QDialogButtonBox>

class QBoxLayout;
class QSize;
class QUrl;
class WebView;

// A dialog around a web view, with a button box below it that accepts or
// rejects the dialog.
class WebDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WebDialog(QWidget *parent = nullptr);

    QPushButton *button(QDialogButtonBox::StandardButton which) const;
    QBoxLayout *dialogLayout() const { return m_layout; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }
    void load(const QUrl &url);
    void setButtons(QDialogButtonBox::StandardButtons buttons);
    // Also fixes the dialog's size to its contents.
    void setWebViewFixedSize(const QSize &size);
    WebView *webView() const { return m_webView; }

private:
    QBoxLayout *m_layout;
    WebView *m_webView;
    QDialogButtonBox *m_buttonBox;
};
