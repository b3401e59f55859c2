/*
 * Drives the BibTeX preferences page with mouse clicks and checks the widgets, the keys that reach
 * the library's setting store, the change events in its log and the extra fields of the document
 * types. init() builds a fresh library store, publishes it through the database service and sets a
 * scheduler on it; cleanup() takes these down in reverse. Tests seed settings with store() before
 * page() builds the form, since the form shows what it finds then, and read results back with
 * stored(). Tests that save a change wait for the scheduler to go idle before they end.
 */
#include "common/TestRegistry.h"
#include "ui/FormField.h"
#include "data/TestLibraryStore.h"

#include "data/FieldDescriptor.h"
#include "data/ServiceScheduler.h"
#include "importExport/BibtexExportPlugin.h"
#include "importExport/BibtexSyncService.h"
#include "localData/Event.h"
#include "localData/EventLog.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "ui/preferences/BibtexPreferences.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

// The BibTeX page over a real library store made the open library, with its
// real event log and a scheduler running the BibTeX sync service; the
// page's settings are read back from the library's own setting store.
class BibtexPreferencesTest : public QObject
{
    Q_OBJECT

    QScopedPointer<TestLibraryStore> m_library;
    // Declared after m_library, so member destruction too takes the scheduler down before the
    // store it works on.
    QScopedPointer<ServiceScheduler> m_scheduler;
    // The extra fields live in the global settings; the page changes them.
    QHash<DocumentEnums::Type, QList<DocumentEnums::Field>> m_userFields;

    // A key that is absent from the store gives an invalid QVariant, which equals neither false
    // nor an empty string. A comparison with such a value therefore also proves that the key was
    // written.
    QVariant stored(Settings::Key key) const
    {
        return m_library->store->settingStore()->value(Settings::keyName(key), QVariant());
    }
    // Call it before page(), so that the form finds the value while it is being built.
    void store(Settings::Key key, const QVariant &value)
    {
        m_library->store->settingStore()->setValue(Settings::keyName(key), value);
    }

    // Counts over the whole log of the test's library, so a test takes the count beforehand and
    // compares the difference.
    int settingChangedEvents() const
    {
        EventLog *log = m_library->store->eventLog();
        int count = 0;
        for (int i = 0; i < log->count(); ++i) {
            if (log->fetchEvent(i).type() == Event::SettingChanged)
                ++count;
        }
        return count;
    }

    // Returns true if each document type lists the citation key exactly once and in first place.
    // The out parameter tells the other extreme: it stays true if no type lists the key. In a
    // mixed state, say one type with the key and the rest without, both are false, so a false
    // return alone does not mean that the key is gone. The pointer is written unconditionally and
    // must not be null.
    static bool citationKeyFirstEverywhere(bool *absentEverywhere)
    {
        bool first = true;
        *absentEverywhere = true;
        for (DocumentEnums::Type type : DocumentEnums::typeIds()) {
            const QList<FieldDescriptor> fields = FieldDescriptor::userFieldsForType(type);
            int keys = 0;
            for (const FieldDescriptor &descriptor : fields)
                keys += descriptor.field() == DocumentEnums::CitationKeyField ? 1 : 0;
            if (keys > 0)
                *absentEverywhere = false;
            // The count is tested first: fields.first() is reached only with exactly one key
            // found, so the list cannot be empty there.
            if (keys != 1 || fields.first().field() != DocumentEnums::CitationKeyField)
                first = false;
        }
        return first;
    }

    // The caller owns the page. It is built on the current scheduler and event log, so it has to
    // be gone before cleanup() resets them; a scoped pointer local to the test sees to that.
    BibtexPreferences *page()
    {
        auto *page = new BibtexPreferences(m_scheduler.data(), m_library->store->eventLog());
        page->show();
        return page;
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void init()
    {
        m_userFields.clear();
        for (DocumentEnums::Type type : DocumentEnums::typeIds()) {
            for (const FieldDescriptor &descriptor : FieldDescriptor::userFieldsForType(type))
                m_userFields[type].append(descriptor.field());
        }
        m_library.reset(new TestLibraryStore);
        // The service wants a shared pointer, but m_library stays the owner: the empty deleter
        // keeps the shared pointer from deleting the store a second time.
        IDatabaseService::instance()->setDataStore(
                QSharedPointer<DataStore>(m_library->store.data(), [](DataStore *) {}));
        // The log records from the program's start on, as at a real start.
        m_library->store->eventLog()->recordEvent(Event(Event::StartApplication));
        m_scheduler.reset(new ServiceScheduler);
        m_scheduler->setDataStore(m_library->store.data());
        m_scheduler->addService(new BibtexSyncService);
    }

    void cleanup()
    {
        // The scheduler goes while its store still exists, then the service lets go of the store,
        // and the library comes last. The service's pointer does not keep the store alive, so
        // resetting the library any earlier would leave it dangling.
        m_scheduler.reset();
        IDatabaseService::instance()->setDataStore({});
        m_library.reset();
        for (auto it = m_userFields.cbegin(); it != m_userFields.cend(); ++it)
            FieldDescriptor::setUserFieldsForType(it.key(), it.value());
    }

    // What the BibTeX export writes of a document whose title holds LaTeX's
    // special characters, under the open library's setting as it stands.
    static QString exportedTitle()
    {
        // Because it returns a value, QtTest does not run this slot as a test of its own.
        const Document::Pointer document = Document::create();
        document->setType(DocumentEnums::JournalArticle);
        document->setFieldValue(DocumentEnums::CitationKeyField, QStringLiteral("Lee2020"));
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("50% & more"));
        QByteArray bytes;
        // The buffer writes straight into bytes, so the export needs no file.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        BibtexExportPlugin().exportDocuments({}, &buffer, {document}, {});
        return QString::fromUtf8(bytes);
    }

