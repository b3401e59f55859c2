#pragma once

#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "data/DocumentsModel.h"
#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "data/SearchEngineFixture.h"
#include "data/SharedGroup.h"
#include "data/TestLibraryStore.h"
#include "localData/FakeEventLog.h"
#include "wordProcessorIntegration/PluginServer.h"

// The library store of the program's own kind, which takes shared groups.
class PluginServerFixtureStore : public RemoteDataStore
{
public:
    PluginServerFixtureStore(const QString &path, const Account &account, const QString &,
                             QObject *parent, const QSharedPointer<DatabaseLoader> &)
        : RemoteDataStore(path, account, parent)
    { }
};

// A real library store with two top-level folders (one with a subfolder),
// optionally a shared group, the real search engine over it and the plug-in
// server as the main window sets it up.
struct PluginServerFixture
{
    explicit PluginServerFixture(bool withSharedGroup = true)
    {
        if (withSharedGroup) {
            shared = new SharedGroup(QStringLiteral("Physics Group"), myLibrary, nullptr, store);
            shared->setName(QStringLiteral("Physics Group"));
            shared->setUuid(QStringLiteral("{5b0c1b6e-0000-4000-8000-000000000002}"));
            store->addGroupForTests(shared);
        }
        alpha = addFolder(QStringLiteral("Alpha"), myLibrary);
        beta = addFolder(QStringLiteral("Beta"), myLibrary);
        addFolder(QStringLiteral("Alpha child"), alpha);
        model = std::make_unique<DocumentsModel>(store);
        engine.setDataStore(store);
        SearchEngineFixture::indexAllOf(engine);
        server = std::make_unique<PluginServer>(nullptr, nullptr, library.account(), store, &log);
        server->setDocumentsModel(model.get());
    }

    Folder *addFolder(const QString &name, Filter *parent)
    {
        auto *folder = new Folder(name, parent, myLibrary, store, false);
        myLibrary->addFolder(folder);
        return folder;
    }

    static Document::Pointer document(const QString &title, const QString &surname = {})
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        if (!surname.isEmpty()) {
            document->setFieldValue(DocumentEnums::AuthorsField,
                                    QVariant::fromValue(QList<QStringList> {
                                            {QStringLiteral("Ann"), surname}}));
        }
        return document;
    }

    TestLibraryStore library;
    PluginServerFixtureStore *store = library.openAs<PluginServerFixtureStore>();
    LibraryGroup *myLibrary = qobject_cast<LibraryGroup *>(store->groupFromId(0));
    SharedGroup *shared = nullptr;
    Folder *alpha = nullptr;
    Folder *beta = nullptr;
    std::unique_ptr<DocumentsModel> model;
    SqliteSearchEngine engine;
    FakeEventLog log;
    std::unique_ptr<PluginServer> server;
};

// Runs the step on the dialog of the given kind once it is up (the modal one
// first), so a test can answer a dialog that a call opens and waits for.
template<class Dialog>
class PluginServerModalAnswerer : public QObject
{
public:
    explicit PluginServerModalAnswerer(std::function<void(Dialog *)> step)
        : m_step(std::move(step))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            // A question that waits for nobody is a window of its own.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (!dialog && widget->isVisible())
                    dialog = qobject_cast<Dialog *>(widget);
            }
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            ++answered;
            m_step(dialog);
        });
        m_timer.start(20);
    }

    int answered = 0;

private:
    QTimer m_timer;
    std::function<void(Dialog *)> m_step;
};

// Every cluster the server hands to the citation command.
class PluginServerClusterRecorder : public QObject, public QList<CitationCluster::Pointer>
{
public:
    explicit PluginServerClusterRecorder(PluginServerBase &server)
    {
        connect(&server, &PluginServerBase::citationClusterUpdated, this,
                [this](const CitationCluster::Pointer &cluster) { append(cluster); });
    }
};
