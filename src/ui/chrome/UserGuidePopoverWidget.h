#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>

class EventLog;
class PopoverWidget;
class QLabel;
class QPushButton;
class QWidget;

// A three-step guide for new users in a popover over the main window, its
// arrow pointing at the part of the window each step explains. Every click
// is recorded as a usage event; the import buttons ask the window to import.
class UserGuidePopoverWidget : public QWidget
{
    Q_OBJECT

public:
    enum Pages { Invalid = -1, Page_0 = 0, Page_1 = 1, Page_2 = 2, Page_3 = 3, Count = 4 };

    // The storage anchor must not be null; the event log may be (no library
    // open) and is read again for each click, so it can be set later.
    UserGuidePopoverWidget(QWidget *mainWindow, QWidget *addAnchor, QWidget *storageAnchor,
                           QWidget *helpAnchor, QWidget *parent = nullptr);

    void setEventLog(EventLog *eventLog);
    // A widget of the window the popover must leave in view (the notice
    // bar under the tool bar); it may be null.
    void setKeepClear(QWidget *widget);
    int currentPage() const { return m_currentPage; }
    PopoverWidget *popover() const { return m_popover; }
    void setCurrentPage(int step);

    static QIcon nextIcon();
    static QIcon closeIcon();

public slots:
    void displayNewOnboarding();
    void linkActivated(const QString &link);

signals:
    void displaySignal();
    // The window shows its import dialog for the bibliography formats with
    // this format's filter chosen, and imports into the current collection.
    void importRequested(const QString &format);

private slots:
    void display();
    void trackButtonClick();
    void page0AltContentBiTeXButtonClicked();
    void page0AltContentEndNoteButtonClicked();
    void page0AltContentRISButtonClicked();

private:
    void buildForm();
    void recordInteraction(const QString &action);
    QWidget *pageWidget(int step) const;

    QWidget *m_mainWindow;
    int m_currentPage = Invalid;
    QPointer<QWidget> m_addAnchor;
    QPointer<QWidget> m_storageAnchor;
    QPointer<QWidget> m_helpAnchor;
    QPointer<QWidget> m_keepClear;
    PopoverWidget *m_popover;
    QPointer<EventLog> m_eventLog;

    QLabel *m_titleText = nullptr;
    QPushButton *m_closeButton = nullptr;
    QWidget *m_page0 = nullptr;
    QWidget *m_page1 = nullptr;
    QWidget *m_page2 = nullptr;
    QPushButton *m_dots[3] = {};
    QPushButton *m_nextButton = nullptr;
};
