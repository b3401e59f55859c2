#pragma once

#include <QAbstractListModel>
#include <QBasicTimer>
#include <QList>
#include <QMap>
#include <QMimeData>
#include <QSet>
#include <QVariant>

#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "libCorvanta/CaseInsensitiveString.h"

class QUndoStack;

// The distinct values of one or more document fields over the documents of
// a source model (authors, tags, publications...), de-duplicated and sorted
// ignoring case, optionally led by "All". Dragging values onto another value
// merges them into it in every document, as one undoable command.
class FieldsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum CatchAllMode { CatchAllRow = 0, NoCatchAllRow = 1 };

    // The dragged values of one field; they travel as the object itself, so
    // the format is understood only inside the running program.
    class MimeData : public QMimeData
    {
    public:
        MimeData(DocumentEnums::Field field, const QList<QVariant> &values);

        DocumentEnums::Field field() const { return m_field; }
        QList<QVariant> values() const { return m_values; }
        static QString mimeType();

        QStringList formats() const override;
        bool hasFormat(const QString &mimeType) const override;

    private:
        DocumentEnums::Field m_field;
        QList<QVariant> m_values;
    };

    FieldsModel(DocumentEnums::Field field, QUndoStack *undoStack, CatchAllMode mode = CatchAllRow,
                QObject *parent = nullptr);
    FieldsModel(const QList<DocumentEnums::Field> &fields, QUndoStack *undoStack,
                CatchAllMode mode = CatchAllRow, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model);
    QList<DocumentEnums::Field> fields() const { return m_fields; }
    bool needsUpdate() const { return m_needsUpdate; }
    QStringList displayedStrings() const { return m_displayedStrings; }
    void setDynamicUpdate(bool on);

    // Gives every followed document holding one of values the target
    // instead; false when no document changed (nothing is pushed).
    bool doMerge(DocumentEnums::Field field, const QList<QVariant> &values, const QVariant &target);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

public slots:
    // Reads the whole source at once when it changed since the last time.
    void update();
    void scheduleUpdate();
    void documentsModelReset();
    void documentRowsInserted(const QModelIndex &parent, int start, int end);
    void documentRowsAboutToBeRemoved(const QModelIndex &parent, int start, int end);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    using ValueMap = QMap<Corvanta::CaseInsensitiveString, QVariant>;

    void collect(const Document::Pointer &document, ValueMap &values) const;
    static void addValue(ValueMap &values, const QString &text, const QVariant &value);
    void collectRows(int first, int end, ValueMap &values) const;
    // One slice of a pass over the source, the next one queued; the values
    // are shown once the pass is through.
    void updateSlice();
    void updateValues();
    QVariant storedValue(int row) const;

    QAbstractItemModel *m_sourceModel = nullptr;
    QList<DocumentEnums::Field> m_fields;
    ValueMap m_catchAll;
    ValueMap m_values;
    QStringList m_displayedStrings;
    QSet<Document::Pointer> m_followedDocuments;
    QUndoStack *m_undoStack = nullptr;
    bool m_needsUpdate = false;
    bool m_dynamicUpdate = false;
    QBasicTimer m_timer;
    // The next row of a pass under way, -1 when none; what it collected.
    int m_nextRow = -1;
    ValueMap m_collected;
};
