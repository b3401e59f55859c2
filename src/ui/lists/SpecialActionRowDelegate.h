#pragma once

#include <QPointer>

#include "shared/text/FormattedText.h"
#include "ui/widgets/StyledItemDelegate.h"

class QAbstractItemView;
class QTableView;
class Throbber;

// Draws the one special row at the end of a result list: a centred line of
// text ("Load more results..." or that nothing was found) in one column, or
// a spinner there while a request runs.
class SpecialActionRowDelegate : public StyledItemDelegate
{
    Q_OBJECT

public:
    explicit SpecialActionRowDelegate(QObject *parent = nullptr);

    void setText(const QString &html);
    // Takes over the row of the view.
    void setOnRow(QTableView *view, int row);
    // Gives the row back to the view's own delegate.
    void clearFromCurrentRow();
    // The plain text shown on the row.
    QString text() const { return m_text.text(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

public slots:
    void showThrobber();
    void hideThrobber();
    void onThrobberAnimation();

private:
    int m_column = 2;
    int m_row = -1;
    bool m_showThrobber = false;
    FormattedText m_text;
    Throbber *m_throbber;
    // The view may go before the delegate.
    QPointer<QAbstractItemView> m_view;
};
