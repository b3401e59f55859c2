#pragma once

#include <QAbstractTableModel>
#include <QFileInfo>
#include <QList>

// Files offered for import as a name and size table with a check box per
// file; keeps the number of checked files.
class ImportFilesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Entry
    {
        bool import = true;
        QFileInfo fileInfo;
        QString sizeText;

        // "1.5 KB": one decimal at most, units up to TB.
        static QString sizeToString(qint64 bytes);
    };

    // Decides whether a file starts checked.
    class ImportByDefaultFilter
    {
    public:
        virtual ~ImportByDefaultFilter() = default;
        virtual bool importByDefault(QFileInfo fileInfo) = 0;
    };

    explicit ImportFilesModel(QObject *parent = nullptr);
    ~ImportFilesModel() override;

    void setFiles(const QList<QFileInfo> &files);
    QList<QFileInfo> filesToImport() const;
    int filesToImportCount() const { return m_filesToImportCount; }

    // Takes ownership; applies from the next setFiles.
    void setImportByDefaultFilter(ImportByDefaultFilter *filter);
    ImportByDefaultFilter *importByDefaultFilter() const { return m_importByDefaultFilter; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void countChanged(int count);

private:
    int m_filesToImportCount = 0;
    QList<Entry> m_entries;
    ImportByDefaultFilter *m_importByDefaultFilter = nullptr;
};
