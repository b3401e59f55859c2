#pragma once

#include "ui/details/PeopleEdit.h"

// All persons on one line, separated by "; ", for item delegates and forms
// that edit a people value in one row.
class PeopleLineEdit : public PeopleEdit
{
    Q_OBJECT
    Q_PROPERTY(QList<QStringList> people READ people WRITE setPeople USER true)

public:
    explicit PeopleLineEdit(QWidget *parent = nullptr);

    void setPeople(const QList<QStringList> &persons);
    bool isSeparatorKey(Qt::Key key) const override;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
};
