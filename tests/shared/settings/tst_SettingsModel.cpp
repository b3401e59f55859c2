/*
 * Checks the two-column table model over Settings: row order, headers, values, editing, resetting,
 * and the name matching and ordering helpers. The tests that need a model build a local Settings
 * over the shared m_store and wrap it in a SettingsModel, so a change can be made on one side and
 * observed on the other. Rows are looked up by setting name through rowOf(), which keeps these
 * tests independent of row numbers. Signal spies are attached just before the calls whose
 * notifications are counted.
 */
#include "common/TestRegistry.h"

#include <QFont>
#include <QSignalSpy>
#include <QtTest>

#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/settings/SettingsModel.h"

class SettingsModelTest : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can record an argument of type Settings::Key only when that name is known to the
    // meta-type system. Qt Test runs this once, before the first test that spies on Settings.
    void initTestCase() { qRegisterMetaType<Settings::Key>("Settings::Key"); }

    // Qt Test calls this before every test function, so a value stored by one test does not show
    // up as a changed setting in the next.
    void init() { m_store.clear(); }

    void rowsInOrder()
    {
        // The whole list is compared, so a newly listed setting has to be entered here at its
        // sorted place, not at the end.
        const QStringList expected = {"CorvantaWeb_CslEditorUrl",
                                      "CorvantaWeb_SyncFilesOnDemand",
                                      "Debug_AcademicStatus",
                                      "Debug_CopyFileInfoMenuItem",
                                      "Debug_DisableCitationRendering",
                                      "Debug_DisableSyncOnStartup",
                                      "Debug_EnrichmentPollLimit",
                                      "Debug_EventLogging",
                                      "Debug_FirstSync",
                                      "Debug_InstalledApps",
                                      "Debug_NetworkResponseDelay",
                                      "Debug_NetworkWin",
                                      "Debug_Offline",
                                      "Debug_ShowPdfLinkTargets",
                                      "Debug_ShowPdfPageStructure",
                                      "Debug_SupportLink",
                                      "Debug_Syncing",
                                      "Debug_WebViewDeveloperTools",
                                      "Feature_ColoredAnnotations",
                                      "Feature_GroupsShowMembers",
                                      "Feature_GroupsShowOverview",
                                      "Feature_NewDocumentView",
                                      "Feature_OnboardingPopover",
                                      "Feature_PdfTableOfContents",
                                      "Feature_PubmedNbibImporter",
                                      "Feature_PushSync",
                                      "Feature_RelatedInputSearch",
                                      "Feature_SyncEveryHour",
                                      "Feature_UsePlatformNetworkLib",
                                      "Feature_WelcomeAndCitationPluginDialog",
                                      "Feature_WhatsNew",
                                      "Feature_ZoteroImportWithApi",
                                      "General_FirstRun",
                                      "General_HttpServerPort",
                                      "General_WelcomeAndCitationPluginDialogShowAgain",
                                      "PDFExport_UnicodeFontPath"};
        // The model is declared after the settings it points to, so it is destroyed first.
        Settings settings(&m_store);
        SettingsModel model(&settings);
        QCOMPARE(model.rowCount(), expected.size());
        QCOMPARE(model.columnCount(), 2);
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row, 0)).toString();
        QCOMPARE(names, expected);

        // A valid parent has neither rows nor columns: the table is flat, and a view finds nothing
        // to expand below a cell.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.columnCount(model.index(0, 0)), 0);
        QCOMPARE(model.headerData(0, Qt::Horizontal), QVariant("Setting"));
        QCOMPARE(model.headerData(1, Qt::Horizontal), QVariant("Value"));
        // Section 5 lies beyond the two columns and still gives the second title, so an
        // out-of-range section is not rejected.
        QCOMPARE(model.headerData(5, Qt::Horizontal), QVariant("Value"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }

    void findKeysMatchesWholeNames()
    {
        // The 16 and 14 matches are the Debug_ and Feature_ names listed in rowsInOrder(), so a
        // new setting of either group changes both tests. The bare prefix "Feature_" matches
        // nothing, because the pattern has to cover the complete name.
        QCOMPARE(SettingsModel::findKeys(QStringLiteral("Debug_.*")).size(), 16);
        QCOMPARE(SettingsModel::findKeys(QStringLiteral("Feature_.*")).size(), 14);
        QCOMPARE(SettingsModel::findKeys(QStringLiteral("Feature_")).size(), 0);
        // Invalid can be found by name although it has no row in the table.
        QCOMPARE(SettingsModel::findKeys(QStringLiteral("Invalid")),
                 QVector<Settings::Key> {Settings::Invalid});
        QCOMPARE(SettingsModel::findKeys(QStringLiteral("debug_.*")).size(), 0);
    }

    void valuesAndEditing()
    {
        Settings settings(&m_store);
        SettingsModel model(&settings);
        const int row = rowOf(model, "Feature_WhatsNew");
        const QModelIndex name = model.index(row, 0);
        const QModelIndex value = model.index(row, 1);

        QCOMPARE(model.data(value), QVariant(false));
        QCOMPARE(model.data(value, Qt::EditRole), QVariant(false));
        QVERIFY(!model.data(value, Qt::ToolTipRole).isValid());
        QVERIFY(!model.data(QModelIndex()).isValid());
        QCOMPARE(model.data(name, Qt::FontRole).value<QFont>().weight(), int(QFont::Normal));
        QVERIFY(model.flags(value) & Qt::ItemIsEditable);
        QVERIFY(!(model.flags(name) & Qt::ItemIsEditable));

        // Only the edit role on a valid index is accepted. The value is read back afterwards to
        // show that a refused call changed nothing.
        QVERIFY(!model.setData(value, true, Qt::DisplayRole));
        QVERIFY(!model.setData(QModelIndex(), true));
        QCOMPARE(settings.value(Settings::Feature_WhatsNew), QVariant(false));

        QVERIFY(model.setData(value, true));
        // Read from the store under its storage key, bypassing Settings, to prove that the edit
        // went all the way down.
        QCOMPARE(m_store.value(QStringLiteral("Features/whatsNew"), QVariant()).toBool(), true);
        QCOMPARE(model.data(value), QVariant(true));
        // 75 is the value of QFont::Bold. The name cell turns bold once the setting differs from
        // its default, while the value cell is the one edited.
        QCOMPARE(model.data(name, Qt::FontRole).value<QFont>().weight(), 75);
    }

    void resetSetting()
    {
        Settings settings(&m_store);
        SettingsModel model(&settings);
        const int row = rowOf(model, "General_HttpServerPort");
        QSignalSpy dataChanged(&model, &SettingsModel::dataChanged);
        QSignalSpy settingChanged(&settings, &Settings::settingChanged);

        // Nothing is stored yet, so the settings report no change, but the model still announces
        // the row. The range spans both columns because a reset affects the font of the name as
        // well as the value.
        model.resetSetting(model.index(row, 1));
        QCOMPARE(settingChanged.count(), 0);
        QCOMPARE(dataChanged.count(), 1);
        QCOMPARE(dataChanged.at(0).at(0).toModelIndex(), model.index(row, 0));
        QCOMPARE(dataChanged.at(0).at(1).toModelIndex(), model.index(row, 1));

        // The value is changed behind the model's back, then reset through the name column: either
        // cell of a row will do. With the store cleared beforehand, 50002 is the default.
        settings.setValue(Settings::General_HttpServerPort, 6000);
        model.resetSetting(model.index(row, 0));
        QCOMPARE(settings.value(Settings::General_HttpServerPort), QVariant(50002));

        // An invalid index is ignored. The count of 2 comes from the two valid resets; the
        // setValue() above adds none.
        model.resetSetting(QModelIndex());
        QCOMPARE(dataChanged.count(), 2);
    }

    void resetAll()
    {
        Settings settings(&m_store);
        SettingsModel model(&settings);
        settings.setValue(Settings::Debug_Offline, true);
        settings.setValue(Settings::Feature_SyncEveryHour, true);
        // This value goes to the run-only storage, so resetAll() has to clear that layer too, not
        // just the default one.
        settings.setValue(Settings::Feature_PushSync, true, Settings::RunOnlyStorage);
        settings.setValue(Settings::General_RecentlyAddedDays, 3); // not listed
        QSignalSpy dataChanged(&model, &SettingsModel::dataChanged);

        model.resetAll();

        // One signal spans the first to the last cell, rather than one for each row.
        QCOMPARE(dataChanged.count(), 1);
        QCOMPARE(dataChanged.at(0).at(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(dataChanged.at(0).at(1).toModelIndex(), model.index(model.rowCount() - 1, 1));
        // A normal weight in every row means that no listed setting is overridden any longer.
        for (int row = 0; row < model.rowCount(); ++row) {
            const QFont font = model.data(model.index(row, 0), Qt::FontRole).value<QFont>();
            QCOMPARE(font.weight(), int(QFont::Normal));
        }
        // The reset works through the listed settings and does not empty the store, so an unlisted
        // value survives.
        QCOMPARE(settings.value(Settings::General_RecentlyAddedDays).toInt(), 3);
    }

    void keyNameOrder()
    {
        // Both directions are checked, as sorting needs a strict order: if a is less than b, b
        // must not be less than a.
        QVERIFY(keyNameLessThan(Settings::Debug_Syncing, Settings::Feature_PushSync));
        QVERIFY(!keyNameLessThan(Settings::Feature_PushSync, Settings::Debug_Syncing));
        // Upper case sorts before lower case.
        QVERIFY(keyNameLessThan(Settings::View_SelectedView, Settings::View_filterQuickshareMode));
    }

private:
    // Gives the row whose first column shows the name, or -1 if there is none. Callers pass the
    // result to index() unchecked, so the name must be one of the listed settings.
    static int rowOf(const SettingsModel &model, const char *name)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.data(model.index(row, 0)).toString() == QLatin1String(name))
                return row;
        }
        return -1;
    }

    // Outlives the Settings objects that the tests create over it, which hold its address.
    GlobalSettingStore m_store;
};

// The moc include below supplies the meta-object code for the class above, through which Qt Test
// finds the private slots to run.
CORVANTA_TEST_CLASS(SettingsModelTest)
#include "tst_SettingsModel.moc"