    void storeWithoutKeysShowsNothing()
    {
        QScopedPointer<BibtexPreferences> form(page());
        // None of the three mode buttons may be checked, so a library without a stored mode shows
        // no default choice. The escape box is left out of the list because it starts checked.
        for (const char *name : {"usePublicationAbbreviationsBox", "enableBibtexSyncingBox",
                                 "singleFileOption", "filePerGroupOption", "filePerDocumentOption"})
            QVERIFY2(!formField<QAbstractButton>(form.data(), name)->isChecked(), name);
        QCOMPARE(formField<QLineEdit>(form.data(), "pathEdit")->text(), QString());
        QVERIFY(!formField<QLineEdit>(form.data(), "pathEdit")->isEnabled());
        // Filling the widgets while the page is built must not count as a change by the user.
        QVERIFY(!form->isChanged());
        QCOMPARE(form->label(), QStringLiteral("BibTeX"));
    }

    // A library that never stored the escape setting escapes LaTeX's
    // special characters on export, and the page shows the box checked;
    // once the user turns it off, the export writes them as they are.
    void escapingIsOnUntilTurnedOff()
    {
        QScopedPointer<BibtexPreferences> form(page());
        auto *escape = formField<QCheckBox>(form.data(), "escapeSpecialCharsBox");
        // With the variable set to a folder, a picture of the page is saved there; the checks do
        // not depend on it.
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            form->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                              + "/bibtex-preferences-fresh-library.png");
        QVERIFY(escape->isChecked());
        QVERIFY(!form->isChanged());
        QString text = exportedTitle();
        // Each doubled backslash in the literal is a single one in the text, so the export has to
        // hold 50\% \& more between the braces.
        QVERIFY2(text.contains(QLatin1String("title = {50\\% \\& more}")), qPrintable(text));

        // Aims at the tick box near the left edge. The default point, the widget's centre, can lie
        // beyond the end of the label in a wide row, where a QCheckBox does not react.
        QTest::mouseClick(escape, Qt::LeftButton, Qt::NoModifier, QPoint(5, escape->height() / 2));
        QVERIFY(!escape->isChecked());
        QVERIFY(form->isChanged());
        QVERIFY(form->saveSettings());
        QCOMPARE(stored(Settings::Bibtex_EscapeSpecialChars), QVariant(false));
        text = exportedTitle();
        QVERIFY2(text.contains(QLatin1String("title = {50% & more}")), qPrintable(text));

