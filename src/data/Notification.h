#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

class GenericLinkHandler;

// A message for the user that is not worth a dialog: a text with links, an
// icon, a busy flag that shows a spinner, action buttons and extra widgets.
// A NotificationView shows it. Shared through Notification::Pointer; the
// creator keeps one to update the text and busy state while work goes on,
// also from a worker thread (the view hears of changes through queued
// signals).
class Notification : public QObject
{
    Q_OBJECT

public:
    using Pointer = QSharedPointer<Notification>;

    enum CloseReason { Dismissed = 0, CloseButtonClicked = 1 };
    Q_ENUM(CloseReason)
    // The background the notification bar paints.
    enum Color { Yellow = 0, Blue = 1 };
    Q_ENUM(Color)

    Notification(const QIcon &icon, const QString &text, bool busy);
    ~Notification() override;

    static Pointer create(const QString &text, bool busy);

    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon) { m_icon = icon; }
    QString text() const;
    // Announces the text on every call.
    void setText(const QString &text);
    QString closeActionText() const { return m_closeActionText; }
    void setCloseActionText(const QString &text) { m_closeActionText = text; }
    bool isBusy() const;
    // Announces the flag on every call.
    void setBusy(bool busy);

    // One button per action, in the order added; ids are the caller's.
    void addAction(int id, const QString &label) { m_actions.append({id, label}); }
    QList<QPair<int, QString>> actions() const { return m_actions; }

    // Extra widgets a view places beside the buttons. The notification owns
    // them until a view that lays them out deletes them first.
    void addWidget(QWidget *widget);
    QList<QWidget *> widgets() const;
    void deleteWidgets();

    // Offers a "Do not show this message again" box; needs an object name.
    void setDoNotShowAgainEnabled(bool enabled);
    bool doNotShowAgainEnabled() const { return m_doNotShowAgainEnabled; }

    void setLinkHandler(const QSharedPointer<GenericLinkHandler> &handler);
    // Null unless a handler of the notification's own was set (the shared
    // default handler does not count).
    QSharedPointer<GenericLinkHandler> linkHandler() const;

    void setBackgroundColor(Color color) { m_backgroundColor = color; }
    Color backgroundColor() const { return m_backgroundColor; }

    virtual void setDismissWhenSync(bool dismiss) { m_dismissWhenSync = dismiss; }
    virtual bool dismissWhenSync() const { return m_dismissWhenSync; }

public slots:
    virtual void trigger(int id) { emit triggered(id); }
    // A link of the text was activated: the link handler gets it, the
    // default handler when none was set.
    virtual void linkActivated(const QString &location);
    virtual void close(Notification::CloseReason reason) { emit closed(reason); }

signals:
    void triggered(int id);
    void closed(Notification::CloseReason reason);
    void textChanged(QString newText);
    void isBusyChanged(bool isBusy);

private:
    static void registerMetaTypes();

    QString m_text;
    QString m_closeActionText;
    QIcon m_icon;
    QList<QPair<int, QString>> m_actions;
    // Guarded: a view that lays the widgets out may be destroyed first and
    // take them with it.
    QList<QPointer<QWidget>> m_widgets;
    bool m_doNotShowAgainEnabled = false;
    QSharedPointer<GenericLinkHandler> m_linkHandler;
    bool m_busy;
    bool m_dismissWhenSync = false;
    Color m_backgroundColor = Yellow;
};
