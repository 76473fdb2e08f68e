// Loading and saving rule sets through the module as the host does it:
// acLoadConfig of a file of n rules, then acSaveConfig of that list to a new
// path. Prints the best time of each over repeated runs (at least one, more
// while they take under a second in all). Usage: config_host_bench [COUNT...]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/bench/host_module.h"

namespace {

using Clock = std::chrono::steady_clock;

// A rule set as the platform writes it, fourteen keys per rule.
std::string RuleFileText(int count) {
    std::string text = "[Conditions]\r\nnum=" + std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += "[Condition" + n + "]\r\n_bEnable=" + std::to_string(i % 3 != 0) + "\r\n_attName=Attribute " + n +
                "\r\n_catName=Shape\\Group " + std::to_string(i % 7) + "\r\n_type=" + std::to_string(i % 2) +
                "\r\n_aw=16\r\n_ah=9\r\n_bw1=" + std::to_string(1 + i % 5) + "\r\n_bh1=3\r\n_bw2=" +
                std::to_string(10 + i % 9) + "\r\n_bh2=9\r\n_cmbA=" + std::to_string(i % 5) +
                "\r\n_cmbB1=1\r\n_cmbB2=0\r\n_hint=0.050000000000000003\r\n";
    }
    return text;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {20, 100, 300, 1000};

    const HostModule module;
    const auto folder = std::filesystem::temp_directory_path() / "quenlow-config-host-bench";
    std::filesystem::create_directories(folder);
    std::printf("%8s %12s %12s\n", "rules", "load [s]", "save [s]");
    for (const int count : counts) {
        const std::string text = RuleFileText(count);
        const std::string source = (folder / ("rules-" + std::to_string(count) + ".ini")).string();
        std::ofstream(source, std::ios::binary) << text;

        double bestLoad = 1e9;
        double bestSave = 1e9;
        Clock::duration spent{};
        for (int run = 0; run == 0 || spent < std::chrono::seconds(1); ++run) {
            const std::string target = (folder / ("saved-" + std::to_string(run) + ".ini")).string();
            std::filesystem::remove(target);
            const auto start = Clock::now();
            ConditionList* list = module.loadConfig(source.c_str());
            const auto loaded = Clock::now();
            if (!list) {
                std::fprintf(stderr, "%d rules: the rule set doesn't load\n", count);
                return 1;
            }
            module.saveConfig(list, target.c_str());
            const auto saved = Clock::now();
            module.releaseConfig(list);
            bestLoad = std::min(bestLoad, Seconds(loaded - start));
            bestSave = std::min(bestSave, Seconds(saved - loaded));
            spent += saved - start;
            // What was loaded and saved must be the rule set itself.
            if (ReadBytes(target) != text) {
                std::fprintf(stderr, "%d rules: the saved file differs from the loaded one\n", count);
                return 1;
            }
        }
        std::printf("%8d %12.4f %12.4f\n", count, bestLoad, bestSave);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
