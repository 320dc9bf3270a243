// CMenuLanguageHotlist (gadget 323): the short menu of the languages that
// suit the installed maps, offered on first use before the full language
// list. The languages come from "lanspec.cfg", shipped with the map data:
// each line holds language codes ("DEU,FRA,ITA", "ENG:USA"); each becomes
// an entry with its flag and name, and a last entry "More" leads on to the
// full list. With a single language in the file the screen switches to it
// and asks the driver to confirm instead of showing a menu; with none the
// screen closes at once.
#pragma once
#include <cstdint>
#include <vector>

#include "ui/generic/IconMenu.h"
#include "ui/generic/QueryDialog.h"

class Tdes;

// The opener's record: the menu state, and the chosen language's name text
// (2041 to 2070; -1 for "More" or nothing chosen).
struct TParamsLanguageHotlist : public TParamsMenuGadget {
    using TRecordBase = TParamsMenuGadget;
    int32_t iLanguageText = -1;
};

// One row of the code table.
struct TLanguageCode {
    const char* iCode;
    int32_t iText;   // language name text; the language index is this minus 2041
    int32_t iImage;  // flag: set << 16 | frame
};

class CMenuLanguageHotlist : public CGenericIconMenuGadget {
public:
    static constexpr int32_t KGadgetNumber = 323;
    static constexpr int32_t KFirstEntry = 917401;
    static constexpr int32_t KMoreEntry = 917499;
    static constexpr int32_t KConfirmCode = 918750;
    static constexpr int32_t KFirstLanguageText = 2041;

    explicit CMenuLanguageHotlist(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsLanguageHotlist); }
    void BuildPage() override;
    void OnBack() override;
    void OnItemActivated(int32_t aCommand) override { ChooseItem(aCommand); }
    int32_t ItemState(int32_t) override { return 0; }
    void ChildResult(int32_t aCode) override;

    void ChooseItem(int32_t aEntry);

    // The code table, in search order (regional rows before the bare code).
    static const TLanguageCode* CodeTable(int32_t& aCount);
    // The rows of one line of the file, appended to aRows (rows of the table).
    static void ParseLine(const char* aLine, std::vector<int32_t>& aRows);
    // The rows of a whole file's text: lines are read while fewer than five
    // entries are found, at most 127 characters of each.
    static void ParseText(const char* aText, int32_t aLength, std::vector<int32_t>& aRows);
    // The one "lanspec.cfg": the folders of the map data first, then every
    // storage folder but the device's own ones; 1 when exactly one was found.
    static int32_t FindLanspecFile(Tdes& aOut);

    const std::vector<int32_t>& Rows() const { return iRows; }
    const TParamsQueryGadget& Query() const { return iQuery; }

private:
    void SwitchTo(int32_t aText);

    TParamsLanguageHotlist* iRecord = nullptr;
    TParamsMenuGadget iOwnState;
    std::vector<int32_t> iRows;
    TParamsQueryGadget iQuery;
};
