/*
 * Checks the registry of document types: lookups by id and name, types added while the program
 * runs, refused duplicates, and registration from several threads at once. The registry belongs to
 * the whole process and keeps what is added, so the test that needs exact new ids runs in a child
 * process and compares its printed lines. The others share one process and therefore avoid exact
 * ids for new types. NewDocumentTypeWarnings catches the registry's warnings, which show how often
 * a type was really created.
 */
#include "common/TestRegistry.h"

#include "data/DocumentEnums.h"
#include "data/DocumentType.h"

#include <QtTest>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Counts the warnings about new document types, from any thread; other
// messages go on to the handler that was installed before.
class NewDocumentTypeWarnings
{
public:
    // The static pointer is set before the handler is installed, because handle() reads it on the
    // first message. As there is one such pointer, only one instance may exist at a time.
    NewDocumentTypeWarnings()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&NewDocumentTypeWarnings::handle);
    }

    ~NewDocumentTypeWarnings()
    {
        // Reverse order of the constructor: messages go back to the former handler before the
        // pointer that handle() uses is cleared.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    // A copy would restore the handler and clear the shared pointer a second time when destroyed.
    NewDocumentTypeWarnings(const NewDocumentTypeWarnings &) = delete;
    NewDocumentTypeWarnings &operator=(const NewDocumentTypeWarnings &) = delete;

    // Returns a copy made under the lock, so the caller can go through it while other threads
    // still log.
    QStringList messages() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_messages;
    }

private:
    // Static because Qt takes a plain function pointer as handler; the object is reached through
    // s_current. A message is kept back only if it is a warning and has the prefix. All others are
    // passed on without the lock held.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        NewDocumentTypeWarnings *self = s_current;
        if (type == QtWarningMsg
            && message.startsWith(QLatin1String("Registering new document type"))) {
            std::lock_guard<std::mutex> locker(self->m_mutex);
            self->m_messages.append(message);
            return;
        }
        self->m_previous(type, context, message);
    }

    static NewDocumentTypeWarnings *s_current;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_messages;
};

NewDocumentTypeWarnings *NewDocumentTypeWarnings::s_current = nullptr;

// Keeps the order of the list, so comparing the text checks the order of the ids too.
QString typeIdsText(const QList<DocumentEnums::Type> &ids)
{
    QStringList texts;
    for (DocumentEnums::Type id : ids)
        texts.append(QString::number(id));
    return texts.join(QLatin1Char(','));
}

// Needs a registry that holds only the built-in types: its own process.
int createTypeInFreshRegistry()
{
    QTextStream out(stdout);
    out << "before " << typeIdsText(DocumentEnums::typeIds()) << '\n';
    NewDocumentTypeWarnings warnings;
    // Registering a name again returns the id it already has and gives no second warning, hence
    // ids 1001, 1001, 1002 but two warnings.
    const int first = DocumentEnums::registerTypeId(QStringLiteral("Podcast"));
    const int second = DocumentEnums::registerTypeId(QStringLiteral("Podcast"));
    const int next = DocumentEnums::registerTypeId(QStringLiteral("Zine"));
    out << "ids " << first << ' ' << second << ' ' << next << '\n';
    out << "warnings " << warnings.messages().join(QLatin1Char('|')) << '\n';
    out << "name " << DocumentEnums::typeName(first) << '\n';
    out << "caption " << DocumentEnums::typeStringFromType(static_cast<DocumentEnums::Type>(first))
        << '\n';
    out << "lookup " << DocumentEnums::typeId(QStringLiteral("Podcast")) << '\n';
    out << "after " << typeIdsText(DocumentEnums::typeIds()) << '\n';
    return 0;
}

} // namespace

// The name given here is the one typesCreatedAtRunTime passes to runChild.
CORVANTA_TEST_CHILD(createTypeInFreshRegistry, createTypeInFreshRegistry)

