#pragma once

#include "data/Filter.h"
#include "shared/settings/Settings.h"

class WebViewFilter;

// The services entry of the side bar with its "What's New" page, which
// follows the feature setting for the whole run.
class ServicesFilter : public Filter
{
    Q_OBJECT

public:
    explicit ServicesFilter(QObject *parent);

    bool accepts(const Document::Pointer &document) const override;
    bool canAddDocuments() const override;
    int documentRemovalType() const override;
    // Dropped documents are taken and left as they are.
    void accept(const QList<Document::Pointer> &documents) override;
    void stopAccepting(const QList<Document::Pointer> &documents) override;
    int count() const override;

    WebViewFilter *whatsNewFilter() const { return m_whatsNew; }

private slots:
    void settingChanged(Settings::Key key, const QVariant &value);

private:
    WebViewFilter *m_whatsNew;
};
