#pragma once

#include <QSharedPointer>

#include "data/Filter.h"

class RecentlyReadService;

// The documents whose files the user read lately. It counts reading
// positions, not documents.
class RecentlyReadFilter : public Filter
{
    Q_OBJECT

public:
    RecentlyReadFilter(const QSharedPointer<RecentlyReadService> &service, QObject *parent);

    // A saved document with a file one of the positions refers to.
    bool accepts(Document::Pointer document) const override;
    int count() const override;
    QList<DocumentEnums::Field> extraColumns() const override;

private slots:
    void activityListUpdated();

private:
    QSharedPointer<RecentlyReadService> m_service;
};
