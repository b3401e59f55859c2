/*
 * Supplies style records and a list model that holds them for tests of code that edits such lists.
 * record() makes a record, append() puts it in a row, and later writes under recordRole are
 * collected in written.
 */
#pragma once

#include "citationFormat/CslStyles.h"

#include <QStandardItemModel>

// A list model of style records, as the style dialog's lists give them,
// that writes down every record written back to it.
namespace StyleListFixtures {

// Qt::UserRole already holds the style id, so the record takes the next role.
const int recordRole = Qt::UserRole + 1;

// The id comes from the title: "My Style" ends in "my-style". Titles that differ only in case, or
// in a space against a hyphen, share an id.
inline CslStyles::StyleInformation record(const QString &title,
                                          CslStyles::StyleStatus status = CslStyles::NormalStatus,
                                          int origin = 1, bool updateAvailable = false,
                                          bool visible = true)
{
    CslStyles::StyleInformation info;
    info.metadata = CslStyleMetadata(
            QStringLiteral("http://fixtures.example.org/styles/")
                    + title.toLower().replace(QLatin1Char(' '), QLatin1Char('-')),
            title, QString(), QString(), QDateTime());
    info.status = status;
    info.origin = origin;
    info.updateAvailable = updateAvailable;
    info.visible = visible;
    return info;
}

class RecordModel : public QStandardItemModel
{
public:
    // The data is set on the item before it joins the model, so setData() below is not called and
    // written stays empty.
    void append(const CslStyles::StyleInformation &info)
    {
        auto *item = new QStandardItem(info.metadata.title());
        item->setData(QVariant::fromValue(info), recordRole);
        item->setData(info.metadata.id(), Qt::UserRole);
        appendRow(item);
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Noted before the base class stores the value, whatever it returns.
        if (role == recordRole)
            written.append(value.value<CslStyles::StyleInformation>());
        return QStandardItemModel::setData(index, value, role);
    }

    QList<CslStyles::StyleInformation> written;
};

} // namespace StyleListFixtures
