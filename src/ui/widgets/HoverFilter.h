#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

// Tells when a drag rests over a widget: hovered() comes 200 ms after a drag
// entered, when the left button is still held over the widget. The owner
// installs the filter on the widget.
class HoverFilter : public QObject
{
    Q_OBJECT

public:
    explicit HoverFilter(QWidget *widget);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void hovered();

private slots:
    void checkEmitHovered();

private:
    QTimer m_timer;
    QWidget *m_widget;
};
