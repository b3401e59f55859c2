/*
 * Pairs save() with restore(); the painter must outlive this object.
 */
#include "SavedPainterState.h"

#include <QPainter>

SavedPainterState::SavedPainterState(QPainter *painter)
    : m_painter(painter)
{
    m_painter->save();
}

SavedPainterState::~SavedPainterState()
{
    m_painter->restore();
}
