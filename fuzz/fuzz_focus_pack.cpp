// The Focus resource pack comes from outside (a Focus client may place its
// own before it registers). The input is checked as a whole pack file (its
// images and the texts of languages 0 and 3), as the images group of a pack
// whose information item lists three images in it, so that the check
// reaches the items, and as the string table of language 0 of a pack that
// lists two texts.
// fuzz-runs: 4000
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "device/language/LanguageHandler.h"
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
    Trap([&] {
        focus_screens::CheckFocusPack(*pack, why);
        for (int32_t language : {0, 3}) {
            int32_t size = 0;
            const uint8_t* texts = focus_screens::FocusTexts(*pack, language, size, why);
            // A table it gives is whole: the language handler takes it.
            if (texts) {
                TLanguageHandler handler;
                handler.LoadExtra2(pack, texts, size);
                for (int32_t k = 0; k < handler.ExtraCount(2); ++k) (void)handler.ExtraString2(k);
            }
        }
    });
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
        packwriter::TPackBuilder texts;
        texts.AddGroup();
        texts.AddInfo("FCS1", {{1000, 0, 0}, {1001, 0, 1}});
        for (int g = 1; g <= 4; ++g) texts.AddGroup();
        texts.AddRaw(input);
        Check(texts.Build());
    } catch (const std::exception&) {
        // An item the pack format cannot hold.
    }
    return 0;
}
