#pragma once

#include <QTimeLine>
#include <QWidget>

class Throbber;

// A widget that shows a Throbber while it runs and nothing while it is
// stopped.
class ThrobberWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ThrobberWidget(QWidget *parent = nullptr);
    ~ThrobberWidget() override;

    Throbber *throbber() const { return m_throbber; }
    QSize sizeHint() const override;
    // True lets the spinner follow the widget's size; false keeps it at the
    // size hint.
    void setFixedSizedContent(bool fixedSizedContent);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void throbberStateChanged(QTimeLine::State state);

private:
    Throbber *m_throbber;
};
