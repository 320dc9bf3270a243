// CTask_FavAdder (gadget 131): the flow that stores a place as a favourite,
// a screen that is never seen. It refuses when the favourites are full
// (unless it edits one), asks for the name, asks before it overwrites
// another favourite of that name, stores the favourite and, while no home
// is set, offers to make it home. With the record's edit-existing word set
// it replaces the favourite that has the location's title (a rename).
#pragma once
#include <cstdint>

#include "screens/destination/selector/LocationSelectorRecord.h"
#include "ui/framework/Gadget.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

class CTask_FavAdder : public CAnyGadget {
public:
    static constexpr int32_t KGadgetNumber = 131;
    // The steps, each also the result code of the screen it opens.
    enum : int32_t { KStepFull = 88010, KStepName = 88011, KStepOverwrite = 88012, KStepHome = 88013 };
    static constexpr int32_t KMaxNameLength = 255;

    explicit CTask_FavAdder(CGameEnvironment* aEnvironment);

    // ---- a screen that draws nothing and takes no input
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsFavAdder); }
    void Prepare() override {}
    void Layout() override {}
    void Draw() override {}
    int32_t HandleCommand(int32_t) override { return 0; }
    int32_t HandleKey(int32_t) override { return 0; }
    void ChildResult(int32_t aCode) override;

    virtual void Step(int32_t aCode);

    TParamsFavAdder* Record() const { return iRecord; }
    const TParamsGenericInputGadget& NameEntry() const { return iNameEntry; }

private:
    // Stores the favourite under the entered name.
    void Store();

    TParamsFavAdder* iRecord = nullptr;  // the opener's
    TParamsQueryGadget iFullNotice;
    TParamsQueryGadget iOverwrite;
    TParamsQueryGadget iHomeQuestion;
    TParamsGenericInputGadget iNameEntry;
    int32_t iEdited = -1;     // the favourite being edited, -1 none
    int32_t iSameName = -1;   // another favourite of the entered name, -1 none
    int32_t iShowingNotice = 0;
};
