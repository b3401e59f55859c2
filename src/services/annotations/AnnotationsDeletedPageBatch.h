/*
 * Declares the page walk whose token type makes the base class send the stored token as the
 * deleted-since option and save the new date under that same type.
 */
#pragma once

#include "services/annotations/AnnotationsPageBatch.h"

// The annotations deleted since the group's last annotation sync.
class AnnotationsDeletedPageBatch : public AnnotationsPageBatch
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<AnnotationsDeletedPageBatch>;

    // The mapper must not be null: the stored token is read from it at once.
    static Pointer create(const QString &groupUuid,
                          QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper,
                          unsigned int limit, QObject *parent = nullptr);

    SyncTokenMapper::TokenType getTokenType() const override;

public slots:
    void start() override;

protected slots:
    void onGetNextPage(const QString &marker) override;

private:
    using AnnotationsPageBatch::AnnotationsPageBatch;
};
