#pragma once

#include <QFlags>
#include <QList>
#include <QUrl>
#include <QVariantMap>
#include <QVector>

#include <vector>

#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "entryView/EntryProvider.h"

class BasicCellDelegate;
class BasicHeaderDelegate;
class DocumentsModel;
class QAbstractProxyModel;

extern const char BASIC_HEADER[];
extern const char BASIC_CELL[];
extern const char BUTTON_CELL[];
extern const char CHECKBOX_CELL[];
extern const char *const PAINT_CONFIG_FILE_NAME;

// The whole text of a resource file; null when it cannot be read.
QString readResourceIntoString(const QString &name);

// Feeds the main document list: nine fixed columns over the rows of the
// search filter, texts made only for the rows the view asks for, and cells
// drawn by delegates configured from "doc-entryview-config.json".
class DocEntryProvider : public EntryProvider
{
    Q_OBJECT

public:
    struct DocColumnInfo
    {
        DocColumnInfo() = default;
        DocColumnInfo(DocumentEnums::Field field, const EntryColumnInfo &info)
            : field(field)
            , info(info)
        { }
        DocumentEnums::Field field = DocumentEnums::NullField;
        EntryColumnInfo info;
    };

    enum UpdateFlag { RefreshEntries = 1, Resort = 2 };
    Q_DECLARE_FLAGS(Update, UpdateFlag)

    // The filter is a sorting proxy over the documents model.
    DocEntryProvider(DocumentsModel *model, QAbstractProxyModel *filter, QObject *parent);
    ~DocEntryProvider() override;

    QVector<EntryColumnInfo> getAllAvailableColumns() override;
    EntryHeaderDelegate *createHeaderDelegate(const QString &name, int column) override;
    EntryCellDelegate *createCellDelegate(const QString &name, int column) override;
    EntryQuery *createQueryObject() override;
    void processQuery(EntryQuery *query) override;
    Entry &getEntry(int row) override;
    bool setEntry(int row, const Entry &entry) override;
    bool isReadOnly(int row) override;
    QVariant tooltip(int row, int column) override;
    QStringList mimeTypes() override;
    QMimeData *mimeData(const QList<int> &rows) override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    Document::Pointer documentForRow(int row) const;
    int columnForField(DocumentEnums::Field field) const;

signals:
    void openFile(const Document::Pointer &document);
    void urlsDropped(const QList<QUrl> &urls, const QString &source);

public slots:
    void refreshEntryCount();
    void refreshEntryContents();
    void delegateButtonPushed(int row, int column);

private:
    void processChanges(Update flags);
    void forgetEntries();
    void sortSourceModel();
    QVariantMap columnConfig(int column) const;

    std::vector<Entry> m_entries;
    // The generation each entry was made in: an entry of an older one
    // belongs to a row that may have moved since.
    std::vector<quint64> m_entryGenerations;
    quint64 m_generation = 0;
    // Rows came, went or moved since the view was last told.
    bool m_rowsMoved = false;
    // The count the view was told.
    int m_entryCount = 0;
    Entry m_invalidEntry;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_viewVisible = true;
    QVector<DocColumnInfo> m_docColumns;
    DocumentsModel *m_documentsModel;
    QAbstractProxyModel *m_searchFilter;
    QVariantMap m_paintConfig;
    QVector<BasicHeaderDelegate *> m_basicHeaderDelegates;
    QVector<BasicCellDelegate *> m_basicCellDelegates;
    QVector<EntryCellDelegate *> m_widgetCellDelegates;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DocEntryProvider::Update)
