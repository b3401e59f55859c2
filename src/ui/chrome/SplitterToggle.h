#pragma once

#include <QSplitter>

class SplitterHandleToggle;

// A splitter with one fixed pane and one pane that collapses and reopens;
// where the handle stood before the last collapse survives restarts.
class SplitterToggle : public QSplitter
{
    Q_OBJECT

public:
    explicit SplitterToggle(QWidget *parent = nullptr);
    SplitterToggle(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~SplitterToggle() override;

    // Records the panes; the caller adds them to the splitter.
    void setPanes(QWidget *fixedPane, QWidget *collapsiblePane);
    bool isCollapsablePaneVisible() const;
    void ensureCollapsablePaneIsVisible();
    void ensureCollapsablePaneIsNotVisible();
    // The position the handle goes back to on reopening; -1 when unknown.
    int handlePosition() const { return m_handlePosition; }

public slots:
    void togglePaneVisibility();

protected:
    QSplitterHandle *createHandle() override;

private:
    void readHandlePosition();
    int collapsiblePaneSize() const;
    void resetHandleArrow();

    QWidget *m_collapsiblePane = nullptr;
    QWidget *m_fixedPane = nullptr;
    int m_handlePosition = -1;
    SplitterHandleToggle *m_handle = nullptr;
};
