#pragma once

#include <QIcon>
#include <QMetaType>
#include <QStringList>

// One row of an entry table as its provider produced it: a text per column
// and one icon. An invalid entry is a placeholder the provider has not filled.
class Entry
{
public:
    Entry() = default;
    Entry(const Entry &) = default;
    Entry(Entry &&) = default;
    Entry &operator=(const Entry &) = default;
    Entry &operator=(Entry &&) = default;
    virtual ~Entry();

    // Fills an invalid entry; a valid one stays as it is.
    void init(const QStringList &data, const QIcon &icon, int id);
    // Keeps the icon.
    void invalidate();

    bool isValid() const { return m_valid; }
    int id() const { return m_id; }
    const QStringList &data() const { return m_data; }
    int columnCount() const { return m_data.size(); }
    const QIcon &icon() const { return m_icon; }
    // An empty text for a column the entry has no text for.
    const QString &data(int column) const;

private:
    bool m_valid = false;
    int m_id = -1;
    QStringList m_data;
    QIcon m_icon;
};

Q_DECLARE_METATYPE(Entry)
