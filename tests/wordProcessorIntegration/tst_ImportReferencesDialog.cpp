/*
 * Checks the question asked before missing references are imported, driving the dialog through the
 * plug-in server. Prompt owns a PluginServerFixture, ask() makes the server open the dialog, and
 * the tests then work the dialog's children by object name. The answer comes back as the server's
 * importAccepted signal, whose first argument is the chosen Filter, or as importRejected. What one
 * question leaves behind, such as the selected radio button or the disabled buttons, must be reset
 * before the next one.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "PluginServerFixture.h"
#include "wordProcessorIntegration/ImportReferencesDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

// The dialog as the plug-in server shows it for a formatting run.
class ImportReferencesDialogTest : public QObject
{
    Q_OBJECT

private:
    struct Prompt
    {
        explicit Prompt(bool withSharedGroup = true)
            : lib(withSharedGroup)
        { }

        // Asks about count new documents, taking the next connection id for each question. A
        // failing QVERIFY here returns from ask() only, so the calling test would carry on.
        void ask(int count)
        {
            QList<Document::Pointer> documents;
            for (int i = 0; i < count; ++i)
                documents.append(PluginServerFixture::document(QStringLiteral("Cited")));
            lib.server->promptToImportReferences(documents, lib.server->nextConnectionId());
            QVERIFY(QTest::qWaitForWindowExposed(dialog(), TestTime::scaled(5000)));
        }

        // Fetched from the server on each call and not stored, so a test works with whatever
        // dialog the server currently has.
        ImportReferencesDialog *dialog() const { return lib.server->importDialog(); }
        template<class T>
        T *child(const char *name) const
        {
            // Matches the exact object name, spelling included, and gives null when there is no
            // such child.
            return dialog()->findChild<T *>(QLatin1String(name));
        }
        QPushButton *button(QDialogButtonBox::StandardButton which) const
        {
            return child<QDialogButtonBox>("buttonBox")->button(which);
        }
        void click(const char *radio) const
        {
            // On the indicator: the button is wider than its click area.
            auto *button = child<QRadioButton>(radio);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        }
        QStringList comboTexts() const
        {
            QStringList texts;
            auto *combo = child<QComboBox>("folderComboBox");
            for (int i = 0; i < combo->count(); ++i)
                texts.append(combo->itemText(i));
            return texts;
        }

        PluginServerFixture lib;
    };

private slots:
    void countText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1
                             << "This document contains a reference which isn't in your "
                                "library.\n\nYou must import it for Corvanta to format your "
                                "citations.";
        // The plural text ends in a line break and the singular one doesn't; the comparison is
        // exact, so that difference counts.
        QTest::newRow("three") << 3
                               << "This document contains 3 references which aren't in your "
                                  "library.\n\nYou must import them for Corvanta to format your "
                                  "citations.\n";
    }

    void countText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        Prompt prompt;
        prompt.ask(count);
        QCOMPARE(prompt.child<QLabel>("label")->text(), text);
        QCOMPARE(prompt.dialog()->windowTitle(), QStringLiteral("Import References?"));
        QCOMPARE(prompt.dialog()->width(), 350);
    }

    void everyPromptStartsInTheLibrary()
    {
        Prompt prompt;
        prompt.ask(2);
        // The library itself comes first, then its folders, so index 2 chosen further down is
        // Beta.
        const QStringList library {QStringLiteral("My Library"), QStringLiteral("Alpha"),
                                   QStringLiteral("Beta")};
        QVERIFY(prompt.child<QRadioButton>("exisitingFolderRadio")->isChecked());
        QCOMPARE(prompt.comboTexts(), library);
        QCOMPARE(prompt.child<QLabel>("importLabel")->text(), QStringLiteral("Import to:"));

        prompt.click("sharedGroupRadio");
        QCOMPARE(prompt.comboTexts(), QStringList {QStringLiteral("Physics Group")});
        QCOMPARE(prompt.child<QLabel>("importLabel")->text(),
                 QStringLiteral("Import to shared group:"));
        // Cancelled while the shared group is selected, so that the next question has a changed
        // state to reset.
        QTest::mouseClick(prompt.button(QDialogButtonBox::Cancel), Qt::LeftButton);

        // The next question starts over in the library.
        prompt.ask(2);
        QVERIFY(prompt.child<QRadioButton>("exisitingFolderRadio")->isChecked());
        QCOMPARE(prompt.comboTexts(), library);

        // OK with a folder chosen hands that folder over.
        QSignalSpy accepted(prompt.lib.server.get(), &PluginServerBase::importAccepted);
        prompt.child<QComboBox>("folderComboBox")->setCurrentIndex(2);
        QTest::mouseClick(prompt.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        // Compares pointers: the receiver must get the fixture's own folder, not just one of the
        // same name.
        QCOMPARE(accepted.first().first().value<Filter *>(), prompt.lib.beta);
    }

    void newFolderIsCreatedInTheLibrary()
    {
        Prompt prompt;
        prompt.ask(1);
        prompt.click("newFolderRadio");
        auto *edit = prompt.child<QLineEdit>("folderLineEdit");
        QVERIFY(edit->isVisible());
        QVERIFY(!prompt.child<QComboBox>("folderComboBox")->isVisible());
        QCOMPARE(edit->text(), QStringLiteral("New Folder"));
        // Selected as a whole, so typing replaces the suggested name.
        QCOMPARE(edit->selectedText(), QStringLiteral("New Folder"));
        QCOMPARE(prompt.child<QLabel>("importLabel")->text(), QStringLiteral("Import to folder:"));

        QSignalSpy accepted(prompt.lib.server.get(), &PluginServerBase::importAccepted);
        QTest::mouseClick(prompt.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        // The signal carries the base type. The cast gives null for anything but a Folder, which
        // the next check catches before name() is called.
        auto *folder = qobject_cast<Folder *>(accepted.first().first().value<Filter *>());
        QVERIFY(folder);
        QCOMPARE(folder->name(), QStringLiteral("New Folder"));
        QVERIFY(prompt.lib.myLibrary->topLevelFolders().contains(folder));
    }

    void sharedGroupWithoutGroupsGivesNoFilter()
    {
        Prompt prompt(false);
        prompt.ask(1);
        prompt.click("sharedGroupRadio");
        QVERIFY(prompt.comboTexts().isEmpty());
        QSignalSpy accepted(prompt.lib.server.get(), &PluginServerBase::importAccepted);
        QTest::mouseClick(prompt.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        // With no group to pick, OK still emits importAccepted once, but with a null filter, so a
        // receiver has to expect null. The active connection is then at -1, as after Cancel.
        QCOMPARE(accepted.first().first().value<Filter *>(), nullptr);
        QCOMPARE(prompt.lib.server->activeConnectionId(), -1);
    }

    void okShowsTheSearchUntilClosed()
    {
        Prompt prompt;
        prompt.ask(1);
        auto *progress = prompt.child<QWidget>("progressBar");
        QVERIFY(!progress->isVisible());
        QTest::mouseClick(prompt.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(prompt.dialog()->isVisible());
        QVERIFY(progress->isVisible());
        QCOMPARE(prompt.child<QLabel>("progressLabel")->text(),
                 QStringLiteral("Searching for duplicates..."));
        // Both buttons are off during the search, so a second OK or a late Cancel cannot add
        // another answer.
        QVERIFY(!prompt.button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!prompt.button(QDialogButtonBox::Cancel)->isEnabled());

        // The window's close control does not end the question.
        QVERIFY(!prompt.dialog()->close());
        QVERIFY(prompt.dialog()->isVisible());

        prompt.lib.server->closeImportReferencesDialog();
        QVERIFY(!prompt.dialog()->isVisible());
        // isVisible() would be false for any child of a hidden dialog. isVisibleTo() tells whether
        // the bar itself was hidden, which decides whether it would show up again with the dialog.
        QVERIFY(!progress->isVisibleTo(prompt.dialog()));
        QVERIFY(prompt.button(QDialogButtonBox::Ok)->isEnabled());
    }

    void cancelRejectsTheImport()
    {
        Prompt prompt;
        prompt.ask(1);
        // Closing the window is refused before an answer too, so the user leaves the question with
        // OK or Cancel.
        QVERIFY(!prompt.dialog()->close());
        QSignalSpy rejected(prompt.lib.server.get(), &PluginServerBase::importRejected);
        QSignalSpy accepted(prompt.lib.server.get(), &PluginServerBase::importAccepted);
        QTest::mouseClick(prompt.button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(accepted.count(), 0);
        QVERIFY(!prompt.dialog()->isVisible());
        QCOMPARE(prompt.lib.server->activeConnectionId(), -1);
    }
};

CORVANTA_TEST_CLASS(ImportReferencesDialogTest)
#include "tst_ImportReferencesDialog.moc"
