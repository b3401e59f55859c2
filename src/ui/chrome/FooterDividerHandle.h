#pragma once

#include <QSplitterHandle>

// The status bar's divider handle: a drag grip followed by a separator.
class FooterDividerHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    static QString m_dragHandleResource;

    FooterDividerHandle(Qt::Orientation orientation, QSplitter *parent);

    // The grip's width, the separator's and 3 pixels of room.
    static int handleWidth();
    void setHandleVisible(bool visible);
    bool isHandleVisible() const { return m_handleVisible; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_handleVisible = true;
};
