/*
 * Sends links through the link handlers and checks what comes out at the other end. A
 * CorvantaLinkHandler used alone is watched through its signals, with one spy for each signal it
 * declares. MainWindowLinkHandler is checked through a recorder in place of the window and a fake
 * controller that counts navigation calls. Questions to the user are answered by a
 * QuestionAnswerer, which must exist before the link is handled. The later tests cover the queue
 * that holds links back until it is switched off.
 */
#include "ui/QuestionAnswerer.h"
#include "common/TestRegistry.h"
#include "pdfnet/TestPdfWriter.h"

#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/LocalFileLinkHandler.h"
#include "libCorvanta/Uuid.h"
#include "ui/links/CorvantaLinkHandler.h"
#include "ui/mainWindow/FakeMainWindowController.h"
#include "ui/links/MainWindowLinkHandler.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <vector>

// Stands in for the main window: records the calls of the slots the link
// handlers are connected to, in order.
class LinkWindowRecorder : public QObject
{
    Q_OBJECT

public:
    // One entry for each call, written as the slot's name with its arguments in brackets, so a
    // test can compare both calls and order in one step.
    QStringList calls;

public slots:
    void showJoinCorvantaForm(QString referrer) { calls << "join(" + referrer + ")"; }
    void openSnaglineWebPageMenu() { calls << QStringLiteral("snagline()"); }
    void showImportFileDialog(QString filter, QString referrer)
    {
        calls << "import(" + filter + "," + referrer + ")";
    }
    void showPreferencesDialog(int tab) { calls << QStringLiteral("preferences(%1)").arg(tab); }
    void signOut() { calls << QStringLiteral("signOut()"); }
    void openViewerTab(DocumentFile file, Document::Pointer)
    {
        // Keeps the file name without its folder, as the temporary folder differs on each run.
        calls << "viewer(" + file.localFile().fileName() + ")";
    }
    void importUrls(QList<QUrl> urls, QString referrer, bool)
    {
        // Records the first address alone. value(0) gives an empty QUrl for an empty list, where
        // at(0) would assert.
        calls << "importUrls(" + urls.value(0).fileName() + "," + referrer + ")";
    }
};

// Every signal a handler emits, as "name(argument,argument)" in order.
class LinkSignalLog
{
public:
    explicit LinkSignalLog(CorvantaLinkHandler *handler)
    {
        const QMetaObject *meta = handler->metaObject();
        // Starting at methodOffset() leaves out signals inherited from base classes, such as
        // QObject's destroyed(). The log must be created before the link is handled, since a spy
        // does not see earlier signals.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(new QSignalSpy(handler, method));
        }
    }

    QStringList emitted() const
    {
        // The result runs signal by signal in the order of declaration, and by time within one
        // signal. It does not show which of two different signals came first; the tests here
        // expect one entry at most.
        QStringList texts;
        for (const auto &spy : m_spies) {
            for (const QList<QVariant> &arguments : *spy) {
                QStringList values;
                for (const QVariant &argument : arguments)
                    values << argument.toString();
                // signal() gives the full signature, such as selectGroupById(QString,QString).
                // Cutting at the first bracket leaves the name, and the values follow:
                // selectGroupById(1234,overview). An empty argument leaves nothing between its
                // commas.
                texts << QString::fromLatin1(spy->signal()).section(QLatin1Char('('), 0, 0) + "(" + values.join(QLatin1Char(',')) + ")";
            }
        }
        return texts;
    }

private:
    // Held by pointer because a QSignalSpy is a QObject and can be neither copied nor moved when
    // the vector grows.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

class CorvantaLinkHandlerTest : public QObject
{
    Q_OBJECT

private:
    static QString pdf(const QTemporaryDir &dir)
    {
        // Writes a PDF of one page. The file lives as long as the caller's QTemporaryDir, which
        // deletes its folder when destroyed.
        TestPdfWriter writer;
        writer.addPage();
        const QString path = dir.filePath(QStringLiteral("paper.pdf"));
        writer.save(path);
        return path;
    }

private slots:
    // QTest runs this once, before the first test of the class.
    void initTestCase() { Document::initClass(); }

    void parsesLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("emitted");

        const int handled = GenericLinkHandler::Handled;
        const int invalid = GenericLinkHandler::Invalid;
        const QString uuid = QStringLiteral("0b5a4a3e-6d1e-4c55-9b77-2f0a4de6a9c1");

