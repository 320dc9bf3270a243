// The add-on applications as the menus see them: the commands of the
// descriptors in the registry folder, in store order, each with its kind,
// icon file, label and message; choosing one sends its message to its
// application through the exchange folder ("PelmarNavigationServer" to the
// application's name, sequence number 1, no reply awaited; a map-browse
// command adds the cursor's longitude and latitude).
#pragma once
#include <cstdint>

#include "app/environment/EnvironmentDisplay.h"
#include "sdk/commands/AddOnStore.h"

class CAddOnApplicationList : public MAddOnApplicationList {
public:
    // Reads the registry folder (directory kind 32) now.
    CAddOnApplicationList();
    int32_t Count() override { return iStore.CommandCount(); }
    int32_t Kind(int32_t aIndex) override;
    void IconFile(int32_t aIndex, Tdes& aOut) override;
    int32_t FurtherCount() override { return 0; }
    void Entry(int32_t aIndex, Tdes& aLabel, Tdes& aMessage) override;
    void Send(int32_t aIndex, const TPoint* aCursor) override;
    int32_t MenuBlock(int32_t aBlock, int32_t& aFirstId, int32_t& aLastId, int32_t& aValue) override;
    int32_t MenuPage(int32_t aId, TAddOnMenuPage& aOut) override;
    int32_t MenuBlockPage(int32_t aBlock, int32_t aIndex, TAddOnMenuPage& aOut) override;
    void MenuImageFile(int32_t aNumber, Tdes& aOut) override;
    const CAddOnStore& Store() const { return iStore; }

private:
    CAddOnStore iStore;
};

// The factory the library installs (SetAddOnListFactory).
MAddOnApplicationList* NewAddOnApplicationList();
