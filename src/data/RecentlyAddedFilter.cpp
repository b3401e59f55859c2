/*
 * Passes documents that the parent accepts and whose added date lies no further back than the
 * parent group's number of days. That number is read from and written to the group, so nothing is
 * stored here. Between recountStarting() and recountFinished() documents are compared with one
 * clock reading; otherwise each test reads the clock anew.
 */
#include "data/RecentlyAddedFilter.h"

#include "data/Group.h"
#include "data/StandardFilterUtils.h"

RecentlyAddedFilter::RecentlyAddedFilter(QObject *parent)
    : Filter(QStringLiteral("RecentlyAddedFilter"), parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setLabel(tr("Recently Added"));
    setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/folder-recently-added.png")));
}

bool RecentlyAddedFilter::accepts(const Document::Pointer &document) const
{
    if (!parentAccepts(document))
        return false;
    const QDateTime added = document->fieldValue<QDateTime>(DocumentEnums::AddedField);
    // An unset time gives 0 days, a future one fewer than 0: both are shown.
    const qint64 age = added.toLocalTime().daysTo(m_recountNow.isValid() ? m_recountNow : m_clock());
    // With 1 day, a document added Monday at 23:50 has age 1 all Tuesday and shows; on Wednesday
    // its age is 2 and it drops out. Without a parent group the limit is -1, which shuts out
    // today's documents too.
    return age <= days();
}

void RecentlyAddedFilter::recountStarting()
{
    m_recountNow = m_clock();
}

void RecentlyAddedFilter::recountFinished()
{
    // An invalid time marks that no recount is running, so accepts() turns back to the clock.
    m_recountNow = QDateTime();
}

bool RecentlyAddedFilter::canAddDocuments() const
{
    return true;
}

int RecentlyAddedFilter::documentRemovalType() const
{
    return 2;
}

void RecentlyAddedFilter::accept(const QList<Document::Pointer> &documents)
{
    if (parentFilter())
        parentFilter()->accept(documents);
}

void RecentlyAddedFilter::stopAccepting(const QList<Document::Pointer> &documents)
{
    StandardFilterUtils::stopAcceptingInGroup(this, documents);
}

QVariant RecentlyAddedFilter::data(int role) const
{
    if (role == Qt::ToolTipRole)
        return tr("Shows all documents which have been added in the last %1 days").arg(days());
    return Filter::data(role);
}

int RecentlyAddedFilter::days() const
{
    return maximumAge();
}

int RecentlyAddedFilter::maximumAge() const
{
    const Group *group = qobject_cast<const Group *>(parentFilter());
    return group ? group->recentlyAddedDuration() : -1;
}

void RecentlyAddedFilter::setMaximumAge(int days)
{
    if (Group *group = qobject_cast<Group *>(parentFilter()))
        group->setRecentlyAddedDuration(days);
}

void RecentlyAddedFilter::setClock(const Clock &clock)
{
    m_clock = clock;
}

#include "moc_RecentlyAddedFilter.cpp"
