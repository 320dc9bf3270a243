// musiclib: loads the MP3 library of a data folder (the ".mp3" files and
// ".pla" playlists below its "mp3" folder) as the music engine does, and
// prints the counts and every browse list with its items.
//
//   musiclib [--strings FILE] [--settings WORD=VALUE]... [--filter KIND TEXT]... [--figures] DATAFOLDER
//
// --strings: the language texts ("name<TAB>text", device/language/data/english.txt)
// for the genre names; --settings: settings words before the load (684=1:
// the first-music rule already applied); --filter: a list of kind 0 to 4
// narrowed by a text, printed after the lists; --figures: load time and the
// longest load step on the standard error stream.
//
// Exit codes: 0 the library was loaded; 1 it could not be (out of memory);
// 2 bad arguments or a data folder that is not there.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "device/HostValues.h"
#include "music/mp3/MP3Engine.h"
#include "tools/musiclib/FolderMusicHost.h"
#include "tools/musiclib/LibraryDump.h"

int main(int argc, char** argv) {
    const char* strings = nullptr;
    const char* folder = nullptr;
    bool figures = false;
    std::vector<TListFilter> filters;
    std::vector<std::pair<int32_t, int32_t>> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--strings" && i + 1 < argc) {
            strings = argv[++i];
        } else if (arg == "--filter" && i + 2 < argc) {
            const int kind = std::atoi(argv[i + 1]);
            if (kind < 0 || kind > 4) {
                std::cerr << "musiclib: --filter takes a list kind from 0 to 4\n";
                return 2;
            }
            filters.push_back({kind, argv[i + 2]});
            i += 2;
        } else if (arg == "--settings" && i + 1 < argc) {
            const char* value = std::strchr(argv[++i], '=');
            if (!value) {
                std::cerr << "musiclib: --settings takes WORD=VALUE\n";
                return 2;
            }
            words.push_back({std::atoi(argv[i]), std::atoi(value + 1)});
        } else if (arg == "--figures") {
            figures = true;
        } else if (!folder && arg[0] != '-') {
            folder = argv[i];
        } else {
            if (arg == "--strings" || arg == "--settings") std::cerr << "musiclib: " << arg << " needs a value\n";
            else if (arg == "--filter") std::cerr << "musiclib: --filter needs a kind and a text\n";
            else if (arg[0] == '-') std::cerr << "musiclib: unknown option " << arg << "\n";
            else std::cerr << "musiclib: one data folder only, not \"" << arg << "\" as well\n";
            std::cerr << "usage: musiclib [--strings FILE] [--settings WORD=VALUE]... [--filter KIND TEXT]... "
                         "[--figures] DATAFOLDER\n";
            return 2;
        }
    }
    if (!folder) {
        std::cerr << "musiclib: no data folder\n";
        return 2;
    }
    // A folder that is not there is a mistyped argument, not an empty library.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::cerr << "musiclib: " << folder << " is no folder\n";
        return 2;
    }
    std::string base = folder;
    if (base.back() != '/') base += '/';
    TFolderHostValues values(base.c_str());
    SetHostValues(&values);
    TFolderMusicHost host(strings);
    for (const auto& [word, value] : words) host.SetSettingsWord(word, value);
    int status = 0;
    {
        TMP3Engine engine(host);
        const TLoadFigures load = LoadWholeLibrary(engine);
        DumpLibrary(engine, std::cout, filters);
        std::cout << "first-music rule: words 683 " << host.SettingsWord(683) << " 684 " << host.SettingsWord(684)
                  << " 685 " << host.SettingsWord(685) << ", main-menu items";
        for (int32_t item : host.iMenuItems) std::cout << " " << item;
        std::cout << ", saves in minutes";
        for (int32_t minutes : host.iSaveRequests) std::cout << " " << minutes;
        std::cout << "\n";
        if (figures)
            std::cerr << "load: " << load.iTotalMs << " ms in " << load.iSteps << " steps, longest step "
                      << load.iLongestStepMs << " ms\n";
        if (engine.LoadError()) status = 1;
    }
    SetHostValues(nullptr);
    return status;
}
