#include "shared/text/UserCollation.h"

#include <QLocale>

QCollator UserCollation::collator()
{
    const QLocale locale;
    return QCollator(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
}

int UserCollation::compare(const QString &left, const QString &right)
{
    // A collator reads its locale's rules once; the default locale may
    // change between calls (a test, the preferences).
    thread_local QLocale madeFor;
    thread_local QCollator collator = UserCollation::collator();
    if (madeFor != QLocale()) {
        madeFor = QLocale();
        collator = UserCollation::collator();
    }
    return collator.compare(left, right);
}
