// The main of every Qt Test program: runs the test class of the source named first on the command line (by
// file name without ".cpp", or by class name), passing the rest to Qt Test, so each source is one CTest test
// in a process of its own. Without a name it lists the program's sources.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tandry::testprogram {

using RunTestClass = int (*)(int argc, char* argv[]);

namespace {

struct TestClass {
    std::string source;
    std::string className;
    RunTestClass run;
};

std::vector<TestClass>& testClasses() {
    static std::vector<TestClass> classes;
    return classes;
}

std::string sourceName(std::string_view file) {
    if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    if (const auto dot = file.rfind('.'); dot != std::string_view::npos)
        file = file.substr(0, dot);
    return std::string(file);
}

int list(std::FILE* out, const char* program) {
    std::fprintf(out, "usage: %s TEST [Qt Test options]\nTEST is one of:\n", program);
    for (const TestClass& test : testClasses())
        std::fprintf(out, "  %s (%s)\n", test.source.c_str(), test.className.c_str());
    return 0;
}

} // namespace

bool add(const char* file, const char* className, RunTestClass run) {
    testClasses().push_back({sourceName(file), className, run});
    return true;
}

} // namespace tandry::testprogram

int main(int argc, char* argv[]) {
    using namespace tandry::testprogram;
    if (argc < 2) {
        list(stderr, argv[0]);
        return 2;
    }
    const std::string_view wanted = argv[1];
    if (wanted == "-h" || wanted == "--help" || wanted == "--list")
        return list(stdout, argv[0]);
    for (const TestClass& test : testClasses()) {
        if (wanted != test.source && wanted != test.className)
            continue;
        std::vector<char*> arguments{argv[0]};
        arguments.insert(arguments.end(), argv + 2, argv + argc);
        int count = int(arguments.size());
        arguments.push_back(nullptr);
        return test.run(count, arguments.data());
    }
    std::fprintf(stderr, "%s: no test \"%s\"\n", argv[0], argv[1]);
    list(stderr, argv[0]);
    return 2;
}
