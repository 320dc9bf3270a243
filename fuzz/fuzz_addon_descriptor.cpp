// An add-on application's descriptor (".cap") as the registry folder holds
// it: the bytes read as the descriptor's text and, through the store's
// folder scan, as a file of a scratch registry folder beside a valid one.
// fuzz-runs: 1500
#include <cstdint>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "sdk/commands/AddOnStore.h"

namespace {
const std::string KValid = "\xEF\xBB\xBFVersion|3|\nAppName|Nav|\nCOMMAND|CMD|start|start.bmp|Start|\n"
                           "COMMAND|GEO|here|here.bmp|Here|\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool checked = [] {
        CAddOnStore store;
        store.ReadDescriptor(KValid);
        fuzz::ExpectBase(store.DescriptorCount() == 1 && store.Descriptor(0).iName == "Nav" &&
                             store.CommandCount() == 2 && store.CommandAt(0)->iKind == CAddOnStore::EKindMainMenu,
                         "the descriptor of Nav with its two commands");
        return true;
    }();
    (void)checked;
    const std::string text(reinterpret_cast<const char*>(aData), aSize);
    CAddOnStore store;
    store.ReadDescriptor(text);
    store.ReadDescriptor(fuzz::Damaged(KValid, aData, aSize));
    if (store.DescriptorCount() > CAddOnStore::KMaxDescriptors || store.CommandCount() > CAddOnStore::KMaxCommands)
        __builtin_trap();
    for (int32_t i = 0; i < store.CommandCount(); ++i)
        if (store.CommandAt(i)->iDescriptor < 0 || store.CommandAt(i)->iDescriptor >= store.DescriptorCount())
            __builtin_trap();
    const std::string folder = fuzz::ScratchFolder() + "/";
    fuzz::WriteFile(fuzz::ScratchPath("app.cap"), text);
    fuzz::WriteFile(fuzz::ScratchPath("valid.CAP"), KValid);
    CAddOnStore scanned;
    scanned.Load(folder);
    if (scanned.DescriptorCount() != 2) __builtin_trap();
    return 0;
}
