// A host that saves two rule sets by turns into one file until it is killed:
// the crash test kills it at random moments and looks at what the file holds.
// Usage: save_churn FIRST SECOND TARGET. Prints "ready" once both rule sets
// are loaded; the saves start with SECOND.

#include <cstdio>

#include "storage/bench/host_module.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: save_churn FIRST SECOND TARGET\n");
        return 2;
    }
    const HostModule module;
    ConditionList* first = module.loadConfig(argv[1]);
    ConditionList* second = module.loadConfig(argv[2]);
    if (!first || !second) {
        std::fprintf(stderr, "cannot load the rule sets\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        module.saveConfig(second, argv[3]);
        module.saveConfig(first, argv[3]);
    }
}
