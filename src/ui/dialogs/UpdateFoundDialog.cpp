#include "ui/dialogs/UpdateFoundDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/system/Platform.h"
#include "ui/webViews/WebView.h"

UpdateFoundDialog::UpdateFoundDialog(QWidget *parent)
    : WebDialog(parent)
    , m_label(new QLabel(this))
    , m_container(new QWidget(this))
{
    m_label->setObjectName(QStringLiteral("updateStatusLabel"));
    m_label->setWordWrap(true);
    // Error texts come from the network; they are shown as they are.
    m_label->setTextFormat(Qt::PlainText);
    // Wrapped text would otherwise squeeze the short states into a sliver.
    m_label->setMinimumWidth(420);
    auto *containerLayout = new QVBoxLayout(m_container);
    containerLayout->addWidget(m_label);
    dialogLayout()->insertWidget(0, m_container);
    setAttribute(Qt::WA_DeleteOnClose);
    setWebViewFixedSize(QSize(550, 400));
    connect(webView(), &WebView::contentReady, this, &UpdateFoundDialog::showDialog);
}

QString UpdateFoundDialog::text() const
{
    return m_label->text();
}

void UpdateFoundDialog::showDialog()
{
    if (sender() == webView())
        disconnect(webView(), &WebView::contentReady, this, &UpdateFoundDialog::showDialog);
    show();
}

void UpdateFoundDialog::setState(State state, const QUrl &url, const QString &message)
{
    setButtons(QDialogButtonBox::Close);
    button(QDialogButtonBox::Close)->setDefault(true);

    QString text;
    switch (state) {
    case Checking:
        setWindowTitle(tr("Checking for Updates"));
        text = tr("Checking for Updates...");
        break;
    case UpdateAvailable:
        setWindowTitle(tr("Update Found"));
        // A distribution's package manager installs updates, not we.
        if (!Platform::isUnixDistroBuild()) {
            setButtons(QDialogButtonBox::Yes | QDialogButtonBox::Close);
            button(QDialogButtonBox::Yes)->setText(tr("Install"));
            button(QDialogButtonBox::Yes)->setDefault(true);
            button(QDialogButtonBox::Close)->setText(tr("Not Now"));
        }
        load(url);
        break;
    case UpToDate:
        setWindowTitle(tr("Corvanta Update"));
        text = tr("You are using the latest version of Corvanta Dorazer (%1)")
                       .arg(QCoreApplication::applicationVersion());
        break;
    case CheckFailed:
        setWindowTitle(tr("Corvanta Update"));
        text = tr("Corvanta Dorazer was unable to check for a newer version: %1").arg(message);
        break;
    }

    webView()->setVisible(!url.isEmpty());
    m_label->setText(text);
    m_container->setVisible(!text.isEmpty());
    adjustSize();
}

#include "moc_UpdateFoundDialog.cpp"
