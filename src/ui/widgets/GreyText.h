#pragma once

class QPainter;
class QPoint;
class QString;
class QWidget;

// Paints a grey hint text into an input widget, where its own text would sit.
namespace GreyText {

// Upright and UprightToo both paint the hint upright; KeepFontStyle (and any
// other value) keeps the widget font's style.
enum ItalicMode { Upright = 0, UprightToo = 1, KeepFontStyle = 2 };
enum FocusMode { HideWhenFocused = 0, ShowWhenFocused = 1 };

void drawGreyText(QPainter *painter, QWidget *widget, const QString &text, int leftTextEdge,
                  const QPoint &offset, ItalicMode italicMode, FocusMode focusMode);

} // namespace GreyText