class DocumentTypeTest : public QObject
{
    Q_OBJECT

private slots:
    void typesCreatedAtRunTime()
    {
        QByteArray output;
        QByteArray errors;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("createTypeInFreshRegistry"), &errors,
                                        &output),
                 0);
        const QString builtIn = QStringLiteral("-1,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18");
        // One entry for each line the child prints, in the same order. A change to its output has
        // to be repeated here.
        const QStringList expected = {
                QStringLiteral("before ") + builtIn,
                QStringLiteral("ids 1001 1001 1002"),
                QStringLiteral("warnings Registering new document type \"Podcast\"|"
                               "Registering new document type \"Zine\""),
                QStringLiteral("name Podcast"),
                QStringLiteral("caption Podcast"),
                QStringLiteral("lookup 1001"),
                QStringLiteral("after ") + builtIn + QStringLiteral(",1001,1002"),
        };
        // The output ends with a newline, which would otherwise add an empty last entry.
        QCOMPARE(QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    }

    void idAlreadyRegistered()
    {
        DocumentEnums::typeIds(); // the built-in types are in place
        // Has to precede the call that warns. QtTest also fails the test if the announced message
        // never arrives.
        QTest::ignoreMessage(QtWarningMsg, "Type 9 is already registered");
        DocumentType::registerType(9, QStringLiteral("Pamphlet"), QStringLiteral("Pamphlet"));
        // The first registration wins: id 9 keeps its name and caption, and the refused name
        // cannot be looked up either.
        QCOMPARE(DocumentType::fromId(9).value().name(), QStringLiteral("JournalArticle"));
        QCOMPARE(DocumentType::fromId(9).value().caption(), QStringLiteral("Journal Article"));
        QVERIFY(!DocumentType::fromName(QStringLiteral("Pamphlet")));
    }

    void lookups()
    {
        DocumentEnums::typeIds();
        const Option<DocumentType> book = DocumentType::fromName(QStringLiteral("BookSection"));
        QVERIFY(book);
        QCOMPARE(book.value().id(), 2);
        QCOMPARE(book.value().caption(), QStringLiteral("Book Section"));
        // Names are matched with their case, unlike the status texts of the sync rows.
        QVERIFY(!DocumentType::fromName(QStringLiteral("booksection")));
        QVERIFY(!DocumentType::fromId(DocumentType::INVALID_TYPE_ID));
        QVERIFY(!DocumentType::fromId(DocumentEnums::MaxTypeId));

        // A known name is returned as it is: nothing registered, no warning.
        NewDocumentTypeWarnings warnings;
        // Compared as a difference, since other tests in this process may already have added
        // types.
        const int count = DocumentType::typeIds().size();
        QCOMPARE(DocumentType::create(QStringLiteral("Thesis")).id(), 15);
        QCOMPARE(DocumentType::typeIds().size(), count);
        QVERIFY(warnings.messages().isEmpty());
    }

    // Importers meet new type names on their worker thread while the GUI
    // thread looks types up.
    void concurrentRegistration()
    {
        const int threadCount = 8;
        const int nameCount = 5;
        const auto nameOf = [](int i) { return QStringLiteral("ConcurrentKind%1").arg(i); };

        NewDocumentTypeWarnings warnings;
        // Sized in advance so that each thread writes to its own element and no lock is needed.
        std::vector<QList<int>> seen(threadCount);
        std::vector<std::thread> threads;
        threads.reserve(threadCount);
        for (int t = 0; t < threadCount; ++t) {
            // The thread number is captured by value because the loop goes on changing it. The
            // rest is captured by reference and stays alive until the joins below.
            threads.emplace_back([&, t] {
                QList<int> ids;
                for (int round = 0; round < 50; ++round) {
                    for (int i = 0; i < nameCount; ++i) {
                        // Each thread starts at a different name, so that different names are
                        // registered at the same moment: thread 3 takes them in the order 3, 4, 0,
                        // 1, 2.
                        const int n = (i + t) % nameCount;
                        const int id = DocumentEnums::registerTypeId(nameOf(n));
                        if (round == 0)
                            ids.append(id);
                        if (DocumentEnums::typeName(id) != nameOf(n)
                            || DocumentEnums::typeId(nameOf(n)) != id)
                            ids.append(-1000); // a reader saw a half-registered type
                        DocumentEnums::typeIds();
                    }
                }
                // In name order, whatever order the thread registered them.
                QList<int> byName;
                // Undoes the rotation; 5 is added because the remainder can be negative. For
                // thread 3 and name 1, (1 - 3) % 5 is -2, which becomes 3, and at step 3 that
                // thread registered (3 + 3) % 5 = 1.
                for (int i = 0; i < nameCount; ++i)
                    byName.append(ids.at(((i - t) % nameCount + nameCount) % nameCount));
                // Carries over the -1000 markers, so that a bad lookup in a thread makes the list
                // too long and fails the checks on the main thread.
                byName.append(ids.mid(nameCount));
                seen[t] = byName;
            });
        }
        for (std::thread &thread : threads)
            thread.join();

        const QList<int> ids = seen.front();
        QCOMPARE(ids.size(), nameCount);
        for (const QList<int> &other : seen)
            QCOMPARE(other, ids);
        for (int i = 0; i < nameCount; ++i) {
            QVERIFY(ids.at(i) > 1000);
            QCOMPARE(ids.count(ids.at(i)), 1);
            QCOMPARE(DocumentEnums::typeName(ids.at(i)), nameOf(i));
        }
        // Each name is registered 8 * 50 = 400 times but may warn once. This needs names that
        // nothing else in the process has registered.
        QCOMPARE(warnings.messages().size(), nameCount);
    }
};

CORVANTA_TEST_CLASS(DocumentTypeTest)
#include "tst_DocumentType.moc"
