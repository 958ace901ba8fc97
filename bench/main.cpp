// Usage: bench [part of a name]
// Prints a line for each case: its name, its median time, and that time in copies of one frame.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/harness.h"
#include "framework/os_services.h"
#include "tests/support/child_process.h"

int main(int argc, char** argv) {
    const zel::COsThreadComScope apartment(zel::ThreadPriorityMode::kNormal, true, 0);
    // The program also starts itself as the other processes of a case. Such a child plays its role
    // here and must not go on to run the cases.
    if (const auto exitCode = zeltest::CChildRole::PlayIfAsked(std::span(argv, argc))) {
        return *exitCode;
    }
    const std::string wanted = argc > 1 ? argv[1] : "";

    std::vector<zelbench::Case> cases = zelbench::CGroup::AllCases();
    // Any part of a name will do: "growth_move" keeps the four cases that begin with it.
    std::erase_if(cases, [&](const zelbench::Case& each) { return each.name.find(wanted) == std::string::npos; });
    // Registration order depends on how the files were linked; sorting makes the output comparable
    // between builds.
    std::ranges::sort(cases, {}, &zelbench::Case::name);
    if (cases.empty()) {
        std::fprintf(stderr, "No case has \"%s\" in its name.\n", wanted.c_str());
        return 1;
    }

    for (const auto& [name, measure] : cases) {
        // The first case that fails ends the run with 1. Lines printed before it stand, as each is
        // flushed.
        try {
            const zelbench::Timing timing = measure();
            std::printf("%-28s %8.3f ms %6.2f\n", name.c_str(), timing.run, timing.run / timing.frameCopy);
            std::fflush(stdout);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
            return 1;
        }
    }
    return 0;
}
