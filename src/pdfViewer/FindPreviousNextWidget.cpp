/*
 * Builds the find strip's controls and keeps them in step with the search. The strip looks for
 * nothing itself: clicks leave as signals, and results come back through setMatchState, which
 * updates the label and both buttons together. An event filter on the parent makes the strip
 * follow the parent's width.
 */
#include "FindPreviousNextWidget.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "pdfViewer/SearchBarCentralWidget.h"
#include "ui/widgets/ImageButton.h"

// Outside any namespace: the resource's registration function is global.
static void initFindBarResources()
{
    // A function-local static is initialised once, so further strips do not register the icons
    // again.
    static const bool registered = [] {
        Q_INIT_RESOURCE(pdfViewerIcons);
        return true;
    }();
    Q_UNUSED(registered)
}

FindPreviousNextWidget::FindPreviousNextWidget(QWidget *parent)
    : SlidingContainerWidget(parent)
{
    initFindBarResources();
    setSlideDuration(200);
    auto *central = new SearchBarCentralWidget(this);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    // Both buttons start without a parent; they get central as theirs when their row joins
    // m_layout below.
    m_previousButton = new QPushButton(tr("Previous"));
    m_previousButton->setAttribute(Qt::WA_MacMiniSize);
    m_nextButton = new QPushButton(tr("Next"));
    m_nextButton->setAttribute(Qt::WA_MacMiniSize);
    buttonRow->addWidget(m_previousButton);
    buttonRow->addWidget(m_nextButton);
    connect(m_previousButton, &QPushButton::clicked, this, &FindPreviousNextWidget::findPrevious);
    connect(m_nextButton, &QPushButton::clicked, this, &FindPreviousNextWidget::findNext);

    m_statusLabel = new QLabel(central);
    QFont labelFont = m_statusLabel->font();
    labelFont.setPointSize(11);
    m_statusLabel->setFont(labelFont);

    m_closeButton = new ImageButton(QSize(16, 16), central);
    QIcon closeIcon(QStringLiteral(":/icons/misc/actions/close-normal.png"));
    closeIcon.addFile(QStringLiteral(":/icons/misc/actions/close-mouseover.png"), QSize(),
                      QIcon::Active, QIcon::Off);
    closeIcon.addFile(QStringLiteral(":/icons/misc/actions/close-pressed.png"), QSize(),
                      QIcon::Normal, QIcon::On);
    m_closeButton->setIcon(closeIcon);
    connect(m_closeButton, &ImageButton::clicked, this, &FindPreviousNextWidget::closeSearch);

    // Keeps the controls clear of the viewer's vertical scroll bar.
    int rightMargin = 5;
    // Under a parent that is no scroll area the margin stays 5; with a scroll bar 15 wide it
    // becomes 20.
    if (auto *scrollArea = qobject_cast<QAbstractScrollArea *>(parent))
        rightMargin += scrollArea->verticalScrollBar()->sizeHint().width();
    m_layout = new QHBoxLayout(central);
    m_layout->setContentsMargins(5, 0, rightMargin, 0);
    m_layout->addStretch();
    m_layout->addWidget(m_statusLabel);
    m_layout->addLayout(buttonRow);
    m_layout->addWidget(m_closeButton);
    m_layout->addSpacing(5);

    setCentralWidget(central);
    // The filter reports later resizes only, so the first width is set here. It comes after
    // setCentralWidget, as resizeToParentWidth returns early without a central widget.
    resizeToParentWidth();
    if (parent)
        parent->installEventFilter(this);
}

// The index counts from 0, the label from 1: index 2 of 7 reads "Showing match 3 of 7".
void FindPreviousNextWidget::setMatchState(int matchIndex, int matchCount, const QString &query)
{
    m_matchIndex = matchIndex;
    m_matchCount = matchCount;
    m_query = query;
    if (matchCount != 0)
        m_statusLabel->setText(tr("Showing match %1 of %2").arg(matchIndex + 1).arg(matchCount));
    else if (!query.isEmpty())
        m_statusLabel->setText(tr("No matches for the phrase '%1'").arg(query));
    else
        m_statusLabel->setText(tr("No matches"));
    m_previousButton->setEnabled(matchCount > 0);
    m_nextButton->setEnabled(matchCount > 0);
    // Sent last, so a slot that reads matchIndex() or query() finds the new values.
    emit matchStateChanged();
}

void FindPreviousNextWidget::resizeToParentWidth()
{
    QWidget *parent = parentWidget();
    QWidget *central = centralWidget();
    if (!parent || !central)
        return;
    // Only the width follows the parent; the strip keeps its height and gives central the same.
    central->resize(parent->width(), height());
    resize(central->width(), height());
}

bool FindPreviousNextWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        resizeToParentWidth();
    // The resize is only observed here; whether an event is held back is left to the base class.
    return SlidingContainerWidget::eventFilter(watched, event);
}

void FindPreviousNextWidget::closeSearch()
{
    rollUp();
    emit closeClicked();
}

#include "moc_FindPreviousNextWidget.cpp"
