#pragma once

#include <QObject>

#include <functional>

class QProcess;

// Collects the test classes of one test executable, so an area's tests share a
// single binary and a single main(). Each test source registers its class with
// CORVANTA_TEST_CLASS; a test that needs a separate process (one that ends the
// process, say) registers a child routine and starts runChild().
namespace TestRegistry {

using Factory = std::function<QObject *()>;
using ChildRoutine = std::function<int()>;

int addClass(const char *name, Factory factory);
// A class whose functions each take minutes (kill rounds, floods): each test
// function runs in a Qt Test run of its own, so each gets Qt Test's whole
// time-out. In one run, consecutive functions may share one time-out when
// Qt Test's watchdog thread is not scheduled between them.
int addClassOfLongFunctions(const char *name, Factory factory);
int addChild(const char *name, ChildRoutine routine);
// A child routine that makes its own application object.
using ApplicationChildRoutine = std::function<int(int &argc, char **argv)>;
int addApplicationChild(const char *name, ApplicationChildRoutine routine);

// Runs the executable itself with the named child routine; returns its exit
// code and fills the captured standard error when given.
int runChild(const QString &name, QByteArray *standardError = nullptr,
             QByteArray *standardOutput = nullptr);

// Starts the named child routine and returns at once, so the test can serve
// the child (over HTTP, say) while it runs; the caller waits on the process.
void startChild(const QString &name, QProcess *process);

int runAll(int argc, char **argv);

} // namespace TestRegistry

#define CORVANTA_TEST_CLASS(Class) \
    static const int corvanta_test_registered_##Class = \
        TestRegistry::addClass(#Class, [] { return static_cast<QObject *>(new Class); });

#define CORVANTA_TEST_CLASS_OF_LONG_FUNCTIONS(Class) \
    static const int corvanta_test_registered_##Class = TestRegistry::addClassOfLongFunctions( \
        #Class, [] { return static_cast<QObject *>(new Class); });

#define CORVANTA_TEST_CHILD(name, routine) \
    static const int corvanta_test_child_##name = TestRegistry::addChild(#name, routine);

#define CORVANTA_TEST_APPLICATION_CHILD(name, routine) \
    static const int corvanta_test_application_child_##name = \
        TestRegistry::addApplicationChild(#name, routine);
