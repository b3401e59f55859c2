#pragma once

#include <QObject>

#include "entryView/SimpleWidgetCellDelegate.h"

class QPushButton;

// A push button covering its cell that shows the row's icon and is hidden
// for a row without one; reports pushes with the row and column it shows.
class ButtonCellDelegate : public QObject, public SimpleWidgetCellDelegate
{
    Q_OBJECT

public:
    explicit ButtonCellDelegate(const QString &iconPath);
    ~ButtonCellDelegate() override;

    QWidget *widget() override;

signals:
    void buttonPushed(int rowIndex, int columnIndex);

public slots:
    void pushed();

protected:
    void onInit(QWidget *parent, QTableView *view) override;
    void onUpdateEntry(const Entry &entry, int row, int column) override;

private:
    QPushButton *m_button = nullptr;
    int m_entryColumn = -1;
    int m_entryRow = -1;
    QString m_iconPath;
};
