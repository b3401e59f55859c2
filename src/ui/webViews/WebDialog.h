#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>

class AdjustWebViewToContents;
class JSGeneral;
class QFrame;
class QHBoxLayout;
class QEventLoop;
class QSize;
class QUrl;
class QVBoxLayout;
class WebView;

// A dialog made of a web view over a row of standard buttons. Unless given a
// fixed size it fits itself to its page's body, and exec() waits until that
// size is known.
class WebDialog : public QDialog
{
    Q_OBJECT

public:
    // Makes a dialog web view of its own.
    explicit WebDialog(QWidget *parent = nullptr);
    // Shows the given view (a subclass's).
    WebDialog(WebView *view, QWidget *parent);

    void load(const QUrl &url);
    // Local pages only: loads the page and fits the dialog to it.
    void loadAndResizeToContents(const QUrl &url);
    // The button row shows when there is at least one button.
    void setButtons(QDialogButtonBox::StandardButtons buttons);
    void setButtonsVisible(bool visible);
    // Stops fitting the dialog to the page and gives the view this size.
    void setWebViewFixedSize(const QSize &size);
    void setCallerJS(JSGeneral *caller);

    WebView *webView() const { return m_webView; }
    QVBoxLayout *dialogLayout() const { return m_layout; }
    QHBoxLayout *buttonLayout() const { return m_buttonRow; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }
    QPushButton *button(QDialogButtonBox::StandardButton which) const;

public slots:
    int exec() override;

private slots:
    void resizeRequested(const QSize &size);
    void webSizeAdjusted();

private:
    void setUp(WebView *view);
    void fixSize();

    WebView *m_webView = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QFrame *m_separator = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    AdjustWebViewToContents *m_sizeAdjuster = nullptr;
    bool m_fixedSize = false;
    bool m_buttonsVisible = false;
    // Whether a page was asked for: without one there is nothing to measure.
    bool m_pageRequested = false;
    // The wait of exec() for the page's size, while it runs.
    QPointer<QEventLoop> m_sizeWait;
};
