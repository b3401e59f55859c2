#pragma once

#include <QHash>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

// One HTTP request a page puts together: web URLs only, a method, headers,
// a body, and whether the answer's body is kept in a file.
class JSNetworkRequest : public QObject
{
    Q_OBJECT

public:
    explicit JSNetworkRequest(QObject *parent = nullptr);

    QNetworkRequest request() const;

public slots:
    QString method();
    QString body();
    QString url();
    bool saveToFile();
    // Anything but an http or https URL is ignored: pages reach no local
    // files or other schemes through the program.
    void setUrl(const QString &url);
    void setMethod(const QString &method);
    void setHeader(const QString &header, const QString &value);
    void setBody(const QString &data);
    void setSaveToFile(bool save);

private:
    QString m_url;
    QString m_method;
    QString m_body;
    QHash<QString, QString> m_headers;
    bool m_saveToFile = false;
};
