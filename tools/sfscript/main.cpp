// sfscript FILE [--restricted]: the element tree of a service-flow script,
// or "Script error N TEXT". Exit status 0 when the script parses, 1 when it
// does not, 2 for a wrong command line or a file that cannot be read.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/sfscript/SfScript.h"

int main(int argc, char** argv) {
    std::string path;
    bool restricted = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--restricted") restricted = true;
        else if (path.empty()) path = word;
        else path.clear(), i = argc;
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: sfscript FILE [--restricted]\n");
        return 2;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "sfscript: cannot read %s\n", path.c_str());
        return 2;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string out;
    const bool parsed = sfscript::Describe(text.str(), restricted, out);
    std::fputs(out.c_str(), stdout);
    return parsed ? 0 : 1;
}
