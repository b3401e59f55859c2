/*
 * Installs its own message handler and puts the previous one back at the end. The handler is a
 * plain function without an object, so the warnings go to one static list.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

// Qt's warnings while it lives, in place of the installed message handler.
class QtWarningCapture
{
public:
    QtWarningCapture()
    {
        // The list outlives each capture, so it may still hold an earlier one's warnings.
        messages().clear();
        m_previous = qInstallMessageHandler(&QtWarningCapture::handler);
    }
    ~QtWarningCapture() { qInstallMessageHandler(m_previous); }

    QtWarningCapture(const QtWarningCapture &) = delete;
    QtWarningCapture &operator=(const QtWarningCapture &) = delete;

    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Messages of other types are dropped, not passed on.
        if (type == QtWarningMsg)
            messages().append(message);
    }

    QtMessageHandler m_previous = nullptr;
};
