#pragma once

#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QVector>

#include "data/Filter.h"
#include "localData/PdfViewState.h"

class RecentlyReadService;

// The documents whose files the user read lately. It counts reading
// positions, not documents.
class RecentlyReadFilter : public Filter
{
    Q_OBJECT

public:
    RecentlyReadFilter(const QSharedPointer<RecentlyReadService> &service, QObject *parent);

    // A saved document with a file one of the positions refers to.
    bool accepts(const Document::Pointer &document) const override;
    int count() const override;
    QList<DocumentEnums::Field> extraColumns() const override;

private slots:
    void activityListUpdated();

private:
    QSharedPointer<RecentlyReadService> m_service;
    // The (document id, file hash) pairs of the positions, built once per
    // list of positions: a re-count asks for every document of a batch.
    mutable QVector<PdfViewState> m_indexedActivities;
    mutable QSet<QPair<int, QString>> m_readFiles;
};
