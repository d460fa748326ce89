// The main of a screen module's test program (cmake/TandryScreens.cmake): "<program> quicktests [options]"
// runs its Qt Quick tests, "<program> screenshots [options]" renders its pictures. Each of the two sources
// defines main as a program of its own would; the build renames those to the functions below.
#include <cstdio>
#include <cstring>
#include <vector>

int tandryScreenQuickTestsMain(int argc, char** argv) __attribute__((weak));
int tandryScreenScreenshotsMain(int argc, char** argv) __attribute__((weak));

int main(int argc, char** argv) {
    int (*run)(int, char**) = nullptr;
    if (argc > 1 && std::strcmp(argv[1], "quicktests") == 0)
        run = tandryScreenQuickTestsMain;
    else if (argc > 1 && std::strcmp(argv[1], "screenshots") == 0)
        run = tandryScreenScreenshotsMain;
    if (!run) {
        std::fprintf(
            stderr, "usage: %s {%s%s} [options]\n", argv[0], tandryScreenQuickTestsMain ? "quicktests" : "",
            tandryScreenScreenshotsMain ? (tandryScreenQuickTestsMain ? "|screenshots" : "screenshots") : "");
        return 2;
    }
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    const int count = int(arguments.size());
    arguments.push_back(nullptr);
    return run(count, arguments.data());
}
