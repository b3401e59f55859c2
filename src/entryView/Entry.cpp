/*
 * Holds one row's texts, icon and id; init() refills it only after invalidate().
 */
#include "entryView/Entry.h"

Entry::~Entry() = default;

void Entry::init(const QStringList &data, const QIcon &icon, int id)
{
    if (m_valid)
        return;
    m_valid = true;
    m_id = id;
    m_data = data;
    m_icon = icon;
}

void Entry::invalidate()
{
    m_valid = false;
    m_id = -1;
    m_data.clear();
}

const QString &Entry::data(int column) const
{
    // Static, because a reference to it is returned and outlives the call.
    static const QString empty;
    if (column < 0 || column >= m_data.size())
        return empty;
    return m_data.at(column);
}
