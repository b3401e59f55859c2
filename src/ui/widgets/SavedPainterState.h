#pragma once

class QPainter;

// Saves a painter's state and restores it when it goes out of scope.
class SavedPainterState
{
public:
    explicit SavedPainterState(QPainter *painter);
    ~SavedPainterState();
    SavedPainterState(const SavedPainterState &) = delete;
    SavedPainterState &operator=(const SavedPainterState &) = delete;

private:
    QPainter *m_painter;
};
