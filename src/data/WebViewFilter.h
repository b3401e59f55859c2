#pragma once

#include "data/Filter.h"

// An entry that shows a web page instead of documents.
class WebViewFilter : public Filter
{
    Q_OBJECT

public:
    WebViewFilter(const QString &label, const QIcon &icon, const QString &name, QObject *parent);

    bool accepts(const Document::Pointer &document) const override;
    // Follows its own flag, not the count.
    bool isOmitted() const override;

    // Announces every call, also when the flag is unchanged.
    void setOmitted(bool omitted);
    // Only empties the views: what the page shows is not kept here.
    void setUrl(const QUrl &url);

private:
    bool m_omitted = false;
};
