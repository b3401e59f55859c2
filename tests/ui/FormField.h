#pragma once

#include <QLatin1String>
#include <QWidget>

// The form's widget of that object name; ends the test run when the form
// has none, so a renamed widget cannot pass unnoticed.
template<class T>
T *formField(QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}
