/*
 * Each test builds a fresh DocumentsTableFixture, puts documents into its library, shows the table
 * and then checks the delegate in two ways. The static helpers ask it for the layout of one cell
 * and compare the types and rectangles of the actions, while simulated clicks on the table's
 * viewport check the emitted signals, the changed document fields and the stored values. Layout
 * rectangles are relative to the cell but clicks need viewport coordinates, so the cell's top left
 * corner has to be added in between. Documents must be in the library and the table shown before a
 * cell is looked up.
 */
#include "common/TestRegistry.h"

#include "ui/DocumentsTableFixture.h"
#include "ui/PaintedTextRecorder.h"
#include "shared/text/FormattedText.h"

#include <QSignalSpy>
#include <QtTest>

// The documents list's row actions over a real library store, clicked in a
// real table.
class LibraryItemActionDelegateTest : public QObject
{
    Q_OBJECT

    static QString uuidOf(const Document::Pointer &document)
    {
        // The uuid is a plain string, so it still names the document after a test has dropped its
        // pointer or the store has deleted the document.
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }

    // Keeps the order of the layout, so comparing the result with a list checks the sequence of
    // the actions as well as which ones are there.
    static QList<int> typesOf(const QList<ViewAction> &actions)
    {
        QList<int> types;
        for (const ViewAction &action : actions)
            types.append(action.type);
        return types;
    }

    // Returns a pointer into the caller's list, or null when no action has the type. The list must
    // therefore outlive the pointer and stay unchanged, which is why callers keep it in a const
    // local instead of passing a temporary.
    static const ViewAction *find(const QList<ViewAction> &actions, int type)
    {
        for (const ViewAction &action : actions) {
            if (action.type == type)
                return &action;
        }
        return nullptr;
    }

    // Asks the delegate for a cell's actions without painting: the size hint comes from the
    // fixture's render delegate and the rectangle from the table. The cell is passed in viewport
    // coordinates, yet the rectangles that come back start from the cell's own corner. The table
    // must already be shown and sized, or the layout is worked out for another cell size.
    static QList<ViewAction> layoutOf(const DocumentsTableFixture &fixture,
                                      const QModelIndex &index)
    {
        const QRect cell = fixture.table.visualRect(index);
        QStyleOptionViewItem option;
        option.initFrom(&fixture.table);
        option.widget = &fixture.table;
        option.rect = cell;
        return fixture.actions.layoutActions(index, fixture.render.sizeHint(option, index), cell);
    }

private slots:
    // Qt Test calls this once before the first test, so the class-wide set-up is done before any
    // document is created.
    void initTestCase() { Document::initClass(); }

