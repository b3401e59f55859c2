#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps one child widget centred over the widget it watches, whenever that
// widget is resized.
class WidgetResizeEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit WidgetResizeEventFilter(QObject *parent = nullptr);

    // The filter is installed on the watched widget by the caller.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

public slots:
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_child;
};
