#pragma once

#include <QApplication>
#include <QImage>

#include "ui/widgets/LineEditWithHint.h"

// Tells whether a line edit paints its hint: grabbed with its hint and without
// it, the two pictures differ exactly when the hint is shown. A steady text
// cursor (flash time 0, for the holder's lifetime) keeps two grabs of a
// focused line edit alike.
class HintProbe
{
public:
    HintProbe()
        : m_cursorFlashTime(QApplication::cursorFlashTime())
    {
        QApplication::setCursorFlashTime(0);
    }
    ~HintProbe() { QApplication::setCursorFlashTime(m_cursorFlashTime); }
    HintProbe(const HintProbe &) = delete;
    HintProbe &operator=(const HintProbe &) = delete;

    static bool hintIsShown(LineEditWithHint *edit)
    {
        const QString hint = edit->hint();
        const QImage withHint = edit->grab().toImage();
        edit->setHint(QString());
        const QImage withoutHint = edit->grab().toImage();
        edit->setHint(hint);
        return withHint != withoutHint;
    }

private:
    int m_cursorFlashTime;
};
