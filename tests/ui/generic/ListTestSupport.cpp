/*
 * Drives a list browser over a fixed set of city names, so that tests can type into it and check
 * what it shows. TListUi starts the UI, creates the list gadget and fills its names; a test then
 * sets flags and features before Show pushes the gadget. Typed characters go through
 * HandleCommand, and a text change reruns the filter, which rebuilds the row-to-name table that
 * GetItemText reads.
 */
#include "tests/ui/generic/ListTestSupport.h"

#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "app/GameEnvironment.h"
#include "ui/keyboards/Keyboard.h"

namespace uitest {

namespace {
CGadget* NewTestList(CGameEnvironment& aEnvironment) { return new CTestList(&aEnvironment); }

bool StartsWithFolded(const std::string& aName, const std::string& aPrefix) {
    if (aPrefix.size() > aName.size()) return false;
    for (size_t i = 0; i < aPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(aName[i])) != std::tolower(static_cast<unsigned char>(aPrefix[i])))
            return false;
    }
    return true;
}
} // namespace

CTestList::CTestList(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {}

void CTestList::InitList() {
    SetFlags(iStartFlags);
    Filter();
}

// Counts every call, even with filtering switched off; a test that feeds the list from elsewhere
// clears iFilterOnChange so that typing leaves the rows alone.
int32_t CTestList::OnTextChanged() {
    ++iTextChanges;
    if (iFilterOnChange) Filter();
    return 1;
}

void CTestList::Filter() {
    Tbuf<420> text(InputText());
    const std::string prefix(text.PtrZ());
    iShown.clear();
    // The names are sorted: the matches are one run.
    auto first = std::lower_bound(iNames.begin(), iNames.end(), prefix, [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    for (auto it = first; it != iNames.end() && StartsWithFolded(*it, prefix); ++it) {
        iShown.push_back(int32_t(it - iNames.begin()));
    }
    SetItemCount(int32_t(iShown.size()), -1);
}

// aIndex is a row of the filtered list, not an index into iNames. The pointer stays valid only
// while iNames is unchanged.
const char* CTestList::GetItemText(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= int32_t(iShown.size())) return "";
    return iNames[size_t(iShown[size_t(aIndex)])].c_str();
}

void CTestList::Type(const char* aKeys) {
    // Without the cast a Latin-1 character such as \272 would be negative where char is signed,
    // instead of command 186.
    for (const char* c = aKeys; *c; ++c) HandleCommand(static_cast<uint8_t>(*c));
}

TListUi::TListUi(int32_t aWidth, int32_t aHeight, int32_t aModel) : iUi(aWidth, aHeight, aModel) {
    gExtraScreens = [](CGadgetController& aController) {
        aController.RegisterGadgetClass(CTestList::KNumber, &NewTestList, "CTestList");
    };
    EXPECT_TRUE(iUi.Start());
    iUi.Controller().CreateGadget(CTestList::KNumber);
    iList = static_cast<CTestList*>(iUi.Controller().GetGadget(CTestList::KNumber));
    iList->iNames = CityNames();
}

void TListUi::BuiltInKeyboard() { iUi.Environment().Features().SetFeature(KFeatureMultiKeyboards, 0); }

void TListUi::Show() { iUi.Controller().PushGadget(CTestList::KNumber, nullptr, 7, 0); }

std::vector<std::string> CityNames() {
    std::vector<std::string> names = {
        "Aachen",     "Amsterdam", "Antwerpen",  "Barcelona", "Basel",      "Berlin",   "Bern",      "Bologna",
        "Bordeaux",   "Bremen",    "Brugge",     "Brussel",   "Dijon",      "Dresden",  "Frankfurt", "Genova",
        "Graz",       "Hamburg",   "Hannover",   "Innsbruck", "Karlsruhe",  "Koeln",    "Lausanne",  "Leipzig",
        "Linz",       "Lyon",      "Mainz",      "Marseille", "Milano",     "Monaco",   "Muenchen",  "Nantes",
        "Nice",       "Nuernberg", "Paris",      "Rotterdam", "Salzburg",   "Stuttgart", "Torino",   "Toulouse",
        "Utrecht",    "Verona",    "Wien",       "Zuerich",
    };
    // Filter's binary search depends on this order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace uitest
