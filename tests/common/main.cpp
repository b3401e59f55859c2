/*
 * Hands over the default source folder, then returns the tests' result.
 */
#include "SourceTree.h"
#include "TestRegistry.h"

int main(int argc, char **argv)
{
    nameSourceTreeUnlessNamed(CORVANTA_DEFAULT_SOURCE_DIR);
    return TestRegistry::runAll(argc, argv);
}
