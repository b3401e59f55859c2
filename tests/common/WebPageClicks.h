#pragma once

#include <QPoint>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>
#include <optional>

#include "common/TestTime.h"

// Script results and mouse clicks on a web view's page, for tests that
// drive pages as a user does.
namespace WebPageClicks {

inline QVariant evaluate(QWebEngineView &view, const QString &script)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    view.page()->runJavaScript(script, [result](const QVariant &value) { *result = value; });
    if (!TestTime::waitFor([&] { return result->has_value(); }, 10000))
        return QVariant();
    return **result;
}

// Clicks the element with the mouse: scripted clicks carry no user gesture,
// and the engine opens other schemes only on one.
inline bool clickElement(QWebEngineView &view, const QString &id,
                         Qt::MouseButton button = Qt::LeftButton, QPoint *at = nullptr)
{
    const QVariantList box
            = evaluate(view,
                       QStringLiteral("(function(){var e=document.getElementById('%1');"
                                      "if(!e)return [];var r=e.getBoundingClientRect();"
                                      "return [r.left, r.top, r.width, r.height];})()")
                               .arg(id))
                      .toList();
    QWidget *surface = view.focusProxy();
    if (box.size() != 4 || !surface)
        return false;
    const QPoint centre(int(box.at(0).toDouble() + box.at(2).toDouble() / 2),
                        int(box.at(1).toDouble() + box.at(3).toDouble() / 2));
    QTest::mouseMove(surface, centre);
    QTest::qWait(100);
    QTest::mouseClick(surface, button, Qt::NoModifier, centre);
    if (at)
        *at = centre;
    return true;
}

} // namespace WebPageClicks
