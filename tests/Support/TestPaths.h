#pragma once
// Where the tests find the source tree's fixtures and data and the built programs. The paths
// live in one translation unit (TestPaths.cpp) so that every other test file compiles to the
// same object in any checkout, and a compiler cache shared by clones keeps its hits.

namespace CoverunTest {
const char* FixturesDir();
const char* BinaryDir();
const char* DataDir();
}  // namespace CoverunTest

#define COVERUN_FIXTURES_DIR (::CoverunTest::FixturesDir())
#define COVERUN_BINARY_DIR (::CoverunTest::BinaryDir())
#define COVERUN_DATA_DIR (::CoverunTest::DataDir())
