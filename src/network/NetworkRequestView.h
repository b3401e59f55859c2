#pragma once

#include "network/NetworkLogger.h"

#include <QWidget>

class QPushButton;
class QTextBrowser;

// The request and the response of one network log entry, which can be
// opened as a private text file in an external viewer.
class NetworkRequestView : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkRequestView(QWidget *parent = nullptr);

    void setEntry(const NetworkLogger::Entry &entry);
    QString requestText() const;
    QString responseText() const;

    // Writes the entry to a new temporary text file (owner only) and
    // returns its path; empty when it cannot be created.
    QString writeExternalCopy() const;

private slots:
    void openInExternalViewer();

private:
    NetworkLogger::Entry m_entry;
    QTextBrowser *m_requestText;
    QTextBrowser *m_responseText;
    QPushButton *m_openButton;
};
