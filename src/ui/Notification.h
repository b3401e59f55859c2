#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>

// A message for the user that is not worth a dialog: a text, an icon and a
// busy flag that shows a spinner. Shared through Notification::Pointer; the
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

    virtual void setDismissWhenSync(bool dismiss) { m_dismissWhenSync = dismiss; }
    virtual bool dismissWhenSync() const { return m_dismissWhenSync; }

public slots:
    virtual void trigger(int id) { emit triggered(id); }
    // A link of the text was activated; the base ignores it, notifications
    // whose text carries links handle them.
    virtual void linkActivated(const QString &location);
    virtual void close(Notification::CloseReason reason) { emit closed(reason); }

signals:
    void triggered(int id);
    void closed(Notification::CloseReason reason);
    void textChanged(QString newText);
    void isBusyChanged(bool isBusy);

private:
    QString m_text;
    QString m_closeActionText;
    QIcon m_icon;
    QList<QPair<int, QString>> m_actions;
    bool m_busy;
    bool m_dismissWhenSync = false;
};
