// The screen framework on a started navigator at 480x272 with the demo
// data's packs: a whole titled screen drawn again (what a frame costs when
// the current screen is dirty), its layout, and a frame in which nothing is
// dirty (what every idle frame costs); a list of 100,000 items: one typed
// character narrowing it (with the frame that shows the result) and a page
// turned.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/TestScreens.h"
#include "ui/generic/ListBrowser.h"
#include "bench/ScratchFolder.h"

namespace {

std::string gUserPath = NAV_DEMO_DATA_DIR;

void Callback(int32_t aCode, void* aData) {
    if (aCode == 1) std::snprintf(static_cast<char*>(aData), 264, "%s", gUserPath.c_str());
    if (aCode == 2) std::snprintf(static_cast<char*>(aData), 32, "%s", "DESKTOP");
}

// A list of names narrowed by the typed prefix: the names are sorted, so
// the matches are one run found by two binary searches.
class CBenchList : public CGenericBrowserGadget {
public:
    static constexpr int32_t KNumber = 310;
    explicit CBenchList(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
        const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "te", "vo", "ber", "dor", "gen", "hal", "stein"};
        uint32_t seed = 12345;
        iNames.reserve(100000);
        for (int32_t i = 0; i < 100000; ++i) {
            std::string name;
            for (int32_t s = 0; s < 3; ++s) {
                seed = seed * 1103515245u + 12345u;
                name += syllables[(seed >> 16) % 13];
            }
            name[0] = char(name[0] - 'a' + 'A');
            iNames.push_back(name + " " + std::to_string(i));
        }
        std::sort(iNames.begin(), iNames.end());
    }
    void Start(void*) override { Prepare(); }
    void InitList() override { Filter(); }
    int32_t OnTextChanged() override {
        Filter();
        return 1;
    }
    void OnCancel() override {}
    void SelectItem(int32_t) override {}
    const char* GetItemText(int32_t aIndex) override {
        return aIndex >= 0 && aIndex < iCount ? iNames[size_t(iFirst + aIndex)].c_str() : "";
    }

private:
    void Filter() {
        const std::string prefix(Tbuf<420>(InputText()).PtrZ());
        auto first = std::lower_bound(iNames.begin(), iNames.end(), prefix);
        std::string end = prefix;
        end.push_back(char(0x7F));
        auto last = prefix.empty() ? iNames.end() : std::lower_bound(first, iNames.end(), end);
        iFirst = int32_t(first - iNames.begin());
        iCount = int32_t(last - first);
        SetItemCount(iCount, -1);
    }
    std::vector<std::string> iNames;
    int32_t iFirst = 0;
    int32_t iCount = 0;
};

CGadget* NewBenchList(CGameEnvironment& aEnvironment) { return new CBenchList(&aEnvironment); }

CGadgetControllerInterface* NewController(CGameEnvironment& aEnvironment) {
    auto* controller = static_cast<CGadgetController*>(NewGadgetController(aEnvironment));
    if (controller) {
        RegisterTestScreens(*controller);
        controller->RegisterGadgetClass(CBenchList::KNumber, &NewBenchList, "CBenchList");
    }
    return controller;
}

// One navigator for the whole run, its settings in a folder of its own.
CGadgetController& Controller() {
    static CGadgetController* controller = [] {
        static const std::string folder = bench::MakeScratchFolder("ui_bench");
        SetGadgetControllerFactory(&NewController);
        NavigatorBridgeInterface* bridge = NewNavigatorBridge();
        TNavigatorInitRecord record = {};
        record.iWidth = 480;
        record.iHeight = 272;
        record.iCallback = &Callback;
        record.iPaths = folder.c_str();
        record.iDeviceModel = 29;
        if (!bridge->Init(&record)) {
            std::fprintf(stderr, "ui_bench: the navigator did not start on %s\n", gUserPath.c_str());
            std::exit(1);
        }
        return static_cast<CGadgetController*>(BridgeEnvironment()->GetGadgetController());
    }();
    return *controller;
}

void BM_TitledScreenRedraw(benchmark::State& aState) {
    CGadgetController& controller = Controller();
    CGadget* root = controller.GetGadget(CTestScreen::KRoot);
    for (auto _ : aState) {
        root->Invalidate();
        controller.DrawCurrent();
    }
}
BENCHMARK(BM_TitledScreenRedraw)->Unit(benchmark::kMicrosecond);

void BM_TitledScreenLayout(benchmark::State& aState) {
    CGadget* root = Controller().GetGadget(CTestScreen::KRoot);
    for (auto _ : aState) root->Layout();
}
BENCHMARK(BM_TitledScreenLayout)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& aState) {
    CGadgetController& controller = Controller();
    controller.DrawCurrent();
    for (auto _ : aState) benchmark::DoNotOptimize(controller.RunFrame());
}
BENCHMARK(BM_IdleFrame);

// The list of 100,000 items shown (the first call opens it).
CBenchList& BenchList() {
    CGadgetController& controller = Controller();
    if (controller.CurrentGadgetId() != CBenchList::KNumber) {
        controller.PushGadget(CBenchList::KNumber, nullptr, 7, 0);
        controller.DrawCurrent();
    }
    return *static_cast<CBenchList*>(controller.GetGadget(CBenchList::KNumber));
}

// One typed character on the full list and one backspace, each refiltering
// the 100,000 names and drawing the frame that shows the result: two
// keystrokes per iteration.
void BM_ListSearchKeystroke(benchmark::State& aState) {
    CGadgetController& controller = Controller();
    CBenchList& list = BenchList();
    list.HandleCommand(KKeyDelete);
    for (auto _ : aState) {
        list.HandleCommand('K');
        controller.DrawCurrent();
        list.HandleCommand(8);
        controller.DrawCurrent();
    }
    aState.SetItemsProcessed(aState.iterations() * 2);
    aState.counters["items"] = list.ItemCount();
}
BENCHMARK(BM_ListSearchKeystroke)->Unit(benchmark::kMicrosecond);

// A page turned on the full list and the frame drawn.
void BM_ListPageDown(benchmark::State& aState) {
    CGadgetController& controller = Controller();
    CBenchList& list = BenchList();
    list.HandleCommand(KKeyDelete);
    for (auto _ : aState) {
        if (list.FirstShown() + list.PageSize() >= list.ItemCount()) list.HandleCommand(KKeyHome);
        list.HandleCommand(KKeyPageDown);
        controller.DrawCurrent();
    }
}
BENCHMARK(BM_ListPageDown)->Unit(benchmark::kMicrosecond);

} // namespace
