#pragma once

#include <QObject>
#include <QString>

// The local storage of a web page, callable from its scripts.
class HtmlStorage : public QObject
{
    Q_OBJECT

public:
    explicit HtmlStorage(QObject *parent = nullptr);

public slots:
    virtual void setItem(QString key, QString value) = 0;
    virtual QString getItem(QString key) = 0;
    virtual void removeItem(QString key) = 0;
    virtual void clear() = 0;
    virtual int length() = 0;
    virtual QString key(int index) = 0;
};
