/*
 * Starts the spacer at 0 by 0; MessageDialog sets its width later through changeSize().
 */
#include "ui/dialogs/MessageDialogSpacer.h"

MessageDialogSpacer::MessageDialogSpacer()
    : QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding)
{ }

MessageDialogSpacer::~MessageDialogSpacer() = default;
