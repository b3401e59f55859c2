#pragma once

#include <QCheckBox>
#include <QIcon>
#include <QObject>

#include "entryView/SimpleWidgetCellDelegate.h"

// A check box centred in its cell, checked when the row's text of the column
// is "yes"; a click writes "yes" or "no" back through the view's model.
class CheckboxCellDelegate : public QObject, public SimpleWidgetCellDelegate
{
    Q_OBJECT

public:
    // A 16 by 16 box drawn with the two icons, or the standard way when
    // either is missing.
    class CustomCheckBox : public QCheckBox
    {
    public:
        CustomCheckBox(QWidget *parent, const QString &onIconPath, const QString &offIconPath);

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        QIcon m_onIcon;
        QIcon m_offIcon;
    };

    CheckboxCellDelegate(const QString &onIconPath, const QString &offIconPath);
    ~CheckboxCellDelegate() override;

    QWidget *widget() override;

public slots:
    void clicked(bool on);

protected:
    void onInit(QWidget *parent, QTableView *view) override;
    void onUpdateEntry(const Entry &entry, int row, int column) override;

private:
    CustomCheckBox *m_checkBox = nullptr;
    QString m_onIconPath;
    QString m_offIconPath;
};
