// Runs a fuzz target without libFuzzer: every file named on the command line
// once (a folder: every file in it, in name order), then --runs=N inputs made from random bytes, random ASCII and
// mutations of the previous input (lengths 0 to 512, fixed seed so that a
// failure repeats). A crash or a sanitizer report fails the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize);

int main(int argc, char** argv) {
    long runs = 10000;
    uint32_t seed = 12345;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0) { runs = std::atol(argv[i] + 7); continue; }
        if (std::strncmp(argv[i], "--seed=", 7) == 0) { seed = uint32_t(std::atol(argv[i] + 7)); continue; }
        std::vector<std::string> files;
        std::error_code error;
        if (std::filesystem::is_directory(argv[i], error)) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
                if (entry.is_regular_file()) files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(argv[i]);
        }
        for (const std::string& name : files) {
            FILE* f = std::fopen(name.c_str(), "rb");
            if (!f) { std::fprintf(stderr, "cannot open %s\n", name.c_str()); return 1; }
            std::vector<uint8_t> bytes;
            int c;
            while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
            std::fclose(f);
            // An exactly-sized heap copy, as for the random runs below.
            auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1));
            if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
            LLVMFuzzerTestOneInput(copy, bytes.size());
            std::free(copy);
            std::printf("replayed %s\n", name.c_str());
        }
    }
    std::mt19937 rng(seed);
    std::vector<uint8_t> input;
    for (long r = 0; r < runs; ++r) {
        switch (rng() % 4) {
        case 0:  // random bytes
            input.resize(rng() % 513);
            for (auto& b : input) b = uint8_t(rng());
            break;
        case 1:  // printable text with some high bytes
            input.resize(rng() % 257);
            for (auto& b : input) b = uint8_t(rng() % 8 ? 32 + rng() % 95 : rng());
            break;
        default:  // mutate the previous input
            if (input.empty()) input.push_back(uint8_t(rng()));
            for (int k = int(rng() % 8) + 1; k > 0; --k) {
                size_t at = rng() % input.size();
                switch (rng() % 3) {
                case 0: input[at] = uint8_t(rng()); break;
                case 1: if (input.size() < 2048) input.insert(input.begin() + long(at), uint8_t(rng())); break;
                default: if (input.size() > 1) input.erase(input.begin() + long(at)); break;
                }
            }
            break;
        }
        // Hand the target an exactly-sized heap copy so that reads past the
        // end are caught by the address sanitizer.
        auto* copy = static_cast<uint8_t*>(std::malloc(input.size() ? input.size() : 1));
        if (!input.empty()) std::memcpy(copy, input.data(), input.size());
        LLVMFuzzerTestOneInput(copy, input.size());
        std::free(copy);
    }
    std::printf("%ld runs\n", runs);
    return 0;
}
