#pragma once

#include <QString>

#include "ui/widgets/SlidingContainerWidget.h"

class ImageButton;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The strip that slides down over the PDF viewer during a text search: it
// shows which match of how many is current, steps with Previous and Next and
// closes the search. It keeps itself as wide as its parent, the viewer.
class FindPreviousNextWidget : public SlidingContainerWidget
{
    Q_OBJECT

public:
    explicit FindPreviousNextWidget(QWidget *parent);

    void setMatchState(int matchIndex, int matchCount, const QString &query);
    int matchIndex() const { return m_matchIndex; }
    int matchCount() const { return m_matchCount; }
    QString query() const { return m_query; }

    void resizeToParentWidth();

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void closeSearch();

signals:
    void findNext();
    void findPrevious();
    void closeClicked();
    void matchStateChanged();

private:
    int m_matchIndex = 0;
    int m_matchCount = 0;
    QString m_query;
    QPushButton *m_previousButton;
    QPushButton *m_nextButton;
    QLabel *m_statusLabel;
    ImageButton *m_closeButton;
    QHBoxLayout *m_layout;
};
