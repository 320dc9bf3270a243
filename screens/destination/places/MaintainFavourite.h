// CMaintainFavGadget (gadget 34): one favourite, chosen in the favourites
// list, with the favourite symbol and its name in a box, and the commands
// Rename (through the favourite adder, undone when the adder stores
// nothing) and Delete (after a question; its frequent-destination slot is
// freed with it).
#pragma once
#include <cstdint>

#include "screens/destination/selector/LocationSelectorRecord.h"
#include "ui/framework/TitledGadget.h"
#include "ui/generic/QueryDialog.h"

class CMaintainFavGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 34;
    static constexpr int32_t KRename = 800023;
    static constexpr int32_t KDelete = 800024;
    static constexpr int32_t KBody = 10;

    explicit CMaintainFavGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Prepare() override;
    void Layout() override;
    void Draw() override;
    int32_t HandleKey(int32_t) override { return 0; }
    int32_t HandleCommand(int32_t aCode) override;
    int32_t PointerUp(const TPoint& aPoint) override;
    void ChildResult(int32_t aCode) override;

    virtual void RunCommand(int32_t aCommand);

    const TParamsFavAdder& Adder() const { return iAdder; }
    const TParamsQueryGadget& Query() const { return iQuery; }

private:
    const TLocation* Favourite();

    int32_t* iIndex = nullptr;  // the opener's
    TLocation iSaved;
    TParamsFavAdder iAdder;
    TParamsQueryGadget iQuery;
};
