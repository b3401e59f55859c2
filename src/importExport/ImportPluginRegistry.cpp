/*
 * Keeps plug-ins in order of registration, except that an import plug-in arriving after the
 * catch-all goes just before it.
 */
#include "importExport/ImportPluginRegistry.h"

#include "importExport/DefaultImportPlugin.h"
#include "importExport/ExportPlugin.h"
#include "importExport/ImportPlugin.h"

ImportPluginRegistry::ImportPluginRegistry() = default;

ImportPluginRegistry::~ImportPluginRegistry()
{
    // Pointers handed out through the lists dangle from here on.
    qDeleteAll(m_importPlugins);
    qDeleteAll(m_exportPlugins);
}

// With A and the catch-all held, adding B gives A, B, catch-all.
void ImportPluginRegistry::registerImportPlugin(ImportPlugin *plugin)
{
    // The catch-all accepts everything, so whatever comes later must be
    // asked before it.
    if (!m_importPlugins.isEmpty() && dynamic_cast<DefaultImportPlugin *>(m_importPlugins.last()))
        m_importPlugins.insert(m_importPlugins.size() - 1, plugin);
    else
        m_importPlugins.append(plugin);
}

void ImportPluginRegistry::registerExportPlugin(ExportPlugin *plugin)
{
    m_exportPlugins.append(plugin);
}
