/*
 * Gives the pages a common constructor and an initialize() that does nothing unless overridden.
 */
#include "AbstractPreferencesWidget.h"

AbstractPreferencesWidget::AbstractPreferencesWidget(QWidget *parent)
    : QWidget(parent)
{ }

void AbstractPreferencesWidget::initialize() { }

#include "moc_AbstractPreferencesWidget.cpp"
