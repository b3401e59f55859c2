#pragma once

#include "common/TestHttpServer.h"
#include "remote/OAuth2Authentication.h"
#include "shared/settings/Settings.h"
#include "shared/utils/Singleton.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

// Helpers for tests of web dialogs: scripts run in a view's page, and modal
// dialogs answered from the event loop as the user would.
namespace WebDialogTesting {

// The engine draws in software on the offscreen platform; it decides when it
// first starts, so each test file that shows views sets this up front.
inline void useSoftwareRendering()
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

inline QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs = 10000)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(script, [result](const QVariant &value) { *result = value; });
    if (!TestTime::waitFor([&] { return result->has_value(); }, timeoutMs))
        return QVariant();
    return **result;
}

// While it lives, answers every modal dialog of the type as it shows, from
// the event loop as the user would, and counts them.
template<class Dialog>
class ModalAnswerer
{
public:
    explicit ModalAnswerer(const std::function<void(Dialog *)> &answer)
        : m_answer(answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_answering)
                return;
            m_answering = dialog;
            ++m_count;
            m_answer(dialog);
        });
        m_timer.start(10);
    }

    ModalAnswerer(const ModalAnswerer &) = delete;
    ModalAnswerer &operator=(const ModalAnswerer &) = delete;

    int count() const { return m_count; }

private:
    std::function<void(Dialog *)> m_answer;
    QTimer m_timer;
    QPointer<Dialog> m_answering;
    int m_count = 0;
};

// While it lives, the server is the account's web host: views load its pages
// after renewing the access token and give them the root object.
class AccountWebHost
{
public:
    explicit AccountWebHost(const TestHttpServer &server)
    {
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("127.0.0.1:%1").arg(server.serverPort()),
                                     Settings::RunOnlyStorage);
    }

    // The renewal a view started must not reach the next test.
    ~AccountWebHost()
    {
        Settings::global()->remove(Settings::CorvantaWeb_Server);
        OAuth2Authentication *authentication = Singleton<OAuth2Authentication>::instance();
        if (!TestTime::waitFor([&] { return !authentication->isRunning(); }, 10000))
            qWarning("A token renewal of the test did not end");
    }

    AccountWebHost(const AccountWebHost &) = delete;
    AccountWebHost &operator=(const AccountWebHost &) = delete;
};

} // namespace WebDialogTesting
