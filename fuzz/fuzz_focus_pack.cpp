// The Focus resource pack comes from outside (a Focus client may place its
// own before it registers). The input is checked as a whole pack file, and
// as the images group of a pack whose information item lists three images
// in it, so that the check reaches the items.
// fuzz-runs: 4000
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "screens/focus/FocusScreens.h"
#include "tools/packwriter/PackWriter.h"

namespace {

const std::string& Path() {
    static const std::string path = fuzz::ScratchPath("data_focus.chk");
    return path;
}

void Check(const std::vector<uint8_t>& aBytes) {
    CFileExistsCache::Instance().Forget(Tptr(Path().c_str()));
    fuzz::WriteFile(Path(), aBytes);
    CResourceHandler* pack = nullptr;
    const Tbuf<4> key;
    if (Trap([&] { pack = CResourceHandler::NewL(Tptr(Path().c_str()), 0, key, nullptr); }) != KErrNone) return;
    std::string why;
    Trap([&] { focus_screens::CheckFocusPack(*pack, why); });
    delete pack;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const std::vector<uint8_t> input(aData, aData + aSize);
    Check(input);
    if (aSize > 60000) return 0;
    try {
        packwriter::TPackBuilder pack;
        pack.AddGroup();
        pack.AddInfo("FCS1", {{500, 1, 0}, {501, 1, 1}, {502, 1, 7}});
        pack.AddGroup();
        pack.AddItemBytes(input.empty() ? std::vector<uint8_t>{0} : input);
        pack.AddItemBytes(input.empty() ? std::vector<uint8_t>{1} : std::vector<uint8_t>(input.rbegin(), input.rend()));
        Check(pack.Build());
    } catch (const std::exception&) {
        // An item the pack format cannot hold.
    }
    return 0;
}
