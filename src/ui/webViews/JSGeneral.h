#pragma once

#include <QHash>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

// The root object a web view publishes to its page as "CorvantaDorazer":
// links, reloads, closing and resizing the view, the program's version, and
// further page objects (modules) that the view's owner registers by name.
class JSGeneral : public QObject
{
    Q_OBJECT

public:
    explicit JSGeneral(QObject *parent = nullptr);

    bool attachToWebView() const { return m_attachToWebView; }
    void setAttachToWebView(bool attach) { m_attachToWebView = attach; }
    void setCanResize(bool canResize) { m_canResize = canResize; }
    void setCallerJS(JSGeneral *caller) { m_callerJS = caller; }
    // Replaces an earlier object of the same name.
    void addModule(const QString &name, QObject *object);

public slots:
    void debugMessage(const QString &message);
    void openUrlInternally(const QString &url);
    // Web and mail links only: a page must not start local programs or files.
    void openUrl(const QString &url);
    void setOpenLinksInternallyByDefault(bool internalByDefault);
    bool openLinksInternallyByDefault();
    int apiVersion();
    QString corvantaVersion();
    void reload();
    void setOnShowCallback(const QString &javascript);
    QString onShowCallback();
    virtual void closeView();
    bool resize(int width, int height);
    bool canResize();
    QObject *callerJS();
    QObject *module(const QString &name, bool required = true);

signals:
    void openInternalLink(QUrl url);
    void openUrlDialogRequested(QUrl url, QString title, QSize size);
    void reloadRequested();
    void closeSignal();
    void resizeRequested(QSize size);

private:
    bool m_attachToWebView = true;
    bool m_openLinksInternallyByDefault = false;
    QString m_onShowCallback;
    bool m_canResize = false;
    JSGeneral *m_callerJS = nullptr;
    QHash<QString, QObject *> m_modules;
};