        // Without a tab in the link the handler fills in overview.
        QTest::newRow("group by number") << "corvanta://group/1234" << handled
                                         << "selectGroupById(1234,overview)";
        QTest::newRow("group by uuid with a tab")
                << "corvanta://group/" + uuid + "/members" << handled
                << "selectGroupById(" + uuid + ",members)";
        // A group id has to be a number or a UUID, and lab is neither.
        QTest::newRow("group id neither") << "corvanta://group/lab" << invalid << "";
        // The trailing slash adds an empty segment, which is not taken as a missing tab.
        QTest::newRow("group with trailing slash") << "corvanta://group/1234/" << invalid << "";
        QTest::newRow("group unknown tab") << "corvanta://group/1234/settings" << invalid << "";
        // The document comes first and the group second in the signal, the reverse of their order
        // in the link.
        QTest::newRow("group document pdf") << "corvanta://group/1234/document/d1/pdf" << handled
                                            << "selectDocumentById(d1,1234,pdf)";
        QTest::newRow("folder") << "corvanta://library/folder/f1" << handled
                                << "selectFolderById(f1)";
        QTest::newRow("folder empty") << "corvanta://library/folder/" << invalid << "";
        // A folder link takes one id and nothing after it.
        QTest::newRow("folder four segments") << "corvanta://library/folder/f1/x" << invalid << "";
        // The two empty arguments are the group and the part to open; a document in the library
        // has no group.
        QTest::newRow("document") << "corvanta://library/document/d1" << handled
                                  << "selectDocumentById(d1,,)";
        QTest::newRow("document pdf") << "corvanta://library/document/d1/pdf" << handled
                                      << "selectDocumentById(d1,,pdf)";
        QTest::newRow("document pdf and more")
                << "corvanta://library/document/d1/pdf/x" << invalid << "";
        // The hash after files goes out as the third argument, where pdf stands in the rows above.
        // The word files itself is dropped, and without a hash the link is invalid.
        QTest::newRow("document file by hash") << "corvanta://library/document/d1/files/ab12"
                                               << handled << "selectDocumentById(d1,,ab12)";
        QTest::newRow("document files alone")
                << "corvanta://library/document/d1/files" << invalid << "";
        QTest::newRow("document without id") << "corvanta://library/document/" << invalid << "";
        QTest::newRow("favorites") << "corvanta://library/filter/favorites" << handled
                                   << "selectFilterBySlug(favorites)";
        // Both spellings are accepted and passed on as written; the handler does not turn one into
        // the other.
        QTest::newRow("favourites") << "corvanta://library/filter/favourites" << handled
                                    << "selectFilterBySlug(favourites)";
        // Filter names are compared with regard to case, unlike the host part of a link.
        QTest::newRow("Favorites in capitals")
                << "corvanta://library/filter/Favorites" << invalid << "";
        // CorvantaLink is the referrer used when the link names none.
        QTest::newRow("import with filter") << "corvanta://import/bibtex" << handled
                                            << "showImportFileDialog(bibtex,CorvantaLink)";
        // The referrer is decoded on the way, so %20 arrives as a space.
        QTest::newRow("import with referrer") << "corvanta://import/ris?referrer=web%20page"
                                              << handled << "showImportFileDialog(ris,web page)";
        QTest::newRow("import unknown filter") << "corvanta://import/doc" << invalid << "";
        // The page name is turned into the tab number that the preferences dialog expects; an
        // unknown name is refused.
        QTest::newRow("settings page") << "corvanta://settings/zotero-settings" << handled
                                       << "showPreferencesDialog(3)";
        QTest::newRow("settings unknown page") << "corvanta://settings/colours" << invalid << "";
        QTest::newRow("snagline") << "corvanta://install/snagline" << handled
                                  << "installSnagline()";
        // All that follows the second double slash is the style id, slashes included.
        QTest::newRow("csl") << "corvanta://csl://www.zotero.org/styles/apa" << handled
                             << "useStyleId(www.zotero.org/styles/apa)";
        // The query is handed on whole, with its question mark, so both values reach the receiver
        // untouched.
        QTest::newRow("zotero callback")
                << "corvanta://zoteroapiauthentication?oauth_token=t&oauth_verifier=v" << handled
                << "zoteroApiAuthentication(?oauth_token=t&oauth_verifier=v)";
        QTest::newRow("another scheme") << "https://example.org/group/1" << 0 << "";
    }

    void parsesLinks()
    {
        QFETCH(QString, link);
        QFETCH(int, result);
        QFETCH(QString, emitted);
        CorvantaLinkHandler handler;
        LinkSignalLog log(&handler);
        QCOMPARE(int(handler.handle(CorvantaUrl(link))), result);
        // An empty expectation means that no signal at all may be emitted, not one signal with
        // empty text.
        QCOMPARE(log.emitted(), emitted.isEmpty() ? QStringList() : QStringList {emitted});
    }

    void unsupportedHostIsLogged()
    {
        CorvantaLinkHandler handler;
        LinkSignalLog log(&handler);
        // Must be set up before the link is handled. QTest fails the test if the message does not
        // come. The host appears in lower case as the link type, while the URL in the same message
        // keeps its capitals.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                     "^Unsupported Corvanta link type \"accountdetails\" in URL "
                                     "\"corvanta://accountDetails/x\"$")));
        QCOMPARE(handler.handle(CorvantaUrl(QStringLiteral("corvanta://accountDetails/x"))),
                 GenericLinkHandler::Invalid);
        QVERIFY(log.emitted().isEmpty());
    }

    // Links any program or web page can open may sign the user out: the
    // user says whether they act.
    void signingOutAsksFirst_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("emitted");
        QTest::addColumn<bool>("deprecated");
        QTest::newRow("signout, yes") << "corvanta://signOut" << true << "signOut()" << false;
        QTest::newRow("signout, no") << "corvanta://signOut" << false << "" << false;
        // Signing in asks as well, and the next row shows that the host is accepted in either
        // case.
        QTest::newRow("signin, yes") << "corvanta://signIn" << true << "showSignIn()" << false;
        QTest::newRow("signin, no") << "corvanta://signin" << false << "" << false;
        // The old address acts like signIn and logs a warning besides, whatever the user answers.
        QTest::newRow("settings/general, yes")
                << "corvanta://settings/general" << true << "showSignIn()" << true;
        QTest::newRow("settings/general, no")
                << "corvanta://settings/general" << false << "" << true;
    }

    void signingOutAsksFirst()
    {
        QFETCH(QString, link);
        QFETCH(bool, yes);
        QFETCH(QString, emitted);
        QFETCH(bool, deprecated);
        CorvantaLinkHandler handler;
        LinkSignalLog log(&handler);
        // Announced for the deprecated rows alone, because an announced message that never comes
        // fails the test.
        if (deprecated)
            QTest::ignoreMessage(QtWarningMsg,
                                 "corvanta://settings/general is deprecated. Please use "
                                 "corvanta://signIn or corvanta://accountDetails");
        // Has to be in place before handle(), which asks its question and returns after the
        // answer.
        QuestionAnswerer answerer(yes ? QMessageBox::Yes : QMessageBox::No);
        // A refusal still counts as handled: the link was understood, and the user decided against
        // it. What differs is the signal.
        QCOMPARE(handler.handle(CorvantaUrl(link)), GenericLinkHandler::Handled);
        // Exactly one question, so a link neither skips it nor asks twice.
        QCOMPARE(answerer.asked.size(), 1);
        QVERIFY2(answerer.asked.first().contains(QStringLiteral("sign")),
                 qPrintable(answerer.asked.first()));
        QCOMPARE(log.emitted(), emitted.isEmpty() ? QStringList() : QStringList {emitted});
    }

    // The target of an "open-url" link goes to the sign-up or the local-file
    // handler; a local file only once the user said yes.
    void openUrlTargets_data()
    {
        QTest::addColumn<QString>("target"); // "<pdf>" stands for a real PDF file
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("questions");
        // The path reaches the join form with its leading slash, and no question is asked.
        QTest::newRow("join") << "corvanta://join/guide" << true << int(GenericLinkHandler::Handled)
                              << QStringList {"join(/guide)"} << 0;
        QTest::newRow("local pdf, yes") << "<pdf>" << true << int(GenericLinkHandler::Handled)
                                        << QStringList {"importUrls(paper.pdf,CommandLine/Dock)"}
                                        << 1;
        // A refused file gives the same result as an accepted one; the missing import call is what
        // tells them apart.
        QTest::newRow("local pdf, no")
                << "<pdf>" << false << int(GenericLinkHandler::Handled) << QStringList() << 1;
        // Neither handler takes a web address, so it is left alone without a question.
        QTest::newRow("web page") << "https://example.org/paper" << true
                                  << int(GenericLinkHandler::Ignored) << QStringList() << 0;
    }

    void openUrlTargets()
    {
        QFETCH(QString, target);
        QFETCH(bool, yes);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        QFETCH(int, questions);
        QTemporaryDir dir;
        // The real path is known only now, as the folder is made anew for each row. It becomes a
        // file: address, which is the form the link carries.
        if (target == QLatin1String("<pdf>"))
            target = QUrl::fromLocalFile(pdf(dir)).toString();
        LinkWindowRecorder window;
        MainWindowLinkHandler handlers(&window);
        // With the queue on, the link would be kept and the recorder would stay empty.
        handlers.setUseQueue(false);
        QuestionAnswerer answerer(yes ? QMessageBox::Yes : QMessageBox::No);
        // The target travels as the fragment, after the hash sign, so its own scheme and slashes
        // are not read as parts of the outer link.
        const CorvantaUrl link(QStringLiteral("corvanta://open-url/#") + target);
        QCOMPARE(int(handlers.corvantaHandler()->handle(link)), result);
        QCOMPARE(window.calls, calls);
        QCOMPARE(answerer.asked.size(), questions);
        // The question has to name the file, so that the user can tell what would be opened.
        if (questions)
            QVERIFY2(answerer.asked.first().contains(QStringLiteral("paper.pdf")),
                     qPrintable(answerer.asked.first()));
    }

    // Before the window is ready links are kept and reported handled; they
    // act in the order they came once the queue is switched off.
    void queueActsOldestFirstWhenTheWindowIsReady()
    {
        LinkWindowRecorder window;
        FakeMainWindowController controller;
        MainWindowLinkHandler handlers(&window);
        handlers.setMainWindowController(&controller);
        // The queue is on from the start; a test that wants links to act at once has to switch it
        // off.
        QVERIFY(handlers.useQueue());

        // Three of these links end at the window and one, the filter, at the controller.
        for (const char *link : {"corvanta://import/ris", "corvanta://library/filter/unsorted",
                                 "corvanta://import/bibtex", "corvanta://install/snagline"})
            QCOMPARE(handlers.handle(QString::fromLatin1(link)), GenericLinkHandler::Handled);
        // Even an unknown host is reported as handled here, because a queued link is not examined
        // until it is replayed.
        QCOMPARE(handlers.handle(QStringLiteral("corvanta://nowhere")),
                 GenericLinkHandler::Handled);
        QVERIFY(window.calls.isEmpty());
        QCOMPARE(controller.totalCount(), 0);

        // Announced just before the queue is switched off, since the replay is where the unknown
        // link is looked at and logged. It adds no call and does not stop the replay.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unsupported Corvanta link type"));
        handlers.setUseQueue(false);
        // The recorder shows the order of its own three calls. The filter link, second in the
        // queue, is counted on the controller, so its place among them is not checked.
        QCOMPARE(window.calls, QStringList({"import(ris,CorvantaLink)",
                                            "import(bibtex,CorvantaLink)", "snagline()"}));
        QCOMPARE(controller.callsForMethod(QStringLiteral("selectFilterBySlug")), 1);

        // Live: a link acts at once; nothing is replayed a second time.
        QCOMPARE(handlers.handle(QStringLiteral("corvanta://library/document/d1")),
                 GenericLinkHandler::Handled);
        QCOMPARE(controller.callsForMethod(QStringLiteral("selectDocumentById")), 1);
        // Still the three calls from the replay: the queue was emptied when it ran.
        QCOMPARE(window.calls.size(), 3);
    }

    // A second controller takes over the navigation requests entirely.
    void replacedControllerHearsNothingMore()
    {
        FakeMainWindowController first;
        FakeMainWindowController second;
        // No window is needed, as group links go to the controller. The controllers are declared
        // first and so outlive the handler that refers to them.
        MainWindowLinkHandler handlers(nullptr);
        handlers.setUseQueue(false);
        handlers.setMainWindowController(&first);
        handlers.handle(QStringLiteral("corvanta://group/7"));
        handlers.setMainWindowController(&second);
        handlers.handle(QStringLiteral("corvanta://group/7/documents"));
        // One call each: the first link reached the first controller, and the second link reached
        // the second alone. Were the old connection kept, the first would count two.
        QCOMPARE(first.callsForMethod(QStringLiteral("selectGroupById")), 1);
        QCOMPARE(second.callsForMethod(QStringLiteral("selectGroupById")), 1);
    }
};

CORVANTA_TEST_CLASS(CorvantaLinkHandlerTest)
#include "tst_CorvantaLinkHandler.moc"
