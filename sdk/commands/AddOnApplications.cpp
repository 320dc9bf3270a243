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

MAddOnApplicationList* NewAddOnApplicationList() { return new CAddOnApplicationList(); }
