#pragma once

#include <QWidget>

// The find bar's content strip: the style's background with a one-pixel rule
// along its bottom edge.
class SearchBarCentralWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SearchBarCentralWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
