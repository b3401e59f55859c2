#pragma once

#include <QPointer>
#include <QWidget>

// Shows a translucent live copy of another widget, for instance while that
// widget is dragged or fades out.
class GhostWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)

public:
    explicit GhostWidget(QWidget *parent = nullptr);

    // Not owned; the ghost shows nothing once the source is gone.
    void setSource(QWidget *source);
    QWidget *source() const { return m_source; }

    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_source;
    double m_opacity = 1.0;
};
