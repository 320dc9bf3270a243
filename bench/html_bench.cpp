// The HTML browser and the image browser on a navigator started at 800x480
// on a copy of the demo data:
//  - a page of 200 KB given to the browser: parsed, laid out and its first
//    screen drawn (the opening of the screen and its first draw), and a page
//    down with its draw;
//  - the thumbnails of a folder of 100 generated pictures made one after
//    another (as one a frame does, without the frames), and the folder opened
//    again from its cache file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Bridge.h"
#include "app/GameEnvironment.h"
#include "screens/html/HtmlBrowserGadget.h"
#include "screens/html/images/ImageBrowser.h"
#include "tools/htmlcheck/TestPictures.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"
#include "bench/ScratchFolder.h"

namespace {

// Runs four benchmarks against one navigator, which the first call of Controller() starts and
// which then serves the rest of the process. Each benchmark pushes a gadget by its number, gets it
// back from the controller as a typed pointer, works on it, and puts it away with command 27 and
// one RunFrame(). gFolder is shared state: Controller() fills it, Callback() hands it to the
// navigator and PictureFolder() builds its path from it. The two picture benchmarks share one
// folder and the thumbs.dat in it.
std::string gFolder;

// Code 1 is answered with the data folder, code 2 with a fixed text, and any other code leaves
// aData untouched. The buffers behind aData must hold 264 and 32 bytes; snprintf cuts a longer
// folder path to 263 characters and the final null.
void Callback(int32_t aCode, void* aData) {
    if (aCode == 1) std::snprintf(static_cast<char*>(aData), 264, "%s", gFolder.c_str());
    if (aCode == 2) std::snprintf(static_cast<char*>(aData), 32, "%s", "DESKTOP");
}

CGadgetController& Controller() {
    // The lambda runs at the first call only, so the start-up is paid once. A failed start ends
    // the process, which is why callers get a reference and need no check.
    static CGadgetController* controller = [] {
        gFolder = bench::MakeScratchFolder("html_bench");
        std::filesystem::copy(NAV_DEMO_DATA_DIR, gFolder, std::filesystem::copy_options::recursive);
        AddHtmlScreenClasses();
        SetGadgetControllerFactory(&NewGameGadgetController);
        NavigatorBridgeInterface* bridge = NewNavigatorBridge();
        TNavigatorInitRecord record = {};
        record.iWidth = 800;
        record.iHeight = 480;
        record.iCallback = &Callback;
        // The pointer leads into the global gFolder, which is not changed after this, so it stays
        // valid when the lambda has returned.
        record.iPaths = gFolder.c_str();
        record.iDeviceModel = 29;
        if (!bridge->Init(&record)) {
            std::fprintf(stderr, "html_bench: the navigator did not start on the demo data\n");
            std::exit(1);
        }
        return static_cast<CGadgetController*>(BridgeEnvironment()->GetGadgetController());
    }();
    return *controller;
}

// About 200 KB of text with headings, paragraphs, a list and a table now and then.
const std::string& LargePage() {
    static const std::string page = [] {
        std::string text = "<html><body>";
        // The size is tested before a section is added, so the page ends a little above 204,800
        // bytes. One section is about 2.2 KB, which makes some 90 sections.
        for (int32_t section = 0; text.size() < 200 * 1024; ++section) {
            text += "<h2>Section " + std::to_string(section) + "</h2><p>";
            // w % 17 is 0 for 0, 17, 34 and so on up to 119, so 8 of the 120 pieces are bold.
            for (int32_t w = 0; w < 120; ++w) text += (w % 17 == 0) ? "<b>bold</b> " : "words of the page ";
            text += "</p><ul><li>first item<li>second item with <a href=\"#s\">a link</a></ul>";
            if (section % 5 == 0) text += "<table border=1><tr><td>cell one</td><td>cell two</td></tr></table>";
        }
        return text + "</body></html>";
    }();
    return page;
}

void BM_PageOpenedAndDrawn(benchmark::State& aState) {
    CGadgetController& controller = Controller();
    TParamsHtmlBrowserGadget record;
    std::string text = LargePage();
    for (auto _ : aState) {
        record.SetText(Tptr(text.c_str()), 0);
        controller.PushGadget(CHtmlBrowserGadget::KGadgetNumber, &record, 1, 0);
        auto* browser = static_cast<CHtmlBrowserGadget*>(controller.GetGadget(CHtmlBrowserGadget::KGadgetNumber));
        if (!browser) {
            aState.SkipWithError("no browser");
            return;
        }
        browser->Draw();
        aState.PauseTiming();
        // The browser is put away with the clock stopped, so a round counts the opening and the
        // first draw, and the next round can push a new one under the same number.
        browser->HandleCommand(27);
        controller.RunFrame();
        aState.ResumeTiming();
    }
    aState.counters["KB"] = double(text.size()) / 1024;
}
BENCHMARK(BM_PageOpenedAndDrawn)->Unit(benchmark::kMillisecond);

// One browser, opened before the measured loop, serves all rounds. The round that finds the end of
// the page is timed too, although its command moves nothing.
void BM_PageDown(benchmark::State& aState) {
    CGadgetController& controller = Controller();
    TParamsHtmlBrowserGadget record;
    std::string text = LargePage();
    record.SetText(Tptr(text.c_str()), 0);
    controller.PushGadget(CHtmlBrowserGadget::KGadgetNumber, &record, 1, 0);
    auto* browser = static_cast<CHtmlBrowserGadget*>(controller.GetGadget(CHtmlBrowserGadget::KGadgetNumber));
    if (!browser) {
        aState.SkipWithError("no browser");
        return;
    }
    browser->Draw();
    for (auto _ : aState) {
        // The position before the command. Block and offset are both compared afterwards, because
        // a move inside one block changes only the offset; if neither changed, the end is reached.
        const int32_t block = browser->Layouter().TopBlock(), offset = browser->Layouter().TopOffset();
        browser->HandleCommand(25);
        browser->Draw();
        if (browser->Layouter().TopBlock() == block && browser->Layouter().TopOffset() == offset) {
            // At the end: back to the start, outside the timing.
            aState.PauseTiming();
            browser->HandleCommand(12);
            aState.ResumeTiming();
        }
    }
    browser->HandleCommand(27);
    controller.RunFrame();
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);

const std::string& PictureFolder() {
    static const std::string folder = [] {
        // The path ends in a slash, so callers can append a file name directly.
        const std::string path = gFolder + "/bench-pictures/";
        std::filesystem::create_directories(path);
        for (int32_t i = 0; i < 100; ++i) {
            const char* kinds[] = {".jpg", ".bmp", ".gif"};
            // i % 3 picks the kind: picture0.jpg, picture1.bmp, picture2.gif, picture3.jpg, in all
            // 34 JPG, 33 BMP and 33 GIF files.
            std::string error;
            htmlcheck::WriteTestPicture(path + "picture" + std::to_string(i) + kinds[i % 3], 640, 480, -1, error);
        }
        return path;
    }();
    return folder;
}

// Resets the caller's record first, so one record can serve many rounds. The record must outlive
// the browser, hence callers declare it outside their loops, and they test the result for null.
CImgBrowser* OpenImages(TParamsImgBrowser& aRecord) {
    CGadgetController& controller = Controller();
    aRecord.Reset();
    aRecord.iRootFolder.CopyZ(PictureFolder().c_str());
    controller.PushGadget(CImgBrowser::KGadgetNumber, &aRecord, 2, 0);
    return static_cast<CImgBrowser*>(controller.GetGadget(CImgBrowser::KGadgetNumber));
}

void CloseImages(CImgBrowser* aBrowser) {
    aBrowser->HandleCommand(27);
    Controller().RunFrame();
}

void BM_HundredThumbnails(benchmark::State& aState) {
    TParamsImgBrowser record;
    for (auto _ : aState) {
        aState.PauseTiming();
        // Without the cache file the thumbnails have to be made from the pictures again in each
        // round. A file that is not there is no error for remove().
        std::filesystem::remove(PictureFolder() + "thumbs.dat");
        aState.ResumeTiming();
        CImgBrowser* browser = OpenImages(record);
        if (!browser || browser->ImageCount() != 100) {
            aState.SkipWithError("no image browser over the 100 pictures");
            return;
        }
        // Ends when nothing is pending or when a call returns false; the second test keeps a
        // picture that yields no thumbnail from holding the loop forever.
        while (browser->PendingCount() > 0 && browser->RenderNextThumbnail()) {
        }
        aState.PauseTiming();
        CloseImages(browser);
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_HundredThumbnails)->Unit(benchmark::kMillisecond);

void BM_HundredThumbnailsFromTheCache(benchmark::State& aState) {
    TParamsImgBrowser record;
    CImgBrowser* browser = OpenImages(record);
    // An untimed first pass makes whatever is still pending, so the benchmark does not depend on
    // BM_HundredThumbnails having run before it.
    while (browser && browser->PendingCount() > 0 && browser->RenderNextThumbnail()) {
    }
    if (browser) CloseImages(browser);
    for (auto _ : aState) {
        browser = OpenImages(record);
        // A pending thumbnail would mean that the round measures the making of pictures instead of
        // the cache, so the run is given up.
        if (!browser || browser->PendingCount() != 0) {
            aState.SkipWithError("the cache file was not used");
            return;
        }
        browser->Draw();
        aState.PauseTiming();
        CloseImages(browser);
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_HundredThumbnailsFromTheCache)->Unit(benchmark::kMillisecond);

}  // namespace
