// packwriter: writes a resource pack from a layout file.
//
//   packwriter <layout file> <output pack>
//
// Layout lines (blank lines and lines starting with "#" are skipped; file
// names are relative to the layout file's folder):
//   group [packed=<1..8>] [unit16]   start the next group
//   info <version> [noentries]       the information item (group 0, item 0)
//   entry <id> <group> <item>        an entry of the information item's list
//   raw <file>                       a raw item holding the file's bytes
//   text <words...>                  a raw item holding the rest of the line
//   sprite <flags> <width> <height> <file> [<offset> <length>]
//                                    a sprite item; the file (or the given
//                                    part of it) holds the pixel bytes (or
//                                    the box and runs) that follow the header
//   include <layout file>            the lines of another layout, as if they
//                                    stood here (its file names are relative
//                                    to its own folder)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/packwriter/PackWriter.h"

using namespace packwriter;

namespace {

struct TPendingInfo {
    bool iPresent = false;
    std::string iVersion;
    bool iWithEntries = true;
    std::vector<TResourceEntry> iEntries;
};

std::string Folder(const std::string& aPath) {
    size_t slash = aPath.find_last_of('/');
    return slash == std::string::npos ? std::string() : aPath.substr(0, slash + 1);
}

constexpr int KMaxIncludeDepth = 8;

struct TLayoutState {
    TPackBuilder iPack;
    TPendingInfo iInfo;
    std::map<std::string, TBytes> iFiles;  // read once, however many parts are taken
    // The information item is written when its entries are complete, that
    // is, when the next item or group starts or the layout ends.
    void FlushInfo() {
        if (!iInfo.iPresent) return;
        iPack.AddInfo(iInfo.iVersion, iInfo.iEntries, iInfo.iWithEntries);
        iInfo = TPendingInfo();
    }
};

TBytes FilePart(TLayoutState& aState, const std::string& aPath, std::istringstream& aWords) {
    auto cached = aState.iFiles.find(aPath);
    if (cached == aState.iFiles.end()) cached = aState.iFiles.emplace(aPath, ReadFileBytes(aPath)).first;
    const TBytes& bytes = cached->second;
    long long offset = 0, length = 0;
    if (!(aWords >> offset)) return bytes;
    if (!(aWords >> length) || offset < 0 || length < 0 || size_t(offset) > bytes.size() ||
        size_t(length) > bytes.size() - size_t(offset)) {
        throw std::runtime_error("the part " + std::to_string(offset) + "+" + std::to_string(length) +
                                 " does not lie inside " + aPath);
    }
    return TBytes(bytes.begin() + offset, bytes.begin() + offset + length);
}

void ReadLayout(const std::string& aLayout, TLayoutState& aState, int aDepth) {
    std::ifstream in(aLayout);
    // A folder opens as a stream that reads nothing: it would make an empty pack.
    std::error_code error;
    if (!in || std::filesystem::is_directory(aLayout, error)) throw std::runtime_error("cannot read " + aLayout);
    const std::string folder = Folder(aLayout);
    TPackBuilder& pack = aState.iPack;
    TPendingInfo& info = aState.iInfo;
    auto flushInfo = [&] { aState.FlushInfo(); };
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string op;
        if (!(words >> op) || op[0] == '#') continue;
        try {
            if (op == "entry") {
                TResourceEntry entry{};
                if (!info.iPresent || !(words >> entry.iId >> entry.iGroup >> entry.iItem)) {
                    throw std::runtime_error("entry needs an information item and three numbers");
                }
                info.iEntries.push_back(entry);
                continue;
            }
            flushInfo();
            if (op == "include") {
                std::string file;
                if (!(words >> file)) throw std::runtime_error("include needs a layout file");
                if (aDepth >= KMaxIncludeDepth) throw std::runtime_error("layouts included too deeply");
                ReadLayout(folder + file, aState, aDepth + 1);
            } else if (op == "group") {
                int packing = 0;
                bool unit16 = false;
                std::string option;
                while (words >> option) {
                    if (option.rfind("packed=", 0) == 0) packing = std::stoi(option.substr(7));
                    else if (option == "unit16") unit16 = true;
                    else throw std::runtime_error("unknown group option " + option);
                }
                pack.AddGroup(packing, unit16);
            } else if (op == "info") {
                info.iPresent = true;
                std::string option;
                if (!(words >> info.iVersion)) throw std::runtime_error("info needs a version text");
                while (words >> option) {
                    if (option == "noentries") info.iWithEntries = false;
                    else throw std::runtime_error("unknown info option " + option);
                }
            } else if (op == "raw") {
                std::string file;
                if (!(words >> file)) throw std::runtime_error("raw needs a file");
                pack.AddRaw(ReadFileBytes(folder + file));
            } else if (op == "text") {
                std::string rest;
                std::getline(words >> std::ws, rest);
                pack.AddRaw(rest.data(), rest.size());
            } else if (op == "sprite") {
                int flags = 0, width = 0, height = 0;
                std::string file;
                if (!(words >> flags >> width >> height >> file)) {
                    throw std::runtime_error("sprite needs flags, width, height and a file");
                }
                pack.AddSprite(flags, width, height, FilePart(aState, folder + file, words));
            } else {
                throw std::runtime_error("unknown line kind " + op);
            }
        } catch (const std::exception& aError) {
            throw std::runtime_error(aLayout + ":" + std::to_string(lineNumber) + ": " + aError.what());
        }
    }
}

int Run(const std::string& aLayout, const std::string& aOutput) {
    TLayoutState state;
    ReadLayout(aLayout, state, 0);
    state.FlushInfo();
    state.iPack.WriteFile(aOutput);
    return 0;
}

} // namespace

int main(int aArgc, char** aArgv) {
    for (int i = 1; i < aArgc; ++i)
        if (aArgv[i][0] == '-') {
            std::fprintf(stderr, "packwriter: unknown option %s\n", aArgv[i]);
            aArgc = 0;
        }
    if (aArgc != 3) {
        std::fprintf(stderr, "usage: packwriter <layout file> <output pack>\n");
        return 2;
    }
    try {
        return Run(aArgv[1], aArgv[2]);
    } catch (const std::exception& aError) {
        std::fprintf(stderr, "packwriter: %s\n", aError.what());
        return 1;
    }
}
