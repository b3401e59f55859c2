#pragma once

#include "ui/delegates/ViewAction.h"

// A row action showing a number, such as a collection's unread badge; its
// rectangle is sized for the number.
class CountAction : public ViewAction
{
public:
    CountAction(const QModelIndex &index, int type, ViewAction::InteractionMode mode, int value);

    int value() const { return m_value; }

    // At (0, 0); a template of two digits bounds the width from above.
    static QRect rect(int value);

private:
    int m_value;
};
