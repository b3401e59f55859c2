/*
 * Answers style requests from a table of ids and resource paths, with no network involved. An
 * update check replies within the call itself, while a fetch queues its id and replies later from
 * a timer. Each fetch starts one timer and each timer takes one id, so replies come in the order
 * of the requests.
 */
#include "citationFormat/FakeStyleRepositoryClient.h"

#include <QFile>
#include <QTimer>

#include "libCorvanta/FatalError.h"
#include "shared/settings/Locations.h"

FakeStyleRepositoryClient::FakeStyleRepositoryClient(QObject *parent)
    : StyleRepositoryClient(parent)
{ }

void FakeStyleRepositoryClient::checkForUpdates(
        const QList<StyleRepositoryClient::StyleVersion> &styles)
{
    ++m_updateCheckCount;
    QStringList ids;
    for (const StyleVersion &style : styles)
        ids.append(style.id);
    emit updateCheckSuccess(ids);
}

void FakeStyleRepositoryClient::fetchStyle(const QString &id)
{
    m_pendingFetches.append(id);
    QTimer::singleShot(10, this, &FakeStyleRepositoryClient::fetchNextStyle);
}

void FakeStyleRepositoryClient::searchStyles(const QString &, int, int)
{
    FatalError::fail(QString::asprintf("%s: Not Implemented", Q_FUNC_INFO));
}

void FakeStyleRepositoryClient::fetchNextStyle()
{
    if (m_pendingFetches.isEmpty())
        return;
    const QString id = m_pendingFetches.takeFirst();
    const QString path = m_stylePaths.value(id);
    // An id without a path ends in fetchFailed; a path whose resource is not found or cannot be
    // opened still ends in fetchedStyle, with empty content.
    if (path.isEmpty()) {
        emit fetchFailed(QStringLiteral("Error downloading %1").arg(id));
        return;
    }
    const QString found = Locations::findResource(path);
    QFile file(found);
    QByteArray content;
    if (!found.isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Text))
        content = file.readAll();
    emit fetchedStyle(content);
}

#include "moc_FakeStyleRepositoryClient.cpp"