    void attachmentColumn_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tip");
        using L = LibraryItemActionDelegate;
        // The action types are cast to int because QFETCH needs exactly the type the column was
        // declared with. With both files present the local one wins, so nothing is offered for
        // download.
        QTest::newRow("local and remote") << true << true << int(L::OpenFile) << "Open File";
        QTest::newRow("local only") << true << false << int(L::OpenFile) << "Open File";
        QTest::newRow("remote only")
                << false << true << int(L::DownloadFile) << "Download and open file";
        QTest::newRow("no file") << false << false << int(L::FileIcon) << QString();
    }

    // The attachment column opens a local file, downloads a remote one, and
    // shows a plain icon without a file; clicks on the first two ask the
    // documents view to open the document's file.
    void attachmentColumn()
    {
        QFETCH(bool, local);
        QFETCH(bool, remote);
        QFETCH(int, type);
        QFETCH(QString, tip);

        DocumentsTableFixture fixture;
        const Document::Pointer document = DocumentsTableFixture::document(QStringLiteral("Paper"));
        fixture.library->addDocuments({document});
        QList<DocumentFile> files;
        if (local)
            files.append(DocumentFile(QStringLiteral("aaaa"),
                                      QUrl::fromLocalFile(fixture.localFile("local.pdf"))));
        if (remote) {
            DocumentFile file(QStringLiteral("bbbb"));
            file.setRemoteFileUuid(QStringLiteral("0f1e2d3c-0000-4000-8000-000000000001"));
            files.append(file);
        }
        // The files are set after the document has joined the library and before the table is
        // shown, so the first layout already sees them.
        document->setFiles(files);
        QVERIFY(fixture.show());

        const QModelIndex index = fixture.cell(document, DocumentEnums::AttachmentIconField);
        QCOMPARE(int(fixture.actions.actionsForIndex(index)), type);
        const QList<ViewAction> actions = layoutOf(fixture, index);
        // Type 0 stands for the cell's own content, which follows the icon here. The icon is
        // therefore the first entry, and the checks below rely on that.
        QCOMPARE(typesOf(actions), (QList<int> {type, 0}));
        const ViewAction icon = actions.first();
        QCOMPARE(icon.clickable, type != LibraryItemActionDelegate::FileIcon);
        QCOMPARE(icon.toolTip, tip);
        QCOMPARE(icon.rect.size(), QSize(16, 16));
        QCOMPARE(icon.rect.left(), 2);

        QSignalSpy opened(&fixture.actions, &LibraryItemActionDelegate::openFile);
        // The icon's rectangle is cell-relative: left 2 and width 16 give a centre of x = 9, so in
        // a cell that starts at x = 100 the click goes to x = 109 of the viewport.
        const QPoint centre = icon.rect.center() + fixture.table.visualRect(index).topLeft();
        QTest::mouseClick(fixture.table.viewport(), Qt::LeftButton, {}, centre);
        if (type == LibraryItemActionDelegate::FileIcon) {
            // Not clickable: the click selects the row instead.
            QCOMPARE(opened.count(), 0);
            QCOMPARE(fixture.table.selectionModel()->selectedRows().size(), 1);
        } else {
            QCOMPARE(opened.count(), 1);
            QCOMPARE(opened.first().first().value<Document::Pointer>(), document);
            // A click taken by the action must not reach the table's selection as well, or opening
            // a file would also change the selected row.
            QVERIFY(fixture.table.selectionModel()->selectedRows().isEmpty());
        }
    }

    // Checks that one click emits addDocument once and with this very document. Whether anything
    // is stored as a result is not checked here.
    void addToLibrary()
    {
        DocumentsTableFixture fixture;
        const Document::Pointer document = DocumentsTableFixture::document(QStringLiteral("Found"));
        fixture.library->addDocuments({document});
        QVERIFY(fixture.show());
        QSignalSpy added(&fixture.actions, &LibraryItemActionDelegate::addDocument);
        const QModelIndex index = fixture.cell(document, DocumentEnums::PresentInLibraryField);
        QTest::mouseClick(fixture.table.viewport(), Qt::LeftButton, {},
                          fixture.actionCentre(index, LibraryItemActionDelegate::AddToLibrary));
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.first().first().value<Document::Pointer>(), document);
    }

    // Each click on the star flips the favourite mark, and the library file
    // holds what the last click left.
    void starClicksReachTheStore()
    {
        DocumentsTableFixture fixture;
        Document::Pointer document = DocumentsTableFixture::document(QStringLiteral("Starred"));
        const QString uuid = uuidOf(document);
        fixture.library->addDocuments({document});
        QVERIFY(fixture.show());
        // Looks the cell up again for each click, so a row that moved or was repainted in between
        // is still hit. The document is captured by reference, so this must not be called after
        // the pointer is reset below.
        const auto clickStar = [&] {
            QTest::mouseClick(
                    fixture.table.viewport(), Qt::LeftButton, {},
                    fixture.actionCentre(fixture.cell(document, DocumentEnums::FavouriteField),
                                         LibraryItemActionDelegate::ToggleFavourite));
        };
        // Reads the column with a query of its own instead of asking the document, so a change
        // that stayed in memory would show up as a mismatch.
        const auto stored = [&] {
            return fixture.store
                    .one(QStringLiteral("SELECT favourite FROM Documents WHERE title = 'Starred'"))
                    .toString();
        };
        // Only "true" is ruled out, because a document that was never starred may have no value
        // stored at all; "false" is expected only after a click has cleared the mark.
        QVERIFY(stored() != QStringLiteral("true"));

        clickStar();
        QVERIFY(document->fieldValue<bool>(DocumentEnums::FavouriteField));
        QCOMPARE(stored(), QStringLiteral("true"));
        clickStar();
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::FavouriteField));
        QCOMPARE(stored(), QStringLiteral("false"));
        // The third click leaves the mark on. Ending on "false" would prove little after the
        // reopening, since a lost value also reads as not starred.
        clickStar();
        QCOMPARE(stored(), QStringLiteral("true"));

        // The test gives up its own pointer before the library is reopened, and then fetches the
        // document by uuid, so the last check reads what the reopened store returns.
        document.reset();
        fixture.reopen();
        document = fixture.store->documentFromUuid(uuid);
        QVERIFY(document);
        QVERIFY(document->fieldValue<bool>(DocumentEnums::FavouriteField));
    }

    // A column mapped to no action has only its content, which takes the
    // whole cell while no band is on.
    void unmappedColumnHasOnlyTheContent()
    {
        DocumentsTableFixture fixture;
        const Document::Pointer document = DocumentsTableFixture::document(QStringLiteral("Plain"));
        fixture.library->addDocuments({document});
        QVERIFY(fixture.show());

        const QModelIndex title = fixture.cell(document, DocumentEnums::TitleField);
        QCOMPARE(int(fixture.actions.actionsForIndex(title)), 0);
        QList<ViewAction> actions = layoutOf(fixture, title);
        QCOMPARE(typesOf(actions), QList<int> {0});
        const QRect cell = fixture.table.visualRect(title);
        // The content keeps a margin of 2 pixels on the left and right and none above or below: a
        // cell 200 wide and 30 high gives x = 2, width 196 and height 30.
        QCOMPARE(actions.first().rect, QRect(2, 0, cell.width() - 4, cell.height()));

        // Forgetting the columns leaves the star column a plain cell too.
        const QModelIndex star = fixture.cell(document, DocumentEnums::FavouriteField);
        QCOMPARE(typesOf(layoutOf(fixture, star)),
                 (QList<int> {LibraryItemActionDelegate::ToggleFavourite, 0}));
        // Without the mapping the column number is -1, the star leaves the layout, and a click in
        // the middle of the cell must no longer change the document.
        fixture.actions.clearActions();
        QCOMPARE(fixture.actions.actionColumn(LibraryItemActionDelegate::ToggleFavourite), -1);
        QCOMPARE(typesOf(layoutOf(fixture, star)), QList<int> {0});
        QTest::mouseClick(fixture.table.viewport(), Qt::LeftButton, {},
                          fixture.table.visualRect(star).center());
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::FavouriteField));
    }

    // Previews: a band under every row, its text cut with an ellipsis; a
    // document counts as highlighted only once a paint found a phrase, and
    // new phrases forget that until the next paint.
    void fullTextPreviews()
    {
        DocumentsTableFixture fixture;
        const Document::Pointer document = DocumentsTableFixture::document(QStringLiteral("Long"));
        fixture.library->addDocuments({document});
        document->setFiles({DocumentFile(QStringLiteral("feed"),
                                         QUrl::fromLocalFile(fixture.localFile("long.pdf")))});
        // The three spaces must come out as one, which the search for "The tidal " checks later.
        // The forty repeats make the text far longer than the band, so the closing word can only
        // be drawn if the cut fails.
        QString preview = QStringLiteral("The   tidal <b>estuary</b> sediment");
        for (int i = 0; i < 40; ++i)
            preview += QStringLiteral(" drifts further");
        preview += QStringLiteral(" closingword");
        fixture.actions.setFullTextPreviews({{QStringLiteral("feed"), preview}});
        // The band follows the table's font, so the test does not depend on the platform's
        // default: a font 15 pixels high gives a band of 17, and show() below gets 2 * 17 + 8 =
        // 42.
        const int band = QFontMetrics(fixture.table.font()).height() + 2;
        fixture.actions.setFullTextPreviewHeight(band);
        QVERIFY(fixture.show(2 * band + 8));
        // The columns fill the list, as the documents view stretches them.
        fixture.table.resize(fixture.table.horizontalHeader()->length()
                                     + 2 * fixture.table.frameWidth(),
                             fixture.table.height());

        const QModelIndex title = fixture.cell(document, DocumentEnums::TitleField);
        const QRect cell = fixture.table.visualRect(title);
        const QList<ViewAction> actions = layoutOf(fixture, title);
        QCOMPARE(typesOf(actions), (QList<int> {0, LibraryItemActionDelegate::FullTextPreview}));
        // The comparison above ends the test if the band is not in the list, so the pointer cannot
        // be null here.
        const ViewAction *preband = find(actions, LibraryItemActionDelegate::FullTextPreview);
        QVERIFY(!preband->clickable);
        // The band runs across the full cell, without the side margins that the content of a plain
        // cell has, and must end inside the cell.
        QCOMPARE(preband->rect.width(), cell.width());
        QCOMPARE(preband->rect.height(), band);
        QVERIFY(preband->rect.bottom() < cell.height());

        fixture.actions.setHighlightedPhrases({QStringLiteral("estuary")});
        // Setting the phrases alone changes nothing: the answer comes from what the last paint
        // found, and no paint has looked for "estuary" yet.
        QVERIFY(!fixture.actions.fullTextPreviewHighlighted(document));
        // Rendering into the recorder is a real paint of the visible rows, so it both collects the
        // drawn strings and lets the delegate find the phrase.
        PaintedTextRecorder painted(fixture.table.viewport()->size());
        fixture.table.viewport()->render(&painted);
        QVERIFY(fixture.actions.fullTextPreviewHighlighted(document));
        const QString drawn = painted.joined();
        QVERIFY2(drawn.contains(QStringLiteral("The tidal ")), qPrintable(drawn));
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY2(drawn.contains(QChar(0x2026)), qPrintable(drawn));
        QVERIFY(!drawn.contains(QStringLiteral("closingword")));

        // New phrases: nothing is highlighted until the rows are painted.
        fixture.actions.setHighlightedPhrases({QStringLiteral("absent")});
        QVERIFY(!fixture.actions.fullTextPreviewHighlighted(document));
        // repaint() paints before it returns, so the next line can check the result at once;
        // update() would only queue the paint.
        fixture.table.viewport()->repaint();
        QVERIFY(!fixture.actions.fullTextPreviewHighlighted(document));
        fixture.actions.setHighlightedPhrases({QStringLiteral("sediment")});
        QVERIFY(!fixture.actions.fullTextPreviewHighlighted(document));
        fixture.table.viewport()->repaint();
        QVERIFY(fixture.actions.fullTextPreviewHighlighted(document));
    }

    // The keep-or-delete bar under a document waiting for deletion: its
    // two words act, the space between them does not.
    void keepOrDeleteBar()
    {
        DocumentsTableFixture fixture;
        const Document::Pointer kept = DocumentsTableFixture::document(QStringLiteral("Kept"));
        const Document::Pointer deleted = DocumentsTableFixture::document(QStringLiteral("Gone"));
        // Taken now because the document is gone from the store by the time the uuid is looked up
        // at the end.
        const QString deletedUuid = uuidOf(deleted);
        fixture.library->addDocuments({kept, deleted});
        for (const Document::Pointer &document : {kept, deleted})
            document->setFieldValue(DocumentEnums::DeletionPendingField, true);
        fixture.actions.setKeepRemoveButtonsEnabled(true);
        QTextCharFormat link;
        link.setForeground(Qt::blue);
        fixture.actions.setLinkFormat(link);
        QVERIFY(fixture.show(44));
        // The sizes are fixed before any rectangle is read, since the cell, the bar and the word
        // positions all follow from the column width.
        fixture.table.setColumnWidth(fixture.column(DocumentEnums::TitleField), 560);
        fixture.table.resize(760, 240);

        const QModelIndex title = fixture.cell(kept, DocumentEnums::TitleField);
        const QRect cell = fixture.table.visualRect(title);
        const QList<ViewAction> actions = layoutOf(fixture, title);
        const ViewAction *bar = find(actions, LibraryItemActionDelegate::KeepRemove);
        QVERIFY(bar);
        QVERIFY(bar->clickable);
        // The bar takes the bottom 20 pixels over the full width, and the content gives up the
        // same 20: in a cell 44 high the bar starts at y = 24 and the content is 24 high.
        QCOMPARE(bar->rect, QRect(0, cell.height() - 20, cell.width(), 20));
        QCOMPARE(actions.first().rect.height(), cell.height() - 20);

        // The words are painted where the clicks look for them.
        QRectF keepWord;
        // Both rectangles are filled in by deletionTextForIndex and are measured from the text's
        // own origin, which lies 16 pixels in from the left and at the top of the bar.
        QRectF deleteWord;
        const FormattedText text
                = fixture.actions.deletionTextForIndex(title, &keepWord, &deleteWord);
        QVERIFY(text.text().contains(QStringLiteral("Keep Document  |  Delete")));
        PaintedTextRecorder painted(fixture.table.viewport()->size());
        fixture.table.viewport()->render(&painted);
        bool keepPainted = false;
        for (const PaintedTextRecorder::Text &item : painted.texts()) {
            if (item.text == QLatin1String("Keep Document")) {
                keepPainted = true;
                // The recorded position must match the rectangle that the clicks use, within a
                // pixel and a half to allow for rounding.
                QVERIFY(qAbs(item.position.x() - (16 + keepWord.left())) < 1.5);
            }
        }
        QVERIFY2(keepPainted, qPrintable(painted.strings().join(QLatin1Char('|'))));

        // Turns an x inside the bar's text into a viewport point. With a row at y = 44, 44 high,
        // and a word centre of 10, y is 44 + 44 - 20 + 10 = 78. The row's left edge is not added,
        // so the title column has to start at the viewport's left edge.
        const auto barPoint = [&](const Document::Pointer &document, qreal x) {
            const QRect row
                    = fixture.table.visualRect(fixture.cell(document, DocumentEnums::TitleField));
            return QPoint(int(16 + x), row.top() + row.height() - 20 + int(keepWord.center().y()));
        };
        // Between the words: nothing.
        QTest::mouseClick(fixture.table.viewport(), Qt::LeftButton, {},
                          barPoint(kept, (keepWord.right() + deleteWord.left()) / 2));
        QVERIFY(kept->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QVERIFY(fixture.row(kept) >= 0);

        QTest::mouseClick(fixture.table.viewport(), Qt::LeftButton, {},
                          barPoint(kept, keepWord.center().x()));
        QVERIFY(!kept->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        // Keeping one document must leave the other, which is still waiting, in the table.
        QVERIFY(fixture.row(deleted) >= 0);

        QTest::mouseClick(fixture.table.viewport(), Qt::LeftButton, {},
                          barPoint(deleted, deleteWord.center().x()));
        // The row and the stored document may go only after events have been processed, so both
        // checks retry instead of looking once.
        QTRY_COMPARE(fixture.row(deleted), -1);
        QVERIFY(fixture.row(kept) >= 0);
        QTRY_VERIFY(!fixture.store->documentFromUuid(deletedUuid));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition.
CORVANTA_TEST_CLASS(LibraryItemActionDelegateTest)
#include "tst_LibraryItemActionDelegate.moc"
