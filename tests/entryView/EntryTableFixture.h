#pragma once

#include <QHeaderView>
#include <QTest>
#include <QWidget>

#include "common/TestTime.h"
#include "TestEntryProvider.h"
#include "entryView/EntryController.h"
#include "entryView/EntryModel.h"
#include "entryView/EntryView.h"

// A shown window with an entry table over a test provider.
struct EntryTableFixture
{
    explicit EntryTableFixture(const QVector<EntryColumnInfo> &columns, int rows = 0,
                               QSize size = QSize(500, 300))
        : provider(columns, rows)
    {
        window.resize(size);
        controller = new EntryController(&window);
        view()->setGeometry(QRect(QPoint(0, 0), size));
        window.show();
    }

    // Sets the provider and waits for its rows.
    bool start()
    {
        if (!QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)))
            return false;
        controller->setProvider(&provider);
        return TestTime::waitFor(
                [this] { return controller->model()->rowCount() == provider.entries().size(); });
    }

    EntryView *view() const { return controller->view(); }
    QHeaderView *header() const { return controller->view()->horizontalHeader(); }
    QModelIndex index(int row, int column) const { return controller->model()->index(row, column); }
    QPoint sectionPoint(int section, int offset = 5) const
    {
        return QPoint(header()->sectionViewportPosition(section) + offset, header()->height() / 2);
    }

    // Declared first so that it goes last: the view and its widgets go before
    // the provider and its delegates.
    TestEntryProvider provider;
    QWidget window;
    EntryController *controller = nullptr;
};
