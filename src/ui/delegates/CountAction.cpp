#include "ui/delegates/CountAction.h"

#include <QFont>
#include <QFontMetrics>

#include "shared/system/Platform.h"

CountAction::CountAction(const QModelIndex &index, int type, ViewAction::InteractionMode mode,
                         int value)
    : ViewAction(index, type, mode)
    , m_value(value)
{
    // The static rect() hides the field of the same name.
    ViewAction::rect = CountAction::rect(value);
}

QRect CountAction::rect(int value)
{
    QFont font;
    QString text;
    QString widest;
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        font = QFont(QStringLiteral("Lucida Grande"), 10, QFont::Bold, false);
        text = QString::number(value);
        widest = QStringLiteral("xx");
    } else {
        text = QStringLiteral("(%1)").arg(value);
        widest = QStringLiteral("(xx)");
    }
    const QFontMetrics metrics(font);
    const int width = qMin(metrics.horizontalAdvance(text), metrics.horizontalAdvance(widest)) + 12;
    return QRect(0, 0, width, metrics.height());
}
