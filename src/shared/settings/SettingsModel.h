#pragma once

#include <QAbstractTableModel>
#include <QVector>

#include "shared/settings/Settings.h"

// The hidden settings of the debug dialog: a few general keys, every feature
// switch and every debug setting, by enumerator name, with their values.
class SettingsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Does not take ownership of the settings.
    explicit SettingsModel(Settings *settings, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The keys whose enumerator names match the expression exactly.
    static QVector<Settings::Key> findKeys(const QString &expression);

    void resetSetting(const QModelIndex &index);
    void resetAll();

private:
    Settings *m_settings;
    QVector<Settings::Key> m_keys;
};

// Orders keys by enumerator name, as 8-bit strings.
bool keyNameLessThan(Settings::Key a, Settings::Key b);
