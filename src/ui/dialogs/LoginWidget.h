#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class LoginWidget;
}

// The e-mail and password form of the sign-in step. It checks nothing: it
// collects what the user types, tells its owner of edits and submission,
// shows the owner's error text and is locked while the owner validates.
// A stored password shows as asterisks and counts as preserved until the
// user types into the field.
class LoginWidget : public QWidget
{
    Q_OBJECT

public:
    LoginWidget(const QString &email, bool passwordStored, QWidget *parent = nullptr);
    ~LoginWidget() override;

    QString email() const;
    QString password() const;
    bool isPasswordPreserved() const { return m_passwordPreserved; }
    bool staySignedIn() const;
    void setStaySignedIn(bool stay);

public slots:
    void clearErrorLabel();
    void setErrorLabelText(const QString &text);
    // The same place, for news that is good (a restored backup): not in the
    // colour of errors.
    void setNoticeLabelText(const QString &text);
    void reset();
    void lock();
    void unlock();
    void textChanged();
    void passwordChanged();

signals:
    void loginDetailsChanged();
    void submitted();
    void linkActivated(const QString &link);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void showStoredPasswordPlaceholder();
    void showInMessageLabel(const QString &text, bool notice);

    Ui::LoginWidget *m_ui;
    QString m_emailToRestore;
    bool m_passwordStored;
    bool m_passwordPreserved;
};
