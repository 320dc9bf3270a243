// mnltool: the manual file ("MNL2", docs/formats/manual-file.md) made from a
// folder of HTML pages, listed, and searched as the unit searches it.
//
//   mnltool pack [--packed] <folder> <manual.mnl>
//   mnltool list <manual.mnl>
//   mnltool search <manual.mnl> [--features N,N,...] [--na 0|1] <words...>
//
// pack: one entry a page of the folder (".html", ".htm") by file name;
// --packed writes the file as the one stored item of a resource pack.
// list: the entries in file order: number, name, title, the text lengths.
// search: the reader loads the file as the unit does (sections whose
// condition fails blanked; --features lists the device features that are
// on, --na says whether the unit is in North America) and prints the words
// and the entries found, best first: rank, entry number, score, name, title.
// Exit code 0, 1 for bad arguments, 2 for a file the reader refuses.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/Features.h"
#include "foundation/text/Tdes.h"
#include "screens/html/manual/ManualRecords.h"
#include "tools/mnltool/ManualPacker.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: mnltool pack [--packed] <folder> <manual.mnl>\n"
                 "       mnltool list <manual.mnl>\n"
                 "       mnltool search <manual.mnl> [--features N,N,...] [--na 0|1] <words...>\n");
    return 1;
}

const char* LoadError(int32_t aCode) {
    return aCode == TManualReader::KNoMemory ? "out of memory" : "not a manual file (or its records overrun it)";
}

int Pack(std::vector<std::string> aArgs) {
    bool packed = false;
    if (!aArgs.empty() && aArgs[0] == "--packed") {
        packed = true;
        aArgs.erase(aArgs.begin());
    }
    if (aArgs.size() != 2) return Usage();
    std::vector<mnl::TPage> pages;
    std::string error;
    if (!mnl::ReadFolder(aArgs[0], pages, error)) {
        std::fprintf(stderr, "mnltool: %s\n", error.c_str());
        return 2;
    }
    std::vector<uint8_t> bytes = mnl::PackPages(pages);
    if (packed) bytes = mnl::PackAsResourceItem(bytes);
    std::ofstream out(aArgs[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mnltool: cannot write %s\n", aArgs[1].c_str());
        return 2;
    }
    std::printf("%s: %d entries, %d bytes\n", aArgs[1].c_str(), int(pages.size()), int(bytes.size()));
    return 0;
}

// The reader on a file, the packed form unpacked.
int32_t Open(TManualReader& aReader, const std::string& aFile, CPNDFeatures* aFeatures, int32_t aNorthAmerica) {
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    const int32_t read = TManualReader::ReadFile(Tbuf<512>(aFile.c_str()), true, bytes, length);
    if (read != TManualReader::KOk) return read;
    aReader.SetConditions(aFeatures, aNorthAmerica);
    return aReader.Parse(bytes, length);
}

int List(const std::vector<std::string>& aArgs) {
    if (aArgs.size() != 1) return Usage();
    TManualReader reader;
    const int32_t loaded = Open(reader, aArgs[0], nullptr, 0);
    if (loaded != TManualReader::KOk) {
        std::fprintf(stderr, "mnltool: %s: %s\n", aArgs[0].c_str(), LoadError(loaded));
        return 2;
    }
    std::printf("entries %d\n", int(reader.EntryCount()));
    for (int32_t i = 0; i < reader.EntryCount(); ++i) {
        const TManualEntry entry = reader.EntryAt(i);
        std::printf("%d %s \"%s\" text %d keywords %d body %d searched %d\n", int(i), entry.Name(), entry.Title(),
                    int(entry.TextLength()), int(entry.KeywordOffset()), int(entry.BodyOffset()),
                    int(entry.SearchedLength()));
    }
    return 0;
}

int Search(std::vector<std::string> aArgs) {
    if (aArgs.empty()) return Usage();
    const std::string file = aArgs[0];
    aArgs.erase(aArgs.begin());
    CPNDFeatures features;
    for (int32_t f = 0; f < 265; ++f) features.SetFeature(f, 0);
    int32_t northAmerica = 0;
    std::string words;
    for (size_t i = 0; i < aArgs.size(); ++i) {
        if (aArgs[i] == "--features" && i + 1 < aArgs.size()) {
            const std::string& list = aArgs[++i];
            for (size_t at = 0; at < list.size();) {
                char* end = nullptr;
                const long n = std::strtol(list.c_str() + at, &end, 10);
                if (end == list.c_str() + at || n < 0 || n > 264) return Usage();
                features.SetFeature(int32_t(n), 1);
                at = size_t(end - list.c_str());
                if (at < list.size() && list[at] != ',') return Usage();
                if (at < list.size()) ++at;
            }
        } else if (aArgs[i] == "--na" && i + 1 < aArgs.size()) {
            northAmerica = std::atoi(aArgs[++i].c_str()) ? 1 : 0;
        } else {
            words += (words.empty() ? "" : " ") + aArgs[i];
        }
    }
    TManualReader reader;
    const int32_t loaded = Open(reader, file, &features, northAmerica);
    if (loaded != TManualReader::KOk) {
        std::fprintf(stderr, "mnltool: %s: %s\n", file.c_str(), LoadError(loaded));
        return 2;
    }
    reader.StartSearch(Tbuf<128>(words.c_str()));
    std::printf("words");
    for (int32_t w = 0; w < reader.WordCount(); ++w) std::printf(" %s", reader.Word(w));
    std::printf("\n");
    while (reader.SearchStep() == 0) {
    }
    for (int32_t r = 0; r < reader.ResultCount(); ++r) {
        const TManualMatch& match = reader.Result(r);
        int32_t number = -1;
        reader.FindEntry(Tptr(match.iEntry.Name()), number);
        std::printf("%d %d %d %s \"%s\"\n", int(r + 1), int(number), int(match.iScore), match.iEntry.Name(),
                    match.iEntry.Title());
    }
    if (reader.ResultCount() == 0) std::printf("no entries\n");
    return 0;
}

}  // namespace

int main(int aArgc, char** aArgv) {
    std::vector<std::string> args(aArgv + 1, aArgv + aArgc);
    if (args.empty()) return Usage();
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "pack") return Pack(args);
    if (command == "list") return List(args);
    if (command == "search") return Search(args);
    return Usage();
}
