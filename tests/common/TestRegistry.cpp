#include "TestRegistry.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "common/TestTime.h"

namespace {

const char childEnvironmentVariable[] = "CORVANTA_TEST_CHILD";

struct RegisteredClass
{
    TestRegistry::Factory factory;
    bool longFunctions = false;
};

std::map<QByteArray, RegisteredClass> &classes()
{
    static std::map<QByteArray, RegisteredClass> registered;
    return registered;
}

std::map<QByteArray, TestRegistry::ChildRoutine> &children()
{
    static std::map<QByteArray, TestRegistry::ChildRoutine> registered;
    return registered;
}

std::map<QByteArray, TestRegistry::ApplicationChildRoutine> &applicationChildren()
{
    static std::map<QByteArray, TestRegistry::ApplicationChildRoutine> registered;
    return registered;
}

// Processor seconds this process and its finished children have used.
double processorSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage {};
        if (getrusage(who, &usage) != 0)
            continue;
        total += double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6
            + double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// With CORVANTA_TEST_PROFILE naming a file, each class run appends a line
// "area class wall-seconds processor-seconds", so a run of the whole suite
// shows which classes cost the most (tools/test-under-load.sh sums it up).
class ClassProfile
{
public:
    ClassProfile()
        : m_file(qEnvironmentVariable("CORVANTA_TEST_PROFILE"))
        , m_area(qEnvironmentVariable("CORVANTA_TEST_AREA",
                                      QCoreApplication::applicationName()))
    {
    }

    void start()
    {
        m_clock.start();
        m_processor = processorSeconds();
    }

    void finish(const char *className)
    {
        if (m_file.isEmpty())
            return;
        const QByteArray line = QStringLiteral("%1 %2 %3 %4\n")
                                    .arg(m_area, QString::fromLatin1(className))
                                    .arg(double(m_clock.elapsed()) / 1000.0, 0, 'f', 3)
                                    .arg(processorSeconds() - m_processor, 0, 'f', 3)
                                    .toUtf8();
        // Appended in one write: the areas of a run share the file.
        if (FILE *out = std::fopen(QFile::encodeName(m_file).constData(), "a")) {
            std::fwrite(line.constData(), 1, size_t(line.size()), out);
            std::fclose(out);
        }
    }

private:
    QString m_file;
    QString m_area;
    QElapsedTimer m_clock;
    double m_processor = 0;
};

// The test functions of a class as Qt Test picks them: private slots without
// arguments, but for the set-up and tear-down slots and the data functions.
QList<QByteArray> testFunctions(const QMetaObject *metaObject)
{
    static const QList<QByteArray> special = {"initTestCase", "initTestCase_data",
                                              "cleanupTestCase", "init", "cleanup"};
    QList<QByteArray> functions;
    for (int i = 0; i < metaObject->methodCount(); ++i) {
        const QMetaMethod method = metaObject->method(i);
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || method.returnType() != QMetaType::Void)
            continue;
        const QByteArray name = method.name();
        if (name.endsWith("_data") || special.contains(name))
            continue;
        functions.append(name);
    }
    return functions;
}

// Whether the command line names what to run (a function, or an option's
// value): then the class runs as the caller asked, in one Qt Test run.
bool namesFunctions(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            return true;
    }
    return false;
}

// Runs each test function of a class in a Qt Test run of its own; returns
// the number of failed runs.
int runEachFunction(QObject *test, int argc, char **argv)
{
    int failures = 0;
    for (const QByteArray &function : testFunctions(test->metaObject())) {
        std::vector<char *> arguments(argv, argv + argc);
        QByteArray name = function;
        arguments.push_back(name.data());
        failures += QTest::qExec(test, int(arguments.size()), arguments.data());
    }
    return failures;
}

} // namespace

int TestRegistry::addClass(const char *name, Factory factory)
{
    classes()[name] = RegisteredClass {std::move(factory), false};
    return 0;
}

int TestRegistry::addClassOfLongFunctions(const char *name, Factory factory)
{
    classes()[name] = RegisteredClass {std::move(factory), true};
    return 0;
}

int TestRegistry::addChild(const char *name, ChildRoutine routine)
{
    children()[name] = std::move(routine);
    return 0;
}

int TestRegistry::addApplicationChild(const char *name, ApplicationChildRoutine routine)
{
    applicationChildren()[name] = std::move(routine);
    return 0;
}

void TestRegistry::startChild(const QString &name, QProcess *process)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(childEnvironmentVariable), name);
    process->setProcessEnvironment(environment);
    process->start(QCoreApplication::applicationFilePath(), QStringList());
}

int TestRegistry::runChild(const QString &name, QByteArray *standardError,
                           QByteArray *standardOutput)
{
    QProcess process;
    startChild(name, &process);
    if (!process.waitForFinished(TestTime::scaled(60000))) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (standardError)
        *standardError = process.readAllStandardError();
    if (standardOutput)
        *standardOutput = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

// Arguments: an optional class name (or several, comma separated) via
// CORVANTA_TEST_CLASSES; every other argument goes to QTest as usual, so
// "tst_shared testFunction" works for a function of any registered class.
int TestRegistry::runAll(int argc, char **argv)
{
    const QByteArray child = qgetenv(childEnvironmentVariable);
    const auto applicationChild = applicationChildren().find(child);
    if (applicationChild != applicationChildren().end())
        return applicationChild->second(argc, argv);
    if (!child.isEmpty()) {
        // A GUI application, so a child can stand for a whole program start.
        QApplication application(argc, argv);
        const auto it = children().find(child);
        return it == children().end() ? 127 : it->second();
    }

    // Qt Test ends a test function after five minutes; a busy machine gets
    // that limit stretched like every other (TestTime).
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(TestTime::scaled(5 * 60 * 1000)));

    QApplication application(argc, argv);
    const QList<QByteArray> only = qgetenv("CORVANTA_TEST_CLASSES").split(',');
    // "k/n": only the k-th of n consecutive runs of classes, so that one
    // large area can run as n tests side by side. Consecutive, so a class
    // meets only classes that ran before it in the whole area as well.
    const QList<QByteArray> shard = qgetenv("CORVANTA_TEST_SHARD").split('/');
    const int shardIndex = shard.size() == 2 ? shard.at(0).toInt() : 0;
    const int shardCount = shard.size() == 2 ? shard.at(1).toInt() : 0;
    int failures = 0;
    int classesRun = 0;
    ClassProfile profile;
    const int total = int(classes().size());
    int position = 0;
    for (const auto &entry : classes()) {
        const int index = position++;
        if (shardCount > 0 && shardIndex >= 1
            && (index < total * (shardIndex - 1) / shardCount
                || index >= total * shardIndex / shardCount))
            continue;
        if (!only.isEmpty() && !only.first().isEmpty() && !only.contains(entry.first))
            continue;
        profile.start();
        std::unique_ptr<QObject> test(entry.second.factory());
        if (entry.second.longFunctions && !namesFunctions(argc, argv))
            failures += runEachFunction(test.get(), argc, argv);
        else
            failures += QTest::qExec(test.get(), argc, argv);
        test.reset();
        profile.finish(entry.first.constData());
        ++classesRun;
    }
    if (classesRun == 0) {
        qWarning("No test class matched");
        return 1;
    }
    return failures > 0 ? 1 : 0;
}
