#include "app/run.h"

int main(int argc, char** argv) {
    return tandry::shell::run(argc, argv, &tandry::shell::buildApplicationContext);
}
