// The map list (gadget 12): the maps installed in the map folders, one of
// which the user chooses; its record (TParamsBrowseMaps) takes the choice
// back to the opener, which loads it. The country list (gadget 55): the
// countries of the open map, the one chosen becoming the country the
// address search looks in (settings word 931).
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"
#include "screens/mainmenu/MainMenuFlows.h"
#include "ui/generic/ListBrowser.h"
#include "ui/generic/QueryDialog.h"

class CBrowseMaps : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 12;
    static constexpr int32_t KHelpClosed = 892463564;

    explicit CBrowseMaps(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsBrowseMaps); }
    void Close() override;
    int32_t HandleCommand(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;

    int32_t OnTextChanged() override { return 1; }
    void InitList() override;
    void OnCancel() override;
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    void DrawEmptyList(const TRect& aRect) override;
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    int32_t MapCount() const { return iCount; }

private:
    int32_t FindFolder(const Tdes& aFolder);

    TParamsBrowseMaps iOwnRecord;
    TParamsBrowseMaps* iRecord = &iOwnRecord;
    int32_t iCount = 0;
    Tbuf<512> iCurrentFolder;
    TParamsQueryGadget iHelp;
    int32_t iHelpShown = 0;
    Tbuf<256> iItemText;
};

class CBrowseMapCountries : public CGenericBrowserGadget {
public:
    static constexpr int32_t KGadgetNumber = 55;

    explicit CBrowseMapCountries(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(int32_t); }
    void Close() override;
    void DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) override;

    int32_t OnTextChanged() override;
    void InitList() override;
    void OnCancel() override { Close(); }
    void SelectItem(int32_t aIndex) override;
    const char* GetItemText(int32_t aIndex) override;
    // Where a row's flag goes.
    TRect FlagRect(const TRect& aRow) const;
    // The listed entry of the country the position lies in (by its nearest
    // city); -1 without a position.
    int32_t PositionEntry();
    void DrawItem(const TRect& aRect, int32_t aIndex, int32_t aFontSize, int32_t aFocused) override;

    // The entries listed now (indexes into the environment's country table).
    int32_t ListedCount() const { return iListed.Count(); }
    // The listed entry the list was opened on.
    int32_t StartEntry() const { return iStartEntry; }
    int32_t Listed(int32_t aIndex) const { return iListed[aIndex]; }
    int32_t IsIncremental() const { return iIncremental; }

private:
    // Lists the entries whose names begin with the search text (folded);
    // the number listed.
    int32_t Filter(const Tdes& aText);

    int32_t iVoiceCheck = 0;
    int32_t iStartEntry = 0;
    int32_t iIncremental = 0;
    CSimpleArray<int32_t> iListed{16};
    Tbuf<128> iItemText;
};

// The switch-map flow, as the menu's "Switch map" and the card screens run
// it: the record set for the map list on the current maps folder (the map
// stays loaded while the list is shown), then the chosen map loaded with
// the message naming it. SwitchToChosenMap: 0 loaded, -1 none chosen, else
// the load's error.
void PrepareSwitchMap(TParamsBrowseMaps& aRecord, CAnyGadget& aOpener);
int32_t SwitchToChosenMap(const TParamsBrowseMaps& aRecord, CAnyGadget& aOpener, CGameEnvironment& aEnvironment);

// Contributes the two lists to the screen factory.
void AddMapListScreenClasses();
