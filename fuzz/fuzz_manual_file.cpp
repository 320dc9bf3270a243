// Manual files ("MNL2") as the manual reader loads them: the input itself,
// and a manual of conditional sections and links packed by mnltool's
// packer, damaged by the input, each read from a file of the run's scratch
// folder (the packed form unpacked), then searched to the end for a few
// words, its entries fetched by number and by name and a page highlighted.
// Every walk must stay inside the loaded data.
// fuzz-runs: 4000
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "device/Features.h"
#include "fuzz/FuzzFiles.h"
#include "screens/html/manual/ManualRecords.h"
#include "tools/mnltool/ManualPacker.h"

namespace {

std::vector<uint8_t> BaseManual() {
    std::vector<mnl::TPage> pages = {
        {"Getting started", "start accept", "<p>Tap <b>Accept</b>. <a href=\"@2\">Routes</a></p>", "start.html"},
        {"Safety &amp; cameras", "camera", "<supp cams>live <supp hf>nested</supp> cameras</supp> warn", "cams.html"},
        {"Routes", "route plan", "<supp ~usa>motorways</supp><supp usa>freeways</supp>", "route.html"},
        {"Empty", "", "", "empty.html"},
    };
    return mnl::PackPages(pages);
}

void Read(const std::vector<uint8_t>& aBytes, CPNDFeatures& aFeatures, bool aExpectAccepted) {
    static int32_t count = 0;
    const std::string path = fuzz::ScratchPath("manual" + std::to_string(count++ % 2) + ".mnl");
    fuzz::WriteFile(path, aBytes);
    uint8_t* text = nullptr;
    int32_t length = 0;
    TManualReader reader;
    int32_t result = TManualReader::ReadFile(Tbuf<512>(path.c_str()), true, text, length);
    if (result == TManualReader::KOk) {
        reader.SetConditions(&aFeatures, int32_t(aBytes.size() & 1));
        result = reader.Parse(text, length);
    }
    if (aExpectAccepted) fuzz::ExpectBase(result == TManualReader::KOk && reader.EntryCount() == 4, "the packed manual");
    if (result != TManualReader::KOk) return;
    for (const char* query : {"route camera", "accept-routes 12", "a", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"}) {
        reader.StartSearch(Tptr(query));
        for (int32_t steps = 0; reader.SearchStep() == 0 && steps < 5000; ++steps) {
        }
        for (int32_t r = 0; r < reader.ResultCount(); ++r) {
            const TManualEntry entry = reader.Result(r).iEntry;
            Tbuf<4096> page;
            page.CopyZ(entry.Body());
            reader.HighlightWords(page, "<FONT COLOR=RED>", "</FONT>");
            int32_t index = -1;
            reader.FindEntry(Tptr(entry.Name()), index);
        }
    }
    for (int32_t i = -1; i <= reader.EntryCount(); ++i) {
        const TManualEntry entry = reader.EntryAt(i);
        if (entry.IsNull()) continue;
        volatile size_t sum = std::strlen(entry.Title()) + std::strlen(entry.Keywords()) + std::strlen(entry.Name());
        (void)sum;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static CPNDFeatures* features = [] {
        auto* made = new CPNDFeatures;
        for (int32_t f = 0; f < 265; ++f) made->SetFeature(f, 0);
        made->SetFeature(16, 1);
        return made;
    }();
    static const std::vector<uint8_t> base = BaseManual();
    static bool checked = false;
    if (!checked) {
        checked = true;
        Read(mnl::PackAsResourceItem(base), *features, true);
    }
    Read(std::vector<uint8_t>(aData, aData + aSize), *features, false);
    const std::vector<uint8_t> damaged = fuzz::Damaged(base, aData, aSize);
    Read(damaged, *features, false);
    Read(mnl::PackAsResourceItem(damaged), *features, false);
    return 0;
}
