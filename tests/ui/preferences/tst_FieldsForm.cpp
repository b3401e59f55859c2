/*
 * Works the page that chooses the extra fields of each document type, then compares what
 * FieldDescriptor returns. Most page tests set the stored fields first, call open(), which ends on
 * an unchanged form, and act through tick() and chooseType(); both let the event loop run, so the
 * page has reacted when they return. The extra fields are global, so init() takes a snapshot for
 * each type and cleanup() writes it back. The last test drives the list model alone, without a
 * page.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "data/FieldDescriptor.h"
#include "ui/preferences/FieldsForm.h"
#include "ui/preferences/FieldsListModel.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The document details page as the user works it: ticks in the field list,
// the type chosen in the box, the save question; the extra fields are read
// back through FieldDescriptor from the settings in the test's own home.
class FieldsFormTest : public QObject
{
    Q_OBJECT

    QHash<DocumentEnums::Type, QList<DocumentEnums::Field>> m_userFields;

    // Keeps the order of the descriptors, which the save tests compare too.
    static QList<DocumentEnums::Field> extraFields(DocumentEnums::Type type)
    {
        QList<DocumentEnums::Field> fields;
        for (const FieldDescriptor &descriptor : FieldDescriptor::userFieldsForType(type))
            fields.append(descriptor.field());
        return fields;
    }

    static QListView *list(FieldsForm &page)
    {
        // Found by object name, so these tests depend on the name the form gives its view.
        return page.findChild<QListView *>(QStringLiteral("listView"));
    }
    // Matches rows by the field under Qt::UserRole, so neither the shown text nor the row order
    // matters. An invalid index means that the list does not offer the field.
    static QModelIndex row(FieldsForm &page, DocumentEnums::Field field)
    {
        QAbstractItemModel *model = list(page)->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex index = model->index(i, 0);
            if (index.data(Qt::UserRole).value<DocumentEnums::Field>() == field)
                return index;
        }
        return QModelIndex();
    }
    // Clicks the row's tick box, as the user does.
    static void tick(FieldsForm &page, DocumentEnums::Field field)
    {
        QListView *view = list(page);
        const QModelIndex index = row(page, field);
        // A row outside the visible part has a rectangle outside the viewport, where the click
        // would miss it, so the row is scrolled into view before its rectangle is read.
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        // Ten pixels in from the row's left edge lies on the tick box. The click goes to the
        // viewport, since that is the widget which receives the mouse events of an item view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 10, rect.center().y()));
        // The page hears of it one turn of the event loop later.
        QApplication::processEvents();
    }
    // With unsaved changes on the page this does not return until the save question has been
    // answered; see switchingTypeAsksToSave().
    static void chooseType(FieldsForm &page, DocumentEnums::Type type)
    {
        page.setSelectedType(type);
        QApplication::processEvents();
    }

    void open(FieldsForm &page, DocumentEnums::Type type)
    {
        page.resize(420, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestTime::scaled(5000)));
        chooseType(page, type);
        page.loadSettings();
        // From here on, a changed form is the work of the test and not of showing or loading.
        QVERIFY(!page.isChanged());
    }

private slots:
    void init()
    {
        m_userFields.clear();
        // insert() records a type with an empty list as well, so cleanup() can also clear fields
        // that a test gave to a type that had none.
        for (DocumentEnums::Type type : DocumentEnums::typeIds())
            m_userFields.insert(type, extraFields(type));
    }

    void cleanup()
    {
        for (auto it = m_userFields.cbegin(); it != m_userFields.cend(); ++it)
            FieldDescriptor::setUserFieldsForType(it.key(), it.value());
    }

    void coreFieldStaysShown()
    {
        FieldsForm page;
        open(page, DocumentEnums::JournalArticle);
        const QModelIndex title = row(page, DocumentEnums::TitleField);
        QVERIFY(title.isValid());
        // A core field shows as partially checked, unlike an extra field, which is checked or
        // unchecked. The click must leave that state alone and must not mark the form as changed.
        QCOMPARE(title.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        tick(page, DocumentEnums::TitleField);
        // Looked up again, as an index is not meant to be kept while the model may change.
        QCOMPARE(row(page, DocumentEnums::TitleField).data(Qt::CheckStateRole).toInt(),
                 int(Qt::PartiallyChecked));
        QVERIFY(!page.isChanged());
    }

    void extraFieldsSaveInEnumOrder_data()
    {
        QTest::addColumn<bool>("laterFirst");
        QTest::newRow("in enum order") << false;
        QTest::newRow("later field first") << true;
    }

    void extraFieldsSaveInEnumOrder()
    {
        QFETCH(bool, laterFirst);
        // Starts without extra fields, so the saved list can hold nothing but the two ticked here.
        FieldDescriptor::setUserFieldsForType(DocumentEnums::JournalArticle, {});
        FieldsForm page;
        open(page, DocumentEnums::JournalArticle);
        QSignalSpy saved(&page, &AbstractPreferencesWidget::settingsSaved);
        const QList<DocumentEnums::Field> order = laterFirst
                ? QList<DocumentEnums::Field> {DocumentEnums::IsbnField,
                                               DocumentEnums::DepartmentField}
                : QList<DocumentEnums::Field> {DocumentEnums::DepartmentField,
                                               DocumentEnums::IsbnField};
        for (DocumentEnums::Field field : order)
            tick(page, field);
        QVERIFY(page.isChanged());
        QVERIFY(page.saveSettings());
        QCOMPARE(saved.count(), 1);
        QVERIFY(!page.isChanged());
        // Both data rows expect the same list. With IsbnField ticked first, DepartmentField still
        // comes first in the result, so the order of the clicks does not reach the settings.
        QCOMPARE(extraFields(DocumentEnums::JournalArticle),
                 (QList<DocumentEnums::Field> {DocumentEnums::DepartmentField,
                                               DocumentEnums::IsbnField}));
    }

    void fieldOutsideNewApiIsDropped()
    {
        // Checks the premise: should this field join the new API, the test stops here and not at a
        // later, more puzzling comparison.
        QVERIFY(!FieldDescriptor::fieldExistsInNewApi(DocumentEnums::AdvisorField));
        FieldDescriptor::setUserFieldsForType(
                DocumentEnums::JournalArticle,
                {DocumentEnums::AdvisorField, DocumentEnums::DepartmentField});
        FieldsForm page;
        open(page, DocumentEnums::JournalArticle);
        QVERIFY(!row(page, DocumentEnums::AdvisorField).isValid());
        QCOMPARE(row(page, DocumentEnums::DepartmentField).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        // Nothing was ticked, yet the save rewrites the list: stored as advisor and department, it
        // comes back as department alone.
        QVERIFY(page.saveSettings());
        QCOMPARE(extraFields(DocumentEnums::JournalArticle),
                 QList<DocumentEnums::Field> {DocumentEnums::DepartmentField});
    }

    void switchingTypeAsksToSave_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("save") << int(QMessageBox::Save);
        QTest::newRow("discard") << int(QMessageBox::Discard);
    }

    void switchingTypeAsksToSave()
    {
        QFETCH(int, answer);
        FieldDescriptor::setUserFieldsForType(DocumentEnums::JournalArticle, {});
        FieldsForm page;
        open(page, DocumentEnums::JournalArticle);
        tick(page, DocumentEnums::IsbnField);

        QString text;
        QString informative;
        // Answers the question once it shows.
        QTimer answerer;
        // The question blocks inside chooseType(), so the code after that call cannot answer it.
        // The timer is started beforehand and fires in the question's own event loop, every 10 ms
        // until a box is found.
        connect(&answerer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Null both when no modal widget is up and when it is not a message box; the next
            // timeout tries again.
            if (!box)
                return;
            // Stopped before the click, so that no further timeout answers a second time while the
            // box closes. The texts are copied first too, as the box may not outlive the click.
            answerer.stop();
            text = box->text();
            informative = box->informativeText();
            box->button(QMessageBox::StandardButton(answer))->click();
        });
        answerer.start(10);
        chooseType(page, DocumentEnums::Book);
        QCOMPARE(text, QStringLiteral("You have unsaved field changes."));
        // The question names the type being left, not the one just chosen.
        QCOMPARE(informative,
                 QStringLiteral("Do you want to save your changes to %1?")
                         .arg(DocumentEnums::typeStringFromType(DocumentEnums::JournalArticle)));
        // Save keeps the tick for journal articles; Discard leaves their list as empty as it was
        // set above.
        QCOMPARE(extraFields(DocumentEnums::JournalArticle),
                 answer == QMessageBox::Save
                         ? QList<DocumentEnums::Field> {DocumentEnums::IsbnField}
                         : QList<DocumentEnums::Field>());
        // Either answer settles the change, so the form is unchanged once the new type shows.
        QVERIFY(!page.isChanged());
        QCOMPARE(qobject_cast<FieldsListModel *>(list(page)->model())->type(), DocumentEnums::Book);
    }

    void setDataTogglesWhateverTheValue()
    {
        FieldDescriptor::setUserFieldsForType(DocumentEnums::JournalArticle,
                                              {DocumentEnums::IsbnField});
        FieldsListModel model(DocumentEnums::JournalArticle);
        QModelIndex isbn;
        // The same search as in row(), but on a model that has no view.
        for (int i = 0; i < model.rowCount(); ++i) {
            if (model.index(i).data(Qt::UserRole).value<DocumentEnums::Field>()
                == DocumentEnums::IsbnField)
                isbn = model.index(i);
        }
        QCOMPARE(isbn.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The field is checked and is set to checked again, yet ends up unchecked: a call for the
        // check state flips it and does not take over the value passed.
        QVERIFY(model.setData(isbn, int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(isbn.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(changed.count(), 1);
        // Any other role, here the display text, is refused and leaves the tick as it was.
        QVERIFY(!model.setData(isbn, true, Qt::DisplayRole));
        QCOMPARE(isbn.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }
};

CORVANTA_TEST_CLASS(FieldsFormTest)
#include "tst_FieldsForm.moc"
