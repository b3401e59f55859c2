#pragma once

#include <QFileSystemModel>
#include <QMap>
#include <QString>
#include <QVariant>

// The folders of the file system with tick boxes, for choosing the watched
// folders. Only the folders whose state differs from their parent's carry a
// status (2 ticked, 0 unticked), keyed by path with a final "/"; a folder
// without one follows the nearest folder above it that has one.
class DirModelCheckable : public QFileSystemModel
{
    Q_OBJECT

public:
    explicit DirModelCheckable(QObject *parent = nullptr);

    // The folder's path with "/" separators and a final "/".
    QString folderPath(const QModelIndex &index) const;
    bool isChecked(const QModelIndex &index) const;
    // Some folder anywhere below has a status of that state.
    bool hasChildrenWithCheckState(const QModelIndex &index, Qt::CheckState state) const;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void removeRedundantStatuses();
    void clearCheckedStatuses();
    // Keys may come without the final "/" (as the watched-folder importer
    // writes them); they are stored in the model's form.
    void setCheckedStatuses(const QMap<QString, QVariant> &statuses);
    QMap<QString, QVariant> checkedStatuses() const { return m_statuses; }

signals:
    void checkedStatusChanged(QModelIndex index, bool checked);

private:
    static QString folderKey(const QString &path);

    QMap<QString, QVariant> m_statuses;
};
