#pragma once

#include <QList>
#include <QObject>

// What every word-processor plug-in installer shares: the suites it serves
// and the report that a plug-in was installed.
class WordProcessorPluginInstaller : public QObject
{
    Q_OBJECT

public:
    enum WordProcessorsSuites { Unknown = 0, OpenOffice = 1, LibreOffice = 2, MSOffice = 4 };
    Q_ENUM(WordProcessorsSuites)

    explicit WordProcessorPluginInstaller(QObject *parent = nullptr);
    ~WordProcessorPluginInstaller() override;

    virtual QList<WordProcessorsSuites> allSupportedSuites() const;

signals:
    // Emitted after an install while the user is to be told.
    void pluginInstalled(WordProcessorPluginInstaller::WordProcessorsSuites suite);
};

Q_DECLARE_METATYPE(WordProcessorPluginInstaller::WordProcessorsSuites)
