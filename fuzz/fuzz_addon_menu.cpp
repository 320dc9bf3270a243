// The menu file of the registry folder ("pelmar.mnu"): the bytes read as
// its text and as a damaged copy of a valid file; whatever stops the
// reading, the store keeps its pages, items and images within their limits.
#include <cstdint>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "sdk/commands/AddOnStore.h"

namespace {
const std::string KValid =
    "MENUBLOCK|BLOCK_MAIN|TASK_NONE|\n"
    "MENUPAGE|TASK_PAGE1|Main page|\n"
    "MENUITEM|TASK_ABOUT|\"about.bmp\"|\"About\"|1|\n"
    "MENUITEM|TASK_SDK7|TASK_ABOUT|TASK_ABOUT|0|\n"
    "\n"
    "MENUBLOCK|BLOCK_CURSOR|TASK_NONE|\n"
    "MENUPAGE|TASK_PAGE2|Map|\n"
    "MENUITEM|TASK_CENTER_ON_MAP|||\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool checked = [] {
        CAddOnStore store;
        fuzz::ExpectBase(store.ReadMenu(KValid) == 0 && store.PageCount() == 2 && store.HasMainBlock() &&
                             store.HasMapBlock() && store.ImageCount() == 1,
                         "the menu file of two blocks, two pages and one image");
        return true;
    }();
    (void)checked;
    for (const std::string& text :
         {std::string(reinterpret_cast<const char*>(aData), aSize), fuzz::Damaged(KValid, aData, aSize)}) {
        CAddOnStore store;
        store.ReadMenu(text);
        if (store.PageCount() < 0 || store.PageCount() > CAddOnStore::KMaxPages) __builtin_trap();
        if (store.ImageCount() > CAddOnStore::KMaxImages) __builtin_trap();
        for (int32_t b = 0; b < CAddOnStore::EBlockCount; ++b) {
            const CAddOnStore::TBlock& block = store.BlockAt(b);
            if (block.iFirstPage >= CAddOnStore::KMaxPages || block.iLastPage >= CAddOnStore::KMaxPages) __builtin_trap();
            store.BlockFirstPageId(b);
        }
        for (int32_t p = 0; p < store.PageCount(); ++p)
            for (const CAddOnStore::TItem& item : store.PageAt(p).iItems)
                if (item.iLabel.size() > 63 || item.iImage.size() > 63 || item.iImageNumber >= store.ImageCount())
                    __builtin_trap();
    }
    return 0;
}
