#pragma once

#include <QList>
#include <QStatusBar>
#include <QTimer>

class FooterDivider;
class QHBoxLayout;
class QLabel;
class QLayout;

// The main window's footer, split like the window above it: buttons under the
// collections pane, a drag handle, then the message and the job progress.
// Beside a PDF it shows either the message centred over the PDF or the jobs.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    enum Mode { FullMode = 0, MessageMode = 1, ProgressMode = 2 };
    Q_ENUM(Mode)

    explicit StatusBar(QWidget *parent = nullptr);

    void addLeftAlignedWidget(QWidget *widget);
    QWidget *leftAlignedWidget() const;
    void addWidgetAfterHandle(QWidget *widget);
    void addRightAlignedWidget(QWidget *widget);
    void insertSpacingAfterHandle(int spacing);

    void setMessageVisible(bool visible);
    bool isMessageVisible() const { return m_messageVisible; }
    QString message() const;
    int footerDividerPosition() const;
    void setWidthForMessage(int width);
    int widthForMessage() const { return m_widthForMessage; }
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setContentsHeight(int height);
    int platformCorrection() const { return 3; }
    bool shouldPaintTopLine() const { return true; }
    FooterDivider *divider() const { return m_divider; }

    static void paintSeparatorLines(QPainter *painter, int x);
    static int separatorLinesWidth() { return 3; }

public slots:
    void showMessage(const QString &message, int timeout);
    void showMessage(const QString &message);
    void clearMessage();
    void moveSplitter(int pos);

signals:
    void splitterMoved(int pos, int index);
    void sizeChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupLayout(QLayout *layout, bool topLevel);

    FooterDivider *m_divider;
    QLabel *m_messageLabel;
    QTimer m_messageTimer;
    QHBoxLayout *m_messageLayout;
    int m_widthForMessage = 0;
    QList<QWidget *> m_widgetsAfterHandle;
    Mode m_mode = FullMode;
    bool m_messageVisible = true;
};
