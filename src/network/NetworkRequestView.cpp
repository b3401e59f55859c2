/*
 * Shows one log entry as two read-only text panes and can hand it to the desktop's viewer as a
 * file. setEntry() fills the panes and also keeps the entry, because writeExternalCopy() renders
 * it again with another prefix rather than copying what the panes show. A click on the button runs
 * openInExternalViewer(), which writes that file and opens it only if a path came back.
 */
#include "network/NetworkRequestView.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "libCorvanta/FileSystemUtils.h"
#include "shared/system/DesktopServices.h"

NetworkRequestView::NetworkRequestView(QWidget *parent)
    : QWidget(parent)
    , m_requestText(new QTextBrowser(this))
    , m_responseText(new QTextBrowser(this))
    , m_openButton(new QPushButton(tr("Open in External Viewer"), this))
{
    QFont font(QStringLiteral("Monospace"));
    // The style hint lets Qt choose another typewriter font where no family called "Monospace" is
    // installed.
    font.setStyleHint(QFont::TypeWriter);
    m_requestText->setFont(font);
    m_responseText->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_requestText);
    layout->addWidget(m_responseText);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_openButton);
    // The button row was created without a parent; addLayout() hands it to the outer layout, which
    // then owns it.
    layout->addLayout(buttons);
    setMinimumWidth(400);
    connect(m_openButton, &QPushButton::clicked, this, &NetworkRequestView::openInExternalViewer);
}

void NetworkRequestView::setEntry(const NetworkLogger::Entry &entry)
{
    m_entry = entry;
    // Plain text: a server's body is never read as markup.
    m_requestText->setPlainText(NetworkLogger::requestToString(entry, QString()));
    m_responseText->setPlainText(NetworkLogger::responseToString(entry, QString()));
}

QString NetworkRequestView::requestText() const
{
    return m_requestText->toPlainText();
}

QString NetworkRequestView::responseText() const
{
    return m_responseText->toPlainText();
}

QString NetworkRequestView::writeExternalCopy() const
{
    // A text file, so that the desktop opens it in an editor and never runs it.
    const QString fileTemplate = FileSystemUtils::tempFileTemplate(
            QStringLiteral("network-request"), QStringLiteral("txt"));
    QTemporaryFile file(fileTemplate);
    file.setAutoRemove(false); // the external viewer reads it after this
    if (!file.open()) {
        qWarning() << "Failed to create temp file" << fileTemplate;
        return QString();
    }
    // Permissions are narrowed before the first write, so the content is at no time in a file with
    // wider access.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(NetworkLogger::requestToString(m_entry, QStringLiteral("// ")).toUtf8());
    file.write("\n\n");
    file.write(NetworkLogger::responseToString(m_entry, QStringLiteral("// ")).toUtf8());
    // Closing flushes the buffered bytes, so the viewer finds the whole text once the path is
    // returned.
    file.close();
    return file.fileName();
}

void NetworkRequestView::openInExternalViewer()
{
    const QString path = writeExternalCopy();
    // An empty path means that the file could not be created, which has already been logged.
    if (!path.isEmpty())
        DesktopServices::openUrl(QUrl::fromLocalFile(path));
}

#include "moc_NetworkRequestView.cpp"
