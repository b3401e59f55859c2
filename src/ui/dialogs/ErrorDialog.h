#pragma once

#include "ui/webViews/WebDialog.h"

class JSErrorDetails;
class QPushButton;
class SyncError;

// "Problem Details and Help": a summary of a problem, its details and a link
// to the support page, shown by the local page "sync-error.html".
class ErrorDialog : public WebDialog
{
    Q_OBJECT

public:
    explicit ErrorDialog(QWidget *parent = nullptr);

    // Also makes the support link from the summary.
    void setSummary(const QString &summary);
    void setDetails(const QString &details);
    // The support link from the error, with its HTTP status when it has one.
    void setError(const SyncError &error);
    // Keeps the dialog open for that long, so the problem is read.
    void lockCloseButton(int msecs);
    QPushButton *closeButton() const;
    JSErrorDetails *errorDetails() const { return m_details; }
    // Another page of the local web content, the dialog fitted to it.
    void load(const QString &name);

    static void errorDialog(const QString &summary, const QString &details, int lockMsecs,
                            QWidget *parent);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void enableCloseButton();

private:
    JSErrorDetails *m_details;
    // A lock asked for before the dialog shows; it runs from the show.
    int m_pendingLockMsecs = 0;
};
