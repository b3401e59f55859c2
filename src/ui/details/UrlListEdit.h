#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class DetailsLineEdit;
class QSignalMapper;

// Edits a document's web links: one row per URL (open in the browser, the
// editable text, remove) and an "Add URL..." line below them. It edits a copy
// of the list; the owner reads urlList() back when modified() was emitted.
class UrlListEdit : public QWidget
{
    Q_OBJECT

public:
    explicit UrlListEdit(QWidget *parent = nullptr);
    ~UrlListEdit() override;

    void setUrlList(const QList<QUrl> &urls);
    QList<QUrl> urlList() const { return m_urls; }

    // Hides the add line and the remove buttons; links still open.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    static QString urlToString(const QUrl &url);
    static QUrl stringToUrl(const QString &text);
    // Drops the characters a host name cannot hold from the host of a URL
    // with a scheme (but "file://"); any other text comes back unchanged.
    static QString removeInvalidChars(const QString &url);
    // Web links open at once; any other scheme could open a local file or
    // start a program, so the user is asked first.
    static bool opensWithoutConfirmation(const QUrl &url);

signals:
    void modified();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void openUrl(int index);
    void removeUrl(int index);
    void urlModified(int index);
    void addNewUrl();

private:
    void mapRow(int index);
    bool confirmOpening(const QUrl &url);

    QList<QUrl> m_urls;
    QList<QWidget *> m_openButtons;
    QList<DetailsLineEdit *> m_lineEdits;
    QList<QWidget *> m_removeButtons;
    DetailsLineEdit *m_newUrlEdit = nullptr;
    QSignalMapper *m_openMapper = nullptr;
    QSignalMapper *m_removeMapper = nullptr;
    QSignalMapper *m_modifiedMapper = nullptr;
    bool m_readOnly = false;
};
