#pragma once

#include "ui/details/PeopleEdit.h"

// The people editor of the details pane: one person per line; unfocused it
// shows the first three people in short and " et al.".
class PeopleTextEdit : public PeopleEdit
{
    Q_OBJECT

public:
    explicit PeopleTextEdit(QWidget *parent = nullptr);

    QString inactiveText() const override;
    bool isSeparatorKey(Qt::Key key) const override;
};
