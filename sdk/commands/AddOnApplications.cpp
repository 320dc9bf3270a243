#include "sdk/commands/AddOnApplications.h"

#include <cstdio>

#include "device/files/FileManager.h"
#include "foundation/files/OsPath.h"
#include "sdk/commands/PelmarFileLayer.h"

namespace {
constexpr int32_t KRegistryFolder = 32;
}  // namespace

CAddOnApplicationList::CAddOnApplicationList() {
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(KRegistryFolder, &folder);
    const TOsPath path(folder);
    iStore.Load(path.Get());
}

int32_t CAddOnApplicationList::Kind(int32_t aIndex) {
    const CAddOnStore::TCommand* command = iStore.CommandAt(aIndex);
    return command ? command->iKind : 0;
}

void CAddOnApplicationList::IconFile(int32_t aIndex, Tdes& aOut) {
    const CAddOnStore::TCommand* command = iStore.CommandAt(aIndex);
    aOut.Copy(Tptr(command ? command->iIconFile.c_str() : ""));
}

void CAddOnApplicationList::Entry(int32_t aIndex, Tdes& aLabel, Tdes& aMessage) {
    const CAddOnStore::TCommand* command = iStore.CommandAt(aIndex);
    aLabel.Copy(Tptr(command ? command->iLabel.c_str() : ""));
    aMessage.Copy(Tptr(command ? command->iMessage.c_str() : ""));
}

void CAddOnApplicationList::Send(int32_t aIndex, const TPoint* aCursor) {
    const CAddOnStore::TCommand* command = iStore.CommandAt(aIndex);
    if (!command || command->iMessage.empty() || command->iDescriptor < 0) return;
    const std::string& application = iStore.Descriptor(command->iDescriptor).iName;
    // A message to an application that gave no usable name cannot be addressed.
    if (!CPelmarFileLayer::IsValidName(application.c_str())) return;
    CPelmarFileLayer* layer = CPelmarFileLayer::New(CPelmarFileLayer::KServerName, application.c_str(), -1);
    if (!layer) return;
    layer->Clear();
    layer->AppendField(command->iMessage.c_str());
    if (aCursor) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", int(aCursor->x));
        layer->AppendField(number);
        std::snprintf(number, sizeof number, "%d", int(aCursor->y));
        layer->AppendField(number);
    }
    delete layer->Send();  // no reply is awaited
    delete layer;
}

int32_t CAddOnApplicationList::MenuBlock(int32_t aBlock, int32_t& aFirstId, int32_t& aLastId, int32_t& aValue) {
    if (aBlock < 0 || aBlock >= CAddOnStore::EBlockCount) return 0;
    const CAddOnStore::TBlock& block = iStore.BlockAt(aBlock);
    // The store marks the main and map-browse blocks defined once the menu
    // file was read to its end; the preference block likewise.
    const bool defined = aBlock == CAddOnStore::EBlockMain        ? iStore.HasMainBlock()
                         : aBlock == CAddOnStore::EBlockMapBrowse ? iStore.HasMapBlock()
                                                                  : iStore.MenuErrorLine() == 0;
    if (!defined || block.iFirstPage < 0 || block.iLastPage < block.iFirstPage || block.iLastPage >= iStore.PageCount())
        return 0;
    aFirstId = iStore.PageAt(block.iFirstPage).iId;
    aLastId = iStore.PageAt(block.iLastPage).iId;
    aValue = block.iValue;
    return 1;
}

int32_t CAddOnApplicationList::MenuPage(int32_t aId, TAddOnMenuPage& aOut) {
    for (int32_t i = 0; i < iStore.PageCount(); ++i) {
        const CAddOnStore::TPage& page = iStore.PageAt(i);
        if (page.iId != aId) continue;
        aOut.iId = page.iId;
        aOut.iTitle.Copy(Tptr(page.iTitle.c_str()));
        for (int32_t k = 0; k < TAddOnMenuPage::KItems && k < CAddOnStore::KItemsPerPage; ++k) {
            const CAddOnStore::TItem& from = page.iItems[k];
            TAddOnMenuItem& to = aOut.iItems[k];
            to.iFlags = from.iFlags;
            to.iCommand = from.iCommand;
            to.iLabelId = from.iLabelId;
            to.iIconId = from.iIconId;
            to.iLabel.Copy(Tptr(from.iLabel.c_str()));
            to.iImageNumber = from.iImageNumber;
        }
        return 1;
    }
    return 0;
}

int32_t CAddOnApplicationList::MenuBlockPage(int32_t aBlock, int32_t aIndex, TAddOnMenuPage& aOut) {
    int32_t firstId = -1, lastId = -1, value = 0;
    if (aIndex < 0 || !MenuBlock(aBlock, firstId, lastId, value)) return 0;
    const CAddOnStore::TBlock& block = iStore.BlockAt(aBlock);
    if (block.iFirstPage + aIndex > block.iLastPage) return 0;
    return MenuPage(iStore.PageAt(block.iFirstPage + aIndex).iId, aOut);
}

void CAddOnApplicationList::MenuImageFile(int32_t aNumber, Tdes& aOut) {
    aOut.Copy(Tptr(aNumber >= 0 && aNumber < iStore.ImageCount() ? iStore.ImageName(aNumber).c_str() : ""));
}

MAddOnApplicationList* NewAddOnApplicationList() { return new CAddOnApplicationList(); }
