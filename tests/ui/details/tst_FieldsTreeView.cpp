/*
 * Checks that dropping selected tags onto another tag in the fields list merges them, and when the
 * user is asked first. FieldsTreeFixture builds the chain from a library store through the
 * documents model and the fields model to the view, with an undo stack that records merges. The
 * question is modal and holds up the drop until it is closed, so a MergeQuestionAnswer is created
 * before the drop and clicks a button from its own timer. The choice not to be asked again lives
 * in the global settings, which init() and cleanup() reset around each test.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"

#include "ui/StoredGlobalSetting.h"
#include "data/DocumentsModel.h"
#include "data/FieldsModel.h"
#include "data/Group.h"
#include "shared/settings/Settings.h"
#include "ui/details/FieldsTreeView.h"
#include "ui/lists/MergeFiltersDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QTextDocument>
#include <QUndoStack>
#include <QtTest>

// The fields list over the tags of a real library: the documents model feeds
// a fields model that merges through an undo stack, shown in the view.
class FieldsTreeFixture
{
public:
    // Members are built in the order of their declaration: store before the documents model that
    // reads it, and undo before the fields model that takes its address. They are destroyed in
    // reverse, so the view goes before its models.
    FieldsTreeFixture()
        : documents(store.store.data())
        , fields(DocumentEnums::TagsField, &undo, FieldsModel::NoCatchAllRow)
    {
        fields.setSourceModel(&documents);
        // One document for each tag, so allTags() starts as four different values in this order,
        // and a merge shows up as a repeated value.
        for (const QString &tag : {QStringLiteral("alpha"), QStringLiteral("beta"),
                                   QStringLiteral("gamma"), QStringLiteral("<i>x</i>")}) {
            Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, tag);
            document->setTags({tag});
            tagged.append(document);
        }
        store->groupFromId(0)->addDocuments(tagged);
        QCoreApplication::processEvents();
        fields.update();
        view.setModel(&fields);
        view.setDragEnabled(true);
        view.setAcceptDrops(true);
        view.setDropIndicatorShown(true);
        // The window uses InternalMove, which takes only drops whose drag the
        // view itself started; these drops are sent without a running drag.
        view.setDragDropMode(QAbstractItemView::DragDrop);
        view.resize(240, 300);
    }

    bool show()
    {
        view.show();
        return QTest::qWaitForWindowExposed(&view, TestTime::scaled(5000));
    }

    QModelIndex row(const QString &value) const
    {
        // The position in displayedStrings() is used as the row number. A value that is not listed
        // gives an invalid index, so select() and dropOn() need values that are in the list.
        const int at = fields.displayedStrings().indexOf(value);
        return at < 0 ? QModelIndex() : fields.index(at, 0);
    }

    // Selects the values as a user does, the first by a click, the others
    // with Ctrl held.
    void select(const QStringList &values)
    {
        // The first click has no modifier and so replaces any earlier selection. A click with Ctrl
        // toggles, so a value given twice would end up unselected.
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        for (const QString &value : values) {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                              view.visualRect(row(value)).center());
            modifiers = Qt::ControlModifier;
        }
    }

    // Drops the selected values at pos, as the end of a drag in the list.
    void dropAt(const QPoint &pos)
    {
        QScopedPointer<QMimeData> data(fields.mimeData(view.selectionModel()->selectedIndexes()));
        // The drop goes where the drag entered; the model takes moves only.
        QDragEnterEvent enter(pos, Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        // From the move the view works out where a drop would land and whether it can be accepted,
        // so it has to come before the drop.
        QDragMoveEvent move(pos, Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
        QDropEvent drop(pos, Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        // sendEvent() returns once the drop has been handled, and that includes the modal question
        // if one opens.
        QApplication::sendEvent(view.viewport(), &drop);
    }

    // The centre of a row counts as on the item, while a drop close to its upper or lower edge can
    // mean a place between rows.
    void dropOn(const QString &value) { dropAt(view.visualRect(row(value)).center()); }

    QStringList allTags() const
    {
        QStringList tags;
        for (const Document::Pointer &document : tagged)
            tags << document->tags();
        return tags;
    }

    TestLibraryStore store;
    DocumentsModel documents;
    QUndoStack undo;
    FieldsModel fields;
    FieldsTreeView view;
    QList<Document::Pointer> tagged;
};

// Answers the merge question, once it shows, through its buttons; notes
// what it asked.
class MergeQuestionAnswer : public QObject
{
public:
    MergeQuestionAnswer(QDialogButtonBox::StandardButton button, bool tickDoNotAsk = false)
        : m_button(button)
        , m_tick(tickDoNotAsk)
    {
        // With a delay of 0 this fires as soon as an event loop runs, which is the dialog's own
        // once the drop has opened it. Giving this as the context cancels the call if the object
        // is destroyed first.
        QTimer::singleShot(0, this, [this] { answer(); });
    }

    int shown = 0;
    QString question;
    QString title;
    bool wasTicked = false;

private:
    void answer()
    {
        auto *dialog = qobject_cast<MergeFiltersDialog *>(QApplication::activeModalWidget());
        // The cast also gives null for a modal widget of another type. The 50th look is the last:
        // 49 waits of 10 ms make about half a second, after which this object no longer answers.
        if (!dialog) {
            // Not up yet, or not asked at all: look again shortly.
            if (++m_polls < 50)
                QTimer::singleShot(10, this, [this] { answer(); });
            return;
        }
        // Title, question and tick are read before the click at the end closes the dialog. This
        // path starts no new timer, so one object answers one question.
        ++shown;
        title = dialog->windowTitle();
        question = dialog->findChild<QLabel *>(QStringLiteral("message"))->text();
        auto *ask = dialog->findChild<QCheckBox *>(QStringLiteral("ask"));
        wasTicked = ask->isChecked();
        if (m_tick)
            QTest::mouseClick(ask, Qt::LeftButton);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(m_button), Qt::LeftButton);
    }

    QDialogButtonBox::StandardButton m_button;
    bool m_tick;
    int m_polls = 0;
};

class FieldsTreeViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }
    // Runs before each test and each data row, as cleanup() runs after them, even after a failure.
    // A choice left in the settings would keep the question from showing in later tests.
    void init() { Settings::global()->remove(Settings::General_MergeWithoutWarning); }
    void cleanup() { Settings::global()->remove(Settings::General_MergeWithoutWarning); }

    void dropsThatMergeNothingAskNothing_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("target");
        QTest::newRow("onto itself")
                << QStringList {QStringLiteral("alpha")} << QStringLiteral("alpha");
        QTest::newRow("onto another selected value")
                << QStringList {QStringLiteral("alpha"), QStringLiteral("beta")}
                << QStringLiteral("beta");
        QTest::newRow("onto empty space") << QStringList {QStringLiteral("alpha")} << QString();
    }

    void dropsThatMergeNothingAskNothing()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, target);
        FieldsTreeFixture list;
        QVERIFY(list.show());
        const QStringList before = list.allTags();
        list.select(selected);

        MergeQuestionAnswer answer(QDialogButtonBox::Ok);
        if (target.isEmpty())
            list.dropAt(QPoint(20, list.view.viewport()->height() - 5));
        else
            list.dropOn(target);
        // Gives a question that opens late the time to be noticed and counted.
        QTest::qWait(100);
        QCOMPARE(answer.shown, 0);
        QCOMPARE(list.allTags(), before);
        QCOMPARE(list.undo.count(), 0);
    }

    void confirmedMergeRenamesAllInstances()
    {
        FieldsTreeFixture list;
        QVERIFY(list.show());
        list.select({QStringLiteral("alpha"), QStringLiteral("beta")});

        MergeQuestionAnswer answer(QDialogButtonBox::Ok);
        list.dropOn(QStringLiteral("gamma"));
        QCOMPARE(answer.shown, 1);
        QCOMPARE(answer.title, QStringLiteral("Confirmation"));
        QCOMPARE(
                answer.question,
                QStringLiteral("Rename all instances of \"alpha\" ,\"beta\" to <b>\"gamma\"</b>?"));
        QCOMPARE(list.allTags(),
                 (QStringList {QStringLiteral("gamma"), QStringLiteral("gamma"),
                               QStringLiteral("gamma"), QStringLiteral("<i>x</i>")}));
        // Two tags were renamed but there is one command on the stack, so the single undo below
        // brings both back.
        QCOMPARE(list.undo.count(), 1);
        // Not ticked: stored as false, so the next merge asks again.
        QCOMPARE(storedGlobalSetting("mergeWithoutWarning"), QVariant(false));

        list.undo.undo();
        QCOMPARE(list.allTags(),
                 (QStringList {QStringLiteral("alpha"), QStringLiteral("beta"),
                               QStringLiteral("gamma"), QStringLiteral("<i>x</i>")}));
    }

    void cancelledMergeChangesNothing()
    {
        FieldsTreeFixture list;
        QVERIFY(list.show());
        const QStringList before = list.allTags();
        list.select({QStringLiteral("alpha")});

        // Ticked, then cancelled: the choice is not kept.
        MergeQuestionAnswer cancel(QDialogButtonBox::Cancel, true);
        list.dropOn(QStringLiteral("beta"));
        QCOMPARE(cancel.shown, 1);
        QCOMPARE(list.allTags(), before);
        QCOMPARE(list.undo.count(), 0);
        // init() removed the key, so an invalid value means that nothing was written. Confirming
        // without a tick stores false instead, as confirmedMergeRenamesAllInstances() checks.
        QVERIFY(!storedGlobalSetting("mergeWithoutWarning").isValid());

        // The first object has given its one answer, so a new one is needed. Nothing was changed,
        // so alpha is still selected and the drop can simply be repeated.
        MergeQuestionAnswer again(QDialogButtonBox::Cancel);
        list.dropOn(QStringLiteral("beta"));
        QCOMPARE(again.shown, 1);
        QCOMPARE(again.wasTicked, false);
    }

    // Tags are the user's own text: the question shows them as typed.
    void valuesReadAsTypedInTheQuestion()
    {
        FieldsTreeFixture list;
        QVERIFY(list.show());
        list.select({QStringLiteral("<i>x</i>")});

        MergeQuestionAnswer answer(QDialogButtonBox::Cancel);
        list.dropOn(QStringLiteral("alpha"));
        QCOMPARE(answer.shown, 1);
        // The question contains bold markup and is read as HTML, so the brackets of the tag must
        // be escaped, or they would vanish and leave an x in italics.
        QCOMPARE(answer.question,
                 QStringLiteral("Rename all instances of \"&lt;i&gt;x&lt;/i&gt;\" to "
                                "<b>\"alpha\"</b>?"));
        QTextDocument shown;
        shown.setHtml(answer.question);
        QCOMPARE(shown.toPlainText(),
                 QStringLiteral("Rename all instances of \"<i>x</i>\" to \"alpha\"?"));
    }

    void doNotAskAgainMergesAtOnce()
    {
        FieldsTreeFixture list;
        QVERIFY(list.show());
        list.select({QStringLiteral("alpha")});
        MergeQuestionAnswer first(QDialogButtonBox::Ok, true);
        list.dropOn(QStringLiteral("beta"));
        QCOMPARE(first.shown, 1);
        QCOMPARE(storedGlobalSetting("mergeWithoutWarning"), QVariant(true));
        QCOMPARE(list.undo.count(), 1);

        list.select({QStringLiteral("gamma")});
        // Set to Cancel, so a question that did come up would show twice: shown would be 1, and
        // the undo stack would stay at one command.
        MergeQuestionAnswer later(QDialogButtonBox::Cancel);
        list.dropOn(QStringLiteral("beta"));
        QTest::qWait(100);
        QCOMPARE(later.shown, 0);
        QCOMPARE(list.undo.count(), 2);
        QCOMPARE(list.allTags(),
                 (QStringList {QStringLiteral("beta"), QStringLiteral("beta"),
                               QStringLiteral("beta"), QStringLiteral("<i>x</i>")}));
    }

    void dialogShowsTheStoredChoiceAndGrowsWithItsQuestion()
    {
        {
            // This dialog is gone before the setting changes. The next one is built afterwards,
            // and its tick shows that the stored choice is read for a new dialog.
            MergeFiltersDialog dialog;
            QCOMPARE(dialog.objectName(), QStringLiteral("MergeFiltersDialog"));
            QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("ask"))->text(),
                     QStringLiteral("Do not ask again"));
            QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("ask"))->isChecked());
            QCOMPARE(dialog.maximumSize(), QSize(1000, 1000));
        }
        Settings::global()->setValue(Settings::General_MergeWithoutWarning, true);
        MergeFiltersDialog dialog;
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("ask"))->isChecked());

        auto *label = dialog.findChild<QLabel *>(QStringLiteral("message"));
        // The 14 characters taken 120 times make 1680, far more than one line of the dialog can
        // hold.
        const QString words = QStringLiteral("\"a long tag\" ,").repeated(120);
        dialog.setMessage(QStringLiteral("Rename all instances of %1 to <b>\"b\"</b>?").arg(words));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        // Wrapped over many lines, inside the largest size the dialog takes.
        QVERIFY2(label->height() > 5 * label->fontMetrics().height(),
                 qPrintable(QString::number(label->height())));
        QVERIFY(dialog.width() > 271 || dialog.height() > 101);
        QVERIFY(dialog.width() <= 1000 && dialog.height() <= 1000);
    }
};

CORVANTA_TEST_CLASS(FieldsTreeViewTest)
#include "tst_FieldsTreeView.moc"
