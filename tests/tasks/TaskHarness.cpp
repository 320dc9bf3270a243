#include "tests/tasks/TaskHarness.h"

#include <filesystem>

#include "app/environment/FlashMessages.h"
#include "graphics/canvas/Canvas.h"
#include "tools/pngwriter/PngWriter.h"
#include "device/language/StringNames.h"
#include "screens/preferences/PreferenceScreens.h"
#include "tasks/TaskScreens.h"
#include "ui/factory/GadgetFactory.h"
#include "ui/framework/GadgetController.h"

namespace tasktest {

namespace {

std::vector<TOpened> gOpened;
std::set<int32_t> gStandIns;

CGadget* NewStandIn(CGameEnvironment& aEnvironment) { return new CStandIn(&aEnvironment); }
CGadget* NewOpener(CGameEnvironment& aEnvironment) { return new COpener(&aEnvironment); }

}  // namespace

void CStandIn::Start(void* aParameters) {
    CGadgetController* controller = Controller();
    const int32_t depth = controller ? controller->StackDepth() : 0;
    // The top stack entry holds the code this start was opened with: a task opening its child with
    // step 5000 gives 5000 here. An empty stack gives 0.
    const int32_t code = depth > 0 ? controller->StackEntry(depth - 1).iResultCode : 0;
    // Only the pointer is kept, so the opener's record must outlive the answer.
    gOpened.push_back({controller ? controller->CurrentGadgetId() : -1, aParameters, code});
}

void COpener::Layout() { iEvents.push_back("layout"); }
void COpener::ChildResult(int32_t aCode) { iEvents.push_back("result " + std::to_string(aCode)); }
void COpener::Close() {
    iEvents.push_back("close");
    CTitledGadget::Close();
}

THarness::THarness(const THarnessOptions& aOptions) : iUi(aOptions.iWidth, aOptions.iHeight, aOptions.iModel) {
    AddPreferenceScreenClasses();
    AddTaskScreenClasses();
    gOpened.clear();
    gStandIns = aOptions.iStandIns;
    // The lambda captures nothing and reads gStandIns when it runs, so it does not depend on
    // aOptions still existing.
    uitest::gExtraScreens = [](CGadgetController& aController) {
        aController.RegisterGadgetClass(COpener::KNumber, &NewOpener, "COpener");
        for (int32_t number : gStandIns) {
            const TGadgetRow* row = FindGadgetRow(number);
            aController.RegisterGadgetClass(number, &NewStandIn, row ? row->iName : "CStandIn");
        }
    };
    if (aOptions.iIconPacks) {
        const std::string folder = iUi.iBridge.iFolder.Os();
        for (const auto& entry : std::filesystem::directory_iterator(NAV_DEMO_DATA_DIR)) {
            const std::string name = entry.path().filename().string();
            // rfind from position 0 matches only at the start of the name, so this is a prefix
            // test.
            if (name.rfind("data_i", 0) == 0 && entry.path().extension() == ".chk")
                std::filesystem::copy_file(entry.path(), folder + "/" + name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Runs after the icon packs are copied, so it can replace one of them.
    if (aOptions.iBeforeStart) aOptions.iBeforeStart(iUi.iBridge.iFolder.Os());
    iStarted = iUi.Start();
    // After a failed start no opener is pushed, so tests check Started() first.
    if (!iStarted) return;
    for (const auto& f : aOptions.iFeatures) Feature(f.first, f.second);
    // The opener sits on the stack above the root, so that a screen that
    // closes it has an entry to pop.
    Controller().PushGadget(COpener::KNumber, nullptr, 7, 0);
}

COpener& THarness::Opener() { return *static_cast<COpener*>(Controller().GetGadget(COpener::KNumber)); }

void THarness::Open(int32_t aGadget, TGadgetRecord aRecord, int32_t aCode) {
    // Cleared before opening, because a task may close inside its start and deliver its result
    // before OpenGadget returns.
    Opener().iEvents.clear();
    gOpened.clear();
    Opener().OpenGadget(aGadget, aRecord, aCode);
}

std::vector<int32_t> THarness::Stack() {
    std::vector<int32_t> numbers;
    CGadgetController& c = Controller();
    bool above = false;
    for (int32_t i = 0; i < c.StackDepth(); ++i) {
        // Tested before the flag is set, which leaves the opener out: root, 306, 307, 308 gives
        // {307, 308}.
        if (above) numbers.push_back(c.StackEntry(i).iOpenedGadget);
        if (c.StackEntry(i).iOpenedGadget == COpener::KNumber) above = true;
    }
    return numbers;
}

const std::vector<TOpened>& THarness::Opened() const { return gOpened; }

TOpened THarness::LastOpened() const { return gOpened.empty() ? TOpened{-1, nullptr, 0} : gOpened.back(); }

void THarness::Answer(const std::function<void(void*)>& aFill, int32_t aResult) {
    const TOpened last = LastOpened();
    if (aFill) aFill(last.iRecord);
    if (CGadget* current = CurrentGadget()) current->CloseWithResult(aResult);
}

std::string THarness::Events() {
    std::string text;
    for (const std::string& event : Opener().iEvents) text += (text.empty() ? "" : ", ") + event;
    return text;
}

std::string THarness::TakeFlash() {
    Tbuf<256> text(Environment().FlashMessage().iText);
    Environment().ClearFlashMessage();
    return text.PtrZ();
}

std::string THarness::Text(const char* aName) {
    return Opener().GetText(StringNumberOfName(aName));
}

void THarness::Key(int32_t aCode) {
    if (CGadget* current = CurrentGadget()) {
        // The command handler gets the code only when the key handler returns 0.
        if (!current->HandleKey(aCode)) current->HandleCommand(aCode);
    }
}

std::string THarness::Picture(const std::string& aName) {
    Frames(2);
    const std::string folder = NAV_SCREEN_PICTURES;
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + aName + ".png";
    CCanvas* screen = Environment().Screen();
    // Stride is halved from bytes to 16-bit pixels: 960 bytes make 480.
    WriteRgb565Png(path, reinterpret_cast<const uint16_t*>(screen->Pixels()), screen->Stride() / 2, screen->Width(),
                   screen->Height(), 1);
    return path;
}

}  // namespace tasktest
