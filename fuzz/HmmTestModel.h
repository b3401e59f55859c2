#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// The JournalArticle reference model the recogniser's tests and fuzz target
// run on: its author, pages and year emissions, transitions and start
// probabilities as published with the model, the other four states filled
// in by hand. States: 1 author, 2 issue, 3 journal, 4 pages, 5 title,
// 6 volume, 7 year.
QByteArray hmmJournalArticleModelText(const QByteArray &lineEnd = QByteArrayLiteral("\r\n"));

// Makes ":/schemas/JournalArticle.sch" hold the given bytes for the life of
// the object (a resource file compiled with rcc and registered); the second
// form puts each file name's bytes under ":/schemas".
class HmmModelResource
{
public:
    explicit HmmModelResource(const QByteArray &modelText);
    explicit HmmModelResource(const QMap<QString, QByteArray> &files);
    ~HmmModelResource();

    HmmModelResource(const HmmModelResource &) = delete;
    HmmModelResource &operator=(const HmmModelResource &) = delete;

    bool isRegistered() const { return m_registered; }
    // Why registering failed, empty when it worked.
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QString m_rccPath;
    bool m_registered = false;
    QString m_error;
};

// Takes the shipped reference models (the "OldMetadataExtraction" resource
// set) out of the resources while it lives, so a test's own model, or none,
// is what the recogniser finds.
class ShippedModelsHidden
{
public:
    ShippedModelsHidden();
    ~ShippedModelsHidden();

    ShippedModelsHidden(const ShippedModelsHidden &) = delete;
    ShippedModelsHidden &operator=(const ShippedModelsHidden &) = delete;
};
