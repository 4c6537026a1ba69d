/*
 * Each function returns a string literal that the build must supply as a macro.
 */
#include "Support/TestPaths.h"

namespace CoverunTest {
const char* FixturesDir() { return COVERUN_TEST_FIXTURES_DIR; }
const char* BinaryDir() { return COVERUN_TEST_BINARY_DIR; }
const char* DataDir() { return COVERUN_TEST_DATA_DIR; }
}  // namespace CoverunTest
