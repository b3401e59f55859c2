#pragma once

#include <QRegExp>
#include <QString>
#include <QStringList>

// The registration data every import and export format shares: the name used
// in usage events, the title and file-name pattern of the file dialogs and the
// MIME types the format is chosen for.
class ImportExportPlugin
{
public:
    explicit ImportExportPlugin(const QString &formatName);
    virtual ~ImportExportPlugin();

    // The title with its parentheses blanked, then the pattern in
    // parentheses: "BibTeX (*.bib)".
    virtual QString nameFilter() const;
    // How many progress steps a job with this plug-in reports.
    virtual int steps() const;

    QString formatName() const { return m_formatName; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // A file name must match the whole pattern.
    QRegExp urlPattern() const { return m_urlPattern; }
    void setUrlPattern(const QRegExp &pattern) { m_urlPattern = pattern; }
    QStringList mimeTypes() const { return m_mimeTypes; }
    void setMimeTypes(const QStringList &mimeTypes) { m_mimeTypes = mimeTypes; }

protected:
    // Shared with plug-ins that show their own title in the filter.
    static QString nameFilterFor(const QString &title, const QRegExp &pattern);

private:
    QString m_formatName;
    QString m_title;
    QRegExp m_urlPattern;
    QStringList m_mimeTypes;
};
