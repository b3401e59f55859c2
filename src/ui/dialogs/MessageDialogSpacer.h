#pragma once

#include <QSpacerItem>

// Marks the spacer through which MessageDialog keeps its minimum width, so
// that the dialog finds it again among its layout's items.
class MessageDialogSpacer : public QSpacerItem
{
public:
    MessageDialogSpacer();
    ~MessageDialogSpacer() override;
};
