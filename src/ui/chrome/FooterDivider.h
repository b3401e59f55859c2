#pragma once

#include <QSplitter>

// The splitter inside the status bar; its handle lines up with the window's
// left-pane splitter.
class FooterDivider : public QSplitter
{
    Q_OBJECT

public:
    explicit FooterDivider(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    static int handleWidth();
    void setHandleVisible(bool visible);

protected:
    QSplitterHandle *createHandle() override;
};
