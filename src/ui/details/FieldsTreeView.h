#pragma once

#include <QTreeView>

class QSplitter;

// The list of a field's distinct values beside the documents list. Dropping
// values onto another value merges them into it, after a confirmation the
// user can switch off.
class FieldsTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit FieldsTreeView(QSplitter *parent = nullptr);

protected:
    void dropEvent(QDropEvent *event) override;

private:
    bool askMerge(QDropEvent *event);
};
