/*
 * Drives the file list editor in a real window with mouse clicks and key presses, then checks its
 * rows, its stored list and the signals it sends. The list tests build their own form, which
 * writes real files, hashes their content and answers the editor's request for files in place of a
 * dialog. A test sets the answer, triggers the add row, and waits for the count of requests or for
 * the list to change. Row indexes are positions in the file list, so an unlinked entry keeps its
 * index but has no row. The last test drives a single display widget on its own, to check which
 * presses count as clicks.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "data/DocumentFile.h"
#include "shared/settings/Locations.h"
#include "shared/utils/SecureHash.h"
#include "ui/details/FileDisplay.h"
#include "ui/details/FileListEdit.h"
#include "ui/UiMouse.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

// The files editor in a window, over files written into a temporary folder,
// with the file dialog replaced by a chooser that notes how it was asked.
struct FileListEditForm
{
    // The window owns the edit through the parent link, so nothing here deletes it. The chooser
    // captures this form, so the form has to stay alive and in place as long as the edit can ask
    // for files.
    FileListEditForm()
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new FileListEdit(&window);
        layout->addWidget(edit);
        layout->addStretch();
        window.resize(360, 240);
        // The answer is read when the edit asks, not now, so a test may set `chosen` after the
        // form is built. Until then the answer is an empty list, like a dialog closed without a
        // choice.
        edit->setFileChooser([this](QWidget *, const QString &caption, const QString &directory,
                                    const QString &filter) {
            askedCaption = caption;
            askedDirectory = directory;
            askedFilter = filter;
            ++asked;
            return chosen;
        });
    }

    // Leaving the method closes the file, so the content is on disk before the caller hashes or
    // attaches it. The name may contain a folder, but that folder must exist already: opening a
    // file creates none.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    // The hash comes from the bytes on disk, so the file must have been written before this call.
    // Two files with the same bytes get the same hash whatever they are called, which the
    // relinking and duplicate tests rest on.
    static DocumentFile fileFor(const QString &path)
    {
        return DocumentFile(SecureHash(QCryptographicHash::Sha1).fileHash(path),
                            QUrl::fromLocalFile(path));
    }

    // Returns the outcome instead of checking it here, because a failed QVERIFY returns from the
    // function it stands in: in the test slot it ends the test, in a helper it would not.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000));
    }

    static void clickCentre(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }

    // Declared before the window, so it is destroyed after it: the files outlast the editor that
    // lists them.
    QTemporaryDir dir;
    QWidget window;
    FileListEdit *edit;
    QStringList chosen;
    QString askedCaption;
    QString askedDirectory;
    QString askedFilter;
    // Tells a click that never reached the chooser from one that was answered with an empty list;
    // tests wait on it.
    int asked = 0;
};

class FileListEditTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // The buttons and displays are looked up by list index, not by counting visible rows. With
    // {gone, kept}, index 0 gives null and index 1 gives the one row on screen.
    void unlinkedFirstEntryGetsNoRowButKeepsItsPosition()
    {
        FileListEditForm form;
        DocumentFile gone = FileListEditForm::fileFor(form.write("gone.pdf", "first"));
        gone.setUnlinked(true);
        const DocumentFile kept = FileListEditForm::fileFor(form.write("kept.pdf", "second"));
        form.edit->setFileList({gone, kept}, Document::Pointer());
        QVERIFY(form.show());

        QVERIFY(!form.edit->openButton(0));
        QVERIFY(!form.edit->fileDisplay(0));
        QVERIFY(form.edit->openButton(1));
        QCOMPARE(static_cast<QLineEdit *>(form.edit->fileDisplay(1))->text(),
                 QStringLiteral("kept.pdf"));

        // Unlinked entries are left out here, so two files give one position. Entries are told
        // apart by their hash, not by their index in this shorter list.
        const auto positions = form.edit->documentFilePosition();
        QCOMPARE(positions.size(), 1);
        QCOMPARE(positions.first().hash, kept.hash());
        // A widget's y() is relative to its parent, so the edit's own y is added to get from the
        // edit to the window.
        QCOMPARE(positions.first().y, form.edit->openButton(1)->y() + form.edit->y());

        // Opening the shown row opens the file at position 1.
        QSignalSpy opened(form.edit, &FileListEdit::fileOpenRequested);
        FileListEditForm::clickCentre(form.edit->openButton(1));
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().value<DocumentFile>(), kept);
    }

    // Removing marks the entry as unlinked and leaves it in the list; attaching the same content
    // later finds it by hash. The list goes from {a, b} to {a unlinked, b} to {a-copy, b}: still
    // two entries, with the old hash and the new path at index 0.
    void removedFileAttachedAgainIsRelinkedInPlace()
    {
        FileListEditForm form;
        const QString firstPath = form.write("a.pdf", "alpha");
        const DocumentFile first = FileListEditForm::fileFor(firstPath);
        const DocumentFile second = FileListEditForm::fileFor(form.write("b.pdf", "beta"));
        form.edit->setFileList({first, second}, Document::Pointer());
        QVERIFY(form.show());
        QSignalSpy modified(form.edit, &FileListEdit::modified);

        FileListEditForm::clickCentre(form.edit->removeButton(0));
        // Reading index 0 relies on the entry still being there after the removal. The wait is
        // needed because the removal does not run inside the click.
        QTRY_VERIFY(form.edit->fileList().at(0).isUnlinked());
        QCOMPARE(modified.count(), 1);
        QVERIFY(!form.edit->fileDisplay(0));
        QVERIFY(form.edit->fileDisplay(1));

        // The same content from another place comes back at position 0.
        const QString copyPath = form.write("a-copy.pdf", "alpha");
        form.chosen = QStringList {copyPath};
        FileListEditForm::clickCentre(form.edit->addFileDisplay());
        // Waiting for the request first separates a click that did not arrive from an attachment
        // that failed.
        QTRY_COMPARE(form.asked, 1);
        QTRY_VERIFY(!form.edit->fileList().at(0).isUnlinked());
        const QList<DocumentFile> files = form.edit->fileList();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).hash(), first.hash());
        QCOMPARE(files.at(0).localFilePath(), copyPath);
        QVERIFY(form.edit->fileDisplay(0));
        QCOMPARE(static_cast<QLineEdit *>(form.edit->fileDisplay(0))->text(),
                 QStringLiteral("a-copy.pdf"));
    }

    // Of the three chosen paths, the first adds an entry, the second cannot be read and adds none,
    // and the third has the first one's hash and so replaces its path. One entry remains, pointing
    // at two.pdf.
    void twoPathsWithTheSameContentGiveOneEntry()
    {
        FileListEditForm form;
        form.edit->setFileList({}, Document::Pointer());
        QVERIFY(form.show());
        const QString one = form.write("one.pdf", "same bytes");
        const QString two = form.write("two.pdf", "same bytes");
        // Just the path is made, without writing a file, so there is nothing to hash.
        const QString unreadable = form.dir.filePath("missing.pdf");
        form.chosen = QStringList {one, unreadable, two};
        // Uses the keyboard, as the other tests reach the chooser by clicking the add row.
        QTest::keyClick(form.edit->addFileDisplay(), Qt::Key_Return);
        QTRY_COMPARE(form.edit->fileList().size(), 1);
        QCOMPARE(form.edit->fileList().first().localFilePath(), two);
        QCOMPARE(form.edit->fileList().first().hash(),
                 SecureHash(QCryptographicHash::Sha1).fileHash(one));
    }

    void attachDialogStartsAtTheLastFolder()
    {
        FileListEditForm form;
        form.edit->setFileList({}, Document::Pointer());
        QVERIFY(form.show());
        // A folder apart from the form's own, so that the change of the remembered folder further
        // down can be seen.
        QTemporaryDir start;
        // Set explicitly, because attaching a file changes this shared setting and other tests
        // attach files as well.
        Locations::setLastDocumentsLocation(start.path());
        FileListEditForm::clickCentre(form.edit->addFileDisplay());
        QTRY_COMPARE(form.asked, 1);
        QCOMPARE(form.askedCaption, QStringLiteral("Attach Files"));
        QCOMPARE(form.askedDirectory, start.path());
        // The filters are joined by line breaks, not by the double semicolon known from Qt's file
        // dialogs, so a chooser has to accept that form.
        const QStringList filters = form.askedFilter.split(QLatin1Char('\n'));
        QCOMPARE(filters.size(), 8);
        QCOMPARE(filters.at(1), QStringLiteral("PDF Documents (*.pdf)"));
        QCOMPARE(filters.last(), QStringLiteral("All Files (*.*)"));
        // `chosen` is still empty here: an unanswered request must leave the list as it was.
        QVERIFY(form.edit->fileList().isEmpty());

        // A chosen file's folder is where the next dialog starts.
        QDir(form.dir.path()).mkdir(QStringLiteral("inner"));
        form.chosen = QStringList {form.write("inner/c.pdf", "gamma")};
        FileListEditForm::clickCentre(form.edit->addFileDisplay());
        QTRY_COMPARE(form.edit->fileList().size(), 1);
        QCOMPARE(Locations::lastDocumentsLocation(), form.dir.filePath("inner"));
    }

    void readOnlyListStillOpens()
    {
        FileListEditForm form;
        const DocumentFile file = FileListEditForm::fileFor(form.write("r.pdf", "read"));
        // Set before the files, so rows built afterwards must take on the read-only state; the end
        // of the test switches it back while the rows exist.
        form.edit->setReadOnly(true);
        form.edit->setFileList({file}, Document::Pointer());
        QVERIFY(form.show());
        QVERIFY(!form.edit->addFileDisplay()->isVisible());
        // The button exists but is hidden, unlike that of an unlinked entry, where the lookup
        // gives null.
        QVERIFY(!form.edit->removeButton(0)->isVisible());
        QVERIFY(form.edit->fileDisplay(0)->isVisible());

        QSignalSpy opened(form.edit, &FileListEdit::fileOpenRequested);
        QTest::keyClick(form.edit->fileDisplay(0), Qt::Key_Return);
        QTRY_COMPARE(opened.count(), 1);
        FileListEditForm::clickCentre(form.edit->fileDisplay(0));
        QTRY_COMPARE(opened.count(), 2);
        QCOMPARE(opened.last().first().value<DocumentFile>(), file);

        form.edit->setReadOnly(false);
        QVERIFY(form.edit->addFileDisplay()->isVisible());
        QVERIFY(form.edit->removeButton(0)->isVisible());
    }

    void deleteKeyRemovesOnlyWhenEditable_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }

    // Here read-only is set after the files, the reverse of the order in readOnlyListStillOpens().
    // The wait after the key press has a fixed length because the read-only row expects no change,
    // so there is no condition to wait for.
    void deleteKeyRemovesOnlyWhenEditable()
    {
        QFETCH(bool, readOnly);
        FileListEditForm form;
        const DocumentFile file = FileListEditForm::fileFor(form.write("d.pdf", "delete"));
        form.edit->setFileList({file}, Document::Pointer());
        form.edit->setReadOnly(readOnly);
        QVERIFY(form.show());
        QWidget *display = form.edit->fileDisplay(0);
        display->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(display->hasFocus());
        QTest::keyClick(display, Qt::Key_Delete);
        // Let the queued removal run.
        QTest::qWait(50);
        QCOMPARE(form.edit->fileList().first().isUnlinked(), !readOnly);
        // An unlinked entry has no row, so the display is null exactly when the removal took
        // place.
        QCOMPARE(form.edit->fileDisplay(0) == nullptr, !readOnly);
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("localFile");
        QTest::addColumn<QString>("remoteUuid");
        QTest::addColumn<QString>("shown");
        QTest::newRow("local file") << "/tmp/papers/x y.pdf"
                                    << ""
                                    << "x y.pdf";
        QTest::newRow("remote only") << ""
                                     << "6f1c2e1a-0000-4000-8000-000000000001"
                                     << "6f1c2e1a-0000-4000-8000-000000000001";
        // A path ending in a slash has an empty file name, so the whole path is shown instead of a
        // blank row.
        QTest::newRow("folder path") << "/tmp/papers/"
                                     << ""
                                     << "/tmp/papers/";
    }

    // The files need not exist: the text is worked out from the URL or the remote identifier. It
    // is there as soon as the list is set, so no window is shown and nothing is waited for.
    void displayNames()
    {
        QFETCH(QString, localFile);
        QFETCH(QString, remoteUuid);
        QFETCH(QString, shown);
        FileListEditForm form;
        DocumentFile file(QString(40, QLatin1Char('a')),
                          localFile.isEmpty() ? QUrl() : QUrl::fromLocalFile(localFile));
        file.setRemoteFileUuid(remoteUuid);
        form.edit->setFileList({file}, Document::Pointer());
        QCOMPARE(static_cast<QLineEdit *>(form.edit->fileDisplay(0))->text(), shown);
    }

    void clickNeedsAShortStillPress_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("still and quick") << 0 << 0 << true;
        QTest::newRow("moved past the drag distance") << 40 << 0 << false;
        QTest::newRow("held past the drag time") << 0 << 300 << false;
    }

    // The release must come soon enough and close enough to the press. A distance of 40 releases
    // at (50, 10), still inside the 200 pixel wide display, so it is the movement that spoils the
    // click and not leaving the widget.
    void clickNeedsAShortStillPress()
    {
        QFETCH(int, distance);
        QFETCH(int, holdMs);
        QFETCH(bool, clicked);
        const int dragTime = QApplication::startDragTime();
        // Fixed at 150 ms so that the 300 ms hold is clearly too long, whatever the platform's own
        // setting.
        QApplication::setStartDragTime(150);
        FileDisplay display;
        display.resize(200, 24);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display, TestTime::scaled(5000)));
        QSignalSpy clicks(&display, &FileDisplay::clicked);
        const QPoint press(10, 10);
        sendUiMouse(&display, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        if (holdMs > 0)
            QTest::qWait(holdMs);
        sendUiMouse(&display, QEvent::MouseButtonRelease, press + QPoint(distance, 0),
                    Qt::LeftButton, Qt::NoButton);
        // Put back before the comparison, which returns from the method when it fails and would
        // leave the changed time to later tests.
        QApplication::setStartDragTime(dragTime);
        QCOMPARE(clicks.count(), clicked ? 1 : 0);
    }
};

CORVANTA_TEST_CLASS(FileListEditTest)
#include "tst_FileListEdit.moc"
