#pragma once

#include <QDateTime>

#include <functional>

#include "data/Filter.h"

// The documents added within the last days; the number of days belongs to the
// parent group.
class RecentlyAddedFilter : public Filter
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit RecentlyAddedFilter(QObject *parent);

    // Counts midnights between the added time and now, so a document added
    // late on the first day of the window still shows on its last day.
    bool accepts(const Document::Pointer &document) const override;
    bool canAddDocuments() const override;
    int documentRemovalType() const override;
    void accept(const QList<Document::Pointer> &documents) override;
    // Removes the documents from the group.
    void stopAccepting(const QList<Document::Pointer> &documents) override;
    // The tooltip names the current number of days.
    QVariant data(int role) const override;

    int days() const;
    int maximumAge() const;
    void setMaximumAge(int days);

    // The source of the current local time; a test can fix it.
    void setClock(const Clock &clock);

protected:
    void recountStarting() override;
    void recountFinished() override;

private:
    Clock m_clock;
    // The clock read once for a whole recount: reading the local time asks
    // the C library to re-read the time-zone rules.
    QDateTime m_recountNow;
};
