#pragma once

#include <QList>

class ExportPlugin;
class ImportPlugin;

// Owns every import and export plug-in, in their order of precedence; the
// catch-all default import plug-in always stays last.
class ImportPluginRegistry
{
public:
    ImportPluginRegistry();
    virtual ~ImportPluginRegistry();

    // Both take ownership.
    void registerImportPlugin(ImportPlugin *plugin);
    void registerExportPlugin(ExportPlugin *plugin);

    QList<ImportPlugin *> importPlugins() const { return m_importPlugins; }
    QList<ExportPlugin *> exportPlugins() const { return m_exportPlugins; }

private:
    Q_DISABLE_COPY(ImportPluginRegistry)

    QList<ImportPlugin *> m_importPlugins;
    QList<ExportPlugin *> m_exportPlugins;
};
