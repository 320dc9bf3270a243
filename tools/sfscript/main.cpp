// sfscript FILE [--restricted]: the element tree of a service-flow script,
// or "Script error N TEXT". Exit status 0 when the script parses, 1 when it
// does not, 2 for a wrong command line or a file that cannot be read (a
// folder among them). An empty script parses, as the navigator takes one,
// to no elements: it prints "no elements" and exits 0.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/sfscript/SfScript.h"

int main(int argc, char** argv) {
    const char* const usage = "usage: sfscript FILE [--restricted]\n";
    std::string path;
    bool restricted = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--restricted") {
            restricted = true;
        } else if (!word.empty() && word[0] == '-') {
            std::fprintf(stderr, "sfscript: unknown option %s\n%s", word.c_str(), usage);
            return 2;
        } else if (path.empty()) {
            path = word;
        } else {
            std::fprintf(stderr, "sfscript: one file only, not \"%s\" as well\n%s", word.c_str(), usage);
            return 2;
        }
    }
    if (path.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    if (!file || std::filesystem::is_directory(path, error)) {
        std::fprintf(stderr, "sfscript: cannot read %s%s\n", path.c_str(),
                     std::filesystem::is_directory(path, error) ? " (a folder)" : "");
        return 2;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string out;
    const bool parsed = sfscript::Describe(text.str(), restricted, out);
    std::fputs(out.c_str(), stdout);
    return parsed ? 0 : 1;
}
