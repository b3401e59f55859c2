#pragma once

#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QSet>

class QAbstractItemView;

namespace Corvanta {

// A table header whose sections share the view's width by stretch factors
// (fixed sections keep their width), and that keeps saved layouts by key.
class StretchHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    // Bits of what restoreState brought back.
    enum RestoredState { SortIndicatorRestored = 2, SectionSizesRestored = 4 };

    explicit StretchHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~StretchHeaderView() override;

    void setMainAbstractItemView(QAbstractItemView *view);
    // On, the sections are fitted again whenever the width changes.
    void setDynamicResize(bool dynamic);
    bool dynamicResize() const { return m_dynamicResize; }
    // A factor above 0 makes the section stretch; 0 keeps it fixed.
    void setStretchFactor(int section, double factor);
    double stretchFactor(int section) const { return m_stretchFactors.value(section, 0); }
    using QHeaderView::setMinimumSectionSize;
    void setMinimumSectionSize(int section, int pixels);
    int minimumSectionSize(int section) const;
    // The width a section's header contents ask for; with fixedSection, the
    // width of a fixed section without a width of its own.
    int sectionSizeFromContents(int section, bool fixedSection) const;
    // Fits the shown sections to the available width, once.
    void smartResizeColumns();
    // The width a column goes back to when the view resets its layout.
    void setColumnDefaultSize(int column, int width);
    int columnDefaultSize(int column) const { return m_defaultSizes.value(column, -1); }
    // Sections the user dragged to a width of their own.
    bool isUserResized(int section) const { return m_userResized.contains(section); }
    // Forgets those, so that the program may size every section again.
    void resetUserResizedState();

    using QHeaderView::restoreState;
    using QHeaderView::saveState;
    // Keeps the layout (sizes, order, hidden sections, sort indicator) under
    // the key in the application's settings.
    void saveState(const QString &key) const;
    // An OR of RestoredState; 0 when nothing was saved under the key.
    int restoreState(const QString &key);

protected:
    void resizeEvent(QResizeEvent *event) override;
    using QHeaderView::sectionSizeFromContents;

private:
    int availableWidth() const;

    QPointer<QAbstractItemView> m_view;
    bool m_dynamicResize = false;
    bool m_fitting = false;
    QHash<int, double> m_stretchFactors;
    QHash<int, int> m_minimumSizes;
    QHash<int, int> m_defaultSizes;
    QSet<int> m_userResized;
};

} // namespace Corvanta
