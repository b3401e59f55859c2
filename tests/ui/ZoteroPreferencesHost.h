/*
 * Opens the application's preferences dialog over a library made for the test and hands out the
 * widgets a user would click. The constructor picks the form of the page through a setting and
 * makes the library the current data store, so both are in place when open() builds the dialog.
 * The lookups search the dialog opened last and need open() to have run.
 */
#pragma once

#include "common/TestTime.h"
#include "data/TestLibraryStore.h"
#include "ui/FormField.h"

#include "importExport/FolderManagerImport.h"
#include "organizer/Organizer.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "ui/preferences/AbstractPreferencesWidget.h"
#include "ui/preferences/PreferencesDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScopedPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

// The real preferences dialog over a real library store (the open library,
// whose settings hold the Zotero web credentials), with the Zotero page of
// the chosen form.
class ZoteroPreferencesHost
{
public:
    explicit ZoteroPreferencesHost(bool webLibrary)
        : importer({}, nullptr, nullptr, nullptr)
    {
        Settings::global()->setValue(Settings::Feature_ZoteroImportWithApi, webLibrary,
                                     Settings::RunOnlyStorage);
        // The deleter does nothing because library owns the store; the default one would delete it
        // a second time.
        IDatabaseService::instance()->setDataStore(
                QSharedPointer<DataStore>(library.store.data(), [](DataStore *) {}));
    }
    ~ZoteroPreferencesHost()
    {
        // The dialog goes while the data store and the setting it was built with are still in
        // place.
        dialog.reset();
        IDatabaseService::instance()->setDataStore({});
        Settings::global()->remove(Settings::Feature_ZoteroImportWithApi);
    }

    PreferencesDialog *open()
    {
        // Opening again deletes the previous dialog, so pointers taken from it end here.
        dialog.reset(new PreferencesDialog(&importer, nullptr, &organizer, library->eventLog()));
        dialog->setZoteroApiConfigurationPane();
        dialog->open();
        if (!QTest::qWaitForWindowExposed(dialog.data(), TestTime::scaled(5000)))
            qFatal("the preferences dialog did not show");
        return dialog.data();
    }

    QTabWidget *tabs() const { return formField<QTabWidget>(dialog.data(), "tabWidget"); }

    // Clicks the tab of that label, as the user does.
    AbstractPreferencesWidget *chooseTab(const QString &label) const
    {
        // The label must match the tab's text exactly; a label that is not found aborts the run.
        // The result is null when the page is not an AbstractPreferencesWidget.
        QTabWidget *widget = tabs();
        for (int i = 0; i < widget->count(); ++i) {
            if (widget->tabText(i) != label)
                continue;
            QTabBar *bar = widget->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
            // Lets events queued by the click run before the page is handed out.
            QApplication::processEvents();
            return qobject_cast<AbstractPreferencesWidget *>(widget->widget(i));
        }
        qFatal("no tab %s", qPrintable(label));
        return nullptr;
    }

    QPushButton *button(QDialogButtonBox::StandardButton which) const
    {
        return formField<QDialogButtonBox>(dialog.data(), "buttonBox")->button(which);
    }

    TestLibraryStore library;
    FolderManagerImport importer;
    Organizer organizer {Settings::global()};
    // Declared last and so destroyed before the library, importer and organizer it points to.
    QScopedPointer<PreferencesDialog> dialog;
};
