/*
 * Holds one colour and announces it through colorChanged(), both when a new one is chosen and when
 * the action is triggered, which repeats the stored colour.
 */
#include "ColorSelectorAction.h"

#include "localData/Annotation.h"

ColorSelectorAction::ColorSelectorAction(QObject *parent)
    : QWidgetAction(parent)
    , m_color(Annotation::defaultColor())
{
    connect(this, &QAction::triggered, this, &ColorSelectorAction::triggeredEntry);
}

void ColorSelectorAction::updateColor(const QColor &color)
{
    m_color = color;
    emit colorChanged(color);
}

void ColorSelectorAction::triggeredEntry()
{
    emit colorChanged(m_color);
}

#include "moc_ColorSelectorAction.cpp"
