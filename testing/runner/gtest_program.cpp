// The main of a GoogleTest program that holds the tests of several sources: runs those of the source named
// first on the command line (file name without ".cpp"), so each source is one CTest test. Other arguments are
// GoogleTest's; an explicit --gtest_filter applies as given.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string sourceName(std::string_view file) {
    if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    if (const auto dot = file.rfind('.'); dot != std::string_view::npos)
        file = file.substr(0, dot);
    return std::string(file);
}

// "Suite.Name:..." for every test defined in the source `wanted`; all sources' names go to `sources`.
std::string testsOf(const std::string& wanted, std::string& sources) {
    std::string filter;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& info = *suite.GetTestInfo(t);
            const std::string source = sourceName(info.file());
            if (sources.find(" " + source + "\n") == std::string::npos)
                sources += " " + source + "\n";
            if (source == wanted)
                filter += std::string(suite.name()) + "." + info.name() + ":";
        }
    }
    return filter;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string sources;
    const std::string filter = testsOf(argc > 1 ? argv[1] : "", sources);
    if (filter.empty()) {
        std::fprintf(stderr, "usage: %s TEST [GoogleTest options]\nTEST is one of:\n%s", argv[0],
                     sources.c_str());
        return 2;
    }
    if (GTEST_FLAG_GET(filter) == "*")
        GTEST_FLAG_SET(filter, filter);
    return RUN_ALL_TESTS();
}
