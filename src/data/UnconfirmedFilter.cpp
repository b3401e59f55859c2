/*
 * Sets up a field filter on the confirmed field with its label, icon and tooltip, and leaves all
 * matching to the base class.
 */
#include "data/UnconfirmedFilter.h"

UnconfirmedFilter::UnconfirmedFilter(QObject *parent)
    : FieldValueFilter(DocumentEnums::ConfirmedField, false, true,
                       QStringLiteral("UnconfirmedFilter"), parent)
{
    setLabel(tr("Needs Review"));
    setIcon(QIcon(QStringLiteral(":/icons/16x16/actions/needs-review.png")));
    setToolTip(tr("Document details may contain errors"));
    setHideWhenEmpty(true);
}

#include "moc_UnconfirmedFilter.cpp"