        // An explicit "off" stays off for the next page.
        QScopedPointer<BibtexPreferences> reloaded(page());
        QVERIFY(!formField<QCheckBox>(reloaded.data(), "escapeSpecialCharsBox")->isChecked());
        m_scheduler->waitForIdle();
    }

    void syncingSwitchesCitationKeyField()
    {
        // Somewhere further down before: first afterwards, and once.
        const DocumentEnums::Type journal = DocumentEnums::typeIds().first();
        // Starts with the key in second place: a page that skipped types already holding the key,
        // or added it once more, would fail citationKeyFirstEverywhere() for this type.
        FieldDescriptor::setUserFieldsForType(
                journal, {DocumentEnums::TitleField, DocumentEnums::CitationKeyField});
        QScopedPointer<BibtexPreferences> form(page());
        QSignalSpy changed(form.data(), &AbstractPreferencesWidget::formChanged);
        auto *enable = formField<QCheckBox>(form.data(), "enableBibtexSyncingBox");

        QTest::mouseClick(enable, Qt::LeftButton, Qt::NoModifier, QPoint(5, enable->height() / 2));
        QVERIFY(enable->isChecked());
        QVERIFY(form->isChanged());
        QVERIFY(changed.count() >= 1);
        for (const char *name : {"singleFileOption", "filePerGroupOption", "filePerDocumentOption",
                                 "pathEdit", "pathBrowseButton"})
            QVERIFY2(formField<QWidget>(form.data(), name)->isEnabled(), name);
        // Nothing has been saved yet: the extra fields change with the click itself, not with
        // saveSettings().
        bool absent = false;
        QVERIFY(citationKeyFirstEverywhere(&absent));
        // Moving the key to the front must not cost the type its other extra field.
        QVERIFY(FieldDescriptor::userFieldsForType(journal).contains(
                FieldDescriptor(DocumentEnums::TitleField, journal)));

        QTest::mouseClick(enable, Qt::LeftButton, Qt::NoModifier, QPoint(5, enable->height() / 2));
        QVERIFY(!formField<QWidget>(form.data(), "pathEdit")->isEnabled());
        // The return value is dropped, as it is false both for a missing and for a misplaced key;
        // absent tells the two apart.
        citationKeyFirstEverywhere(&absent);
        QVERIFY(absent);
    }

    void syncMode_data()
    {
        QTest::addColumn<QString>("storedMode");
        QTest::addColumn<QString>("checked");

        // The second column names the button that has to be checked, and an empty string means
        // none. The third row differs from "FilePerDocument" only in letter case and matches no
        // button, so the stored mode is compared case sensitively.
        QTest::newRow("per document") << "FilePerDocument"
                                      << "filePerDocumentOption";
        QTest::newRow("single file") << "SingleFile"
                                     << "singleFileOption";
        QTest::newRow("other letter case") << "fileperdocument" << QString();
        QTest::newRow("unknown") << "Whatever" << QString();
    }

    void syncMode()
    {
        QFETCH(QString, storedMode);
        QFETCH(QString, checked);
        store(Settings::BibtexSync_SyncMode, storedMode);
        QScopedPointer<BibtexPreferences> form(page());
        // Checks the other buttons as well as the expected one: for "singleFileOption" the three
        // comparisons expect true, false, false, and for an empty name false each time.
        for (const char *name : {"singleFileOption", "filePerGroupOption", "filePerDocumentOption"})
            QCOMPARE(formField<QRadioButton>(form.data(), name)->isChecked(),
                     checked == QLatin1String(name));
    }

    void thirdButtonSavesPerDocument()
    {
        // Syncing is on from the start, so the click on the mode button is the one change the page
        // has to save.
        store(Settings::BibtexSync_Enabled, true);
        QScopedPointer<BibtexPreferences> form(page());
        QTest::mouseClick(formField<QRadioButton>(form.data(), "filePerDocumentOption"),
                          Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(form->isChanged());
        QVERIFY(form->saveSettings());
        QCOMPARE(stored(Settings::BibtexSync_SyncMode).toString(),
                 QStringLiteral("FilePerDocument"));
        // The running sync service is told to read its settings again.
        QCOMPARE(m_scheduler->pendingChangeCount(), 1);
        // Lets the pending change run out before a second page is built over the same store.
        m_scheduler->waitForIdle();

        QScopedPointer<BibtexPreferences> reloaded(page());
        QVERIFY(formField<QRadioButton>(reloaded.data(), "filePerDocumentOption")->isChecked());
    }

    void abbreviationsChangeIsRecordedOnce()
    {
        QScopedPointer<BibtexPreferences> form(page());
        // The first save alters no value and adds no event. Ticking the box and saving adds one,
        // and saving the same state again adds none, so the count runs before, before + 1, before
        // + 1.
        const int before = settingChangedEvents();
        QVERIFY(form->saveSettings());
        QCOMPARE(settingChangedEvents(), before);

        auto *abbreviations = formField<QCheckBox>(form.data(), "usePublicationAbbreviationsBox");
        QTest::mouseClick(abbreviations, Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, abbreviations->height() / 2));
        QVERIFY(form->saveSettings());
        QCOMPARE(settingChangedEvents(), before + 1);
        QCOMPARE(stored(Settings::Bibtex_UsePublicationAbbreviations), QVariant(true));
        m_scheduler->waitForIdle();

        QVERIFY(form->saveSettings());
        QCOMPARE(settingChangedEvents(), before + 1);
    }

    void unchangedSaveWritesKeysWithoutNotifying()
    {
        QScopedPointer<BibtexPreferences> form(page());
        QSignalSpy saved(form.data(), &AbstractPreferencesWidget::settingsSaved);
        QVERIFY(!form->isChanged());
        // Saving an untouched page still writes the defaults, so keys that were absent become
        // explicit values. settingsSaved is emitted all the same, but the scheduler gets no change
        // to handle.
        QVERIFY(form->saveSettings());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(m_scheduler->pendingChangeCount(), 0);
        // The escape setting's box starts checked: its default is on.
        QCOMPARE(stored(Settings::Bibtex_EscapeSpecialChars), QVariant(true));
        QCOMPARE(stored(Settings::Bibtex_UsePublicationAbbreviations), QVariant(false));
        QCOMPARE(stored(Settings::BibtexSync_Enabled), QVariant(false));
        QCOMPARE(stored(Settings::BibtexSync_Path), QVariant(QString()));
        // With no mode button checked, the mode is stored as an empty string rather than left out.
        QCOMPARE(stored(Settings::BibtexSync_SyncMode), QVariant(QString()));
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// the class.
CORVANTA_TEST_CLASS(BibtexPreferencesTest)
#include "tst_BibtexPreferences.moc"
