/*
 * Gives the side bar a fixed services entry that holds no documents of its own. The constructor
 * builds the "What's New" child and takes its visibility from the feature setting once; from then
 * on settingChanged() keeps the two in step.
 */
#include "data/ServicesFilter.h"

#include "data/WebViewFilter.h"

ServicesFilter::ServicesFilter(QObject *parent)
    : Filter(QStringLiteral("ServicesFilter"), parent)
{
    // Parented to this entry, which keeps it alive for as long as settingChanged() may use the
    // pointer.
    m_whatsNew = new WebViewFilter(tr("What's New"),
                                   QIcon(QStringLiteral(":/icons/16x16/actions/whats-new.png")),
                                   QStringLiteral("WhatsNew"), this);
    m_whatsNew->setUrl(QUrl(QStringLiteral("/clientcontent/WhatsNew/")));
    m_whatsNew->setHideHeaderView(true);
    m_whatsNew->setOmitted(!Settings::global()->value(Settings::Feature_WhatsNew).toBool());
    addChildFilter(m_whatsNew);

    setLabel(tr("Corvanta"));

    // Queued: the entry changes after whatever changed the setting.
    connect(Settings::global(), &Settings::settingChanged, this, &ServicesFilter::settingChanged,
            Qt::QueuedConnection);
}

bool ServicesFilter::accepts(const Document::Pointer &) const
{
    return false;
}

bool ServicesFilter::canAddDocuments() const
{
    return true;
}

int ServicesFilter::documentRemovalType() const
{
    return 3;
}

void ServicesFilter::accept(const QList<Document::Pointer> &) { }

void ServicesFilter::stopAccepting(const QList<Document::Pointer> &) { }

int ServicesFilter::count() const
{
    // Negative, so it can't be mistaken for the count of an empty filter.
    return -1;
}

void ServicesFilter::settingChanged(Settings::Key key, const QVariant &value)
{
    // The signal reports changes of other settings too, so the key is checked first.
    if (key == Settings::Feature_WhatsNew)
        m_whatsNew->setOmitted(!value.toBool());
}

#include "moc_ServicesFilter.cpp"
