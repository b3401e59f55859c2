/*
 * Shows the one registered widget that is chosen, checks its toggle button, and hides the whole
 * bar when none is chosen. Every change of choice goes through setVisibleWidget(), which updates
 * widgets, buttons and the bar together. It touches only what is registered already, so
 * setWidget() and setButton() belong before loadSettings(). The choice is stored when the bar is
 * destroyed.
 */
#include "ui/chrome/WidgetSelectorBar.h"

#include <QMetaEnum>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/settings/Settings.h"

WidgetSelectorBar::WidgetSelectorBar(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}

WidgetSelectorBar::~WidgetSelectorBar()
{
    saveSettings();
}

void WidgetSelectorBar::setWidget(VisibleWidget key, QWidget *widget)
{
    // operator[] adds a missing entry with both pointers null, so a widget and its button can come
    // in either order.
    m_widgets[key].first = widget;
    layout()->addWidget(widget);
}

void WidgetSelectorBar::setButton(VisibleWidget key, QPushButton *button)
{
    m_widgets[key].second = button;
}

void WidgetSelectorBar::setVisibleWidget(VisibleWidget key)
{
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        const bool chosen = it.key() == key;
        if (QPushButton *button = it.value().second)
            button->setChecked(chosen);
        if (QWidget *widget = it.value().first)
            widget->setVisible(chosen);
    }
    m_visibleWidget = key;
    updateVisibility();
}

void WidgetSelectorBar::updateVisibility()
{
    setVisible(m_visibleWidget != NoWidget);
}

void WidgetSelectorBar::buttonActivated(QPushButton *button)
{
    VisibleWidget key = NoWidget;
    for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it) {
        if (it.value().second == button) {
            key = VisibleWidget(it.key());
            break;
        }
    }
    const VisibleWidget previous = m_visibleWidget;
    // A click on the button of the widget on show closes it: with FilterWidget shown, key equals
    // the current choice, so NoWidget is set and visibilityChange(false) goes out.
    setVisibleWidget(key == m_visibleWidget ? NoWidget : key);
    emit visibilityChange(key != previous);
}

void WidgetSelectorBar::loadSettings()
{
    const QString stored
            = Settings::global()->value(Settings::View_filterQuickshareMode).toString();
    const QMetaEnum keys = QMetaEnum::fromType<VisibleWidget>();
    // A missing or unknown stored name leaves the filter widget chosen.
    VisibleWidget chosen = FilterWidget;
    for (int i = 0; i < keys.keyCount(); ++i) {
        if (stored.compare(QLatin1String(keys.key(i)), Qt::CaseInsensitive) == 0) {
            chosen = VisibleWidget(keys.value(i));
            break;
        }
    }
    setVisibleWidget(chosen);
}

void WidgetSelectorBar::saveSettings() const
{
    // Stored as the key's name, which loadSettings() looks up again ignoring case.
    const char *name = QMetaEnum::fromType<VisibleWidget>().valueToKey(m_visibleWidget);
    Settings::global()->setValue(Settings::View_filterQuickshareMode, QString::fromLatin1(name),
                                 Settings::PersistentStorage);
}

#include "moc_WidgetSelectorBar.cpp"
