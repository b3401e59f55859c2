#pragma once

#include "ui/onboarding/OnBoardingDialog.h"
#include "ui/widgets/PaddedLabel.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

// A part of the wizard's form by its object name, as the tests reach it.
template<typename Part>
Part *onBoardingPart(OnBoardingDialog *dialog, const char *name)
{
    Part *part = dialog->findChild<Part *>(QLatin1String(name));
    if (!part)
        qFatal("The wizard has no %s", name);
    return part;
}
