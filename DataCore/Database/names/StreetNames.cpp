// Street names in the user's language and style, display names of lines and
// nodes, the street names at a node, city names and the spoken forms of line
// names: the CData operations over the name, road-number and phoneme readers.
#include "DataCore/Database/names/StreetNames.h"

#include <cstring>

#include "DataCore/Database/Data.h"
#include "DataCore/Database/DataRecords.h"
#include "DataCore/Database/names/MapLanguages.h"
#include "DataCore/Database/names/NameCase.h"
#include "DataCore/Database/names/NameMatching.h"
#include "DataCore/Database/streets/Location.h"
#include "device/ModelRules.h"
#include "foundation/active/Errors.h"
#include "foundation/containers/Array.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/TextUtil.h"

namespace {

constexpr int32_t KNoName = -1;
constexpr int32_t KMaxCollectedLines = 32;

// Texts of the map database's text resource.
enum ECoreText : int32_t {
    ECoreTextNodeKindFormat = 9,
    ECoreTextUnnamedRoad = 10,
    ECoreTextUnnamedFerry = 11,
};

// -1 for an index outside the table. Two such results compare equal, so callers check one language
// before comparing scripts.
int32_t ScriptOf(int32_t aLanguage) {
    return aLanguage >= 0 && aLanguage < KMapLanguageCount ? MapLanguageRecord(aLanguage).iScript : -1;
}

TLocale LocaleOf(int32_t aIndex) {
    TLocale locale;
    locale.iIndex = aIndex >= 0 && aIndex < KLocaleCount ? aIndex : -1;
    return locale;
}

// Appends aPart when it fits whole.
bool AppendIfFits(Tdes& aOut, const Tdes& aPart) {
    if (aOut.Length() + aPart.Length() > aOut.MaxLength()) return false;
    aOut.Append(aPart);
    return true;
}

// Copies a stored name, replacing the codes 1-31 by the map texts; stops at
// the first piece that does not fit.
void ExpandMapTexts(const Tdes& aRaw, Tdes& aOut, const TMapInfo& aInfo) {
    for (int32_t i = 0; i < aRaw.Length(); ++i) {
        const uint32_t c = aRaw.CharAt(i);
        if (c >= 1 && c <= uint32_t(KMapTextCount)) {
            if (!aInfo.iMapText[c]) continue;
            const Tptr text(aInfo.iMapText[c], aInfo.iMapTextLength[c]);
            if (!AppendIfFits(aOut, text)) return;
        } else {
            if (aOut.Length() >= aOut.MaxLength()) return;
            aOut.AppendChar(c);
        }
    }
}

// Character-code order of two texts.
int32_t CompareCodes(const Tdes& aA, const Tdes& aB) {
    // A text that is a prefix of the other comes first, by the difference in length: "Elm" against
    // "Elm Row" gives 3 - 7 = -4. Codes are compared as numbers, so 'Z' (90) sorts before 'a'
    // (97).
    const int32_t n = aA.Length() < aB.Length() ? aA.Length() : aB.Length();
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t a = aA.CharAt(i), b = aB.CharAt(i);
        if (a != b) return a < b ? -1 : 1;
    }
    return aA.Length() - aB.Length();
}

bool SameText(const Tdes& aA, const Tdes& aB) { return CompareCodes(aA, aB) == 0; }

} // namespace

namespace {
// Shared by the whole program and null until SetDefaultPlaceFinder is called. The pointer is only
// stored, not owned here, so the finder has to outlive its use.
MPlaceFinder* gDefaultPlaceFinder = nullptr;
} // namespace

void SetDefaultPlaceFinder(MPlaceFinder* aFinder) { gDefaultPlaceFinder = aFinder; }

MPlaceFinder* DefaultPlaceFinder() { return gDefaultPlaceFinder; }

// ---- languages -------------------------------------------------------------------

void CData::SetPreferredLanguage(int32_t aLocale) { iDisplayLocale = LocaleOf(aLocale).iIndex; }
void CData::SetVoiceLanguage(int32_t aLocale) { iVoiceLocale = LocaleOf(aLocale).iIndex; }

int32_t CData::PreferredLocale(int32_t aWhich) const {
    return aWhich == 1 && iVoiceLocale >= 0 ? iVoiceLocale : iDisplayLocale;
}

int32_t CData::PreferredMapLanguage(int32_t aWhich) const { return MapLanguageIndex(LocaleOf(PreferredLocale(aWhich))); }

void CData::GetNamePreference(int32_t aWhich, TNamePreference& aOut) const {
    const TLocale locale = LocaleOf(PreferredLocale(aWhich));
    aOut.iDisplay = MapLanguageIndex(locale);
    aOut.iSecond = -1;
    // The next language in the display language's order of preference.
    int32_t best = 18;
    // Only ranks 11 to 17 qualify as a second language. The strict comparison keeps the lowest
    // index on equal ranks, and iSecond stays -1 when no language qualifies.
    for (int32_t language = 0; language < KMapLanguageCount; ++language) {
        if (language == aOut.iDisplay) continue;
        const int32_t rank = MapLanguagePreference(language, locale);
        if (rank >= 11 && rank < best) {
            best = rank;
            aOut.iSecond = language;
        }
    }
}

int32_t CData::IsOtherLanguage(int32_t aUiLanguage, int32_t aLanguageIndex) const {
    return MapLanguageIndex(LocaleOf(aUiLanguage)) != aLanguageIndex;
}

// Keeps the store even when the readers do not exist yet. Readers that do exist get it at once and
// lose their cached text, so nothing decoded before the change is returned after it.
void CData::SetCorrectionNames(MCorrectionNames* aNames) {
    iCorrectionNames = aNames;
    if (iReaders) {
        iReaders->iNames.SetCorrectionNames(aNames);
        iReaders->iNames.ClearCache();
    }
}

// ---- name groups -----------------------------------------------------------------

int32_t CData::ListNameGroup(int32_t aGroupId, CSimpleArray<TNameID>& aOut) {
    aOut.Reset();
    TNameID members[KMaxGroupMembers];
    const int32_t n = ListNameGroup(aGroupId, members, KMaxGroupMembers);
    if (n < 0) return n;
    for (int32_t i = 0; i < n && i < KMaxGroupMembers; ++i)
        if (aOut.Append(members[i]) != 0) return KErrNoMemory;
    // Success is 0, not the member count, which the caller takes from aOut.Count().
    return 0;
}

// Returns an index into aList, or aList.Count() when nothing fits, so test the result before using
// it. Each pass runs only while nothing is chosen: the display language first (kind 1), then the
// second language (2), then a transliteration in the display language's script (3); kind 0 means
// no match. Within a pass the first member wins.
int32_t CData::ChooseNameByLanguage(const CSimpleArray<TNameID>& aList, const TNamePreference& aPreference,
                                   int32_t* aMatchKind) const {
    const int32_t n = aList.Count();
    int32_t kind = 0, chosen = n;
    for (int32_t i = 0; i < n && chosen == n; ++i)
        if (aPreference.iDisplay >= 0 && aList[i].iLanguage == aPreference.iDisplay) chosen = i, kind = 1;
    for (int32_t i = 0; i < n && chosen == n; ++i)
        if (aPreference.iSecond >= 0 && aList[i].iLanguage == aPreference.iSecond) chosen = i, kind = 2;
    const int32_t script = ScriptOf(aPreference.iDisplay);
    for (int32_t i = 0; i < n && chosen == n && script >= 0; ++i) {
        const int32_t language = aList[i].iLanguage;
        if (language >= 0 && language < KMapLanguageCount && MapLanguageRecord(language).iTransliteration &&
            MapLanguageRecord(language).iScript == script)
            chosen = i, kind = 3;
    }
    if (aMatchKind) *aMatchKind = kind;
    return chosen;
}

// Compares each member's street-style text with aText and returns the first that matches. A plain
// name, an unreadable group or no match returns aGroupId itself, so the result may still be a
// group.
int32_t CData::FindNameGroupMember(int32_t aGroupId, const Tdes& aText, int32_t aRegion) {
    if (!IsNameGroup(aGroupId)) return aGroupId;
    TNameID members[KMaxGroupMembers];
    const int32_t n = ListNameGroup(aGroupId, members, KMaxGroupMembers);
    for (int32_t i = 0; i < n && i < KMaxGroupMembers; ++i) {
        Tbuf<512> text;
        if (GetStreetName(members[i].iName, text, ENameStyleStreet, nullptr) == 0 &&
            RoadNamesMatch(text, aText, aRegion, 3) == 1)
            return members[i].iName;
    }
    return aGroupId;
}

// A number that is not a group gives 0 rather than the number itself, so only the result for a
// group is a name.
int32_t CData::ResolveNameGroupPreferred(int32_t aWhich, int32_t aNameId) {
    if (!IsNameGroup(aNameId)) return 0;
    return ResolveNameGroup(aNameId, PreferredMapLanguage(aWhich == 1 ? 1 : 0));
}

// ---- street names ----------------------------------------------------------------

int32_t CData::GetStreetName(int32_t aNameId, Tdes& aOut, int32_t aStyle, int32_t* aLanguage) {
    aOut.SetLength(0);
    if (aNameId == KNoName) return 0;
    int32_t id = aNameId;
    // aLanguage is read as well as written: for a group it names the wanted member on entry and
    // takes the language of the text on return, so a caller passing it must initialise it first.
    // Without it, or without a match, the group number itself goes to ReadNameText.
    if (aLanguage && IsNameGroup(id)) {
        TNameID members[KMaxGroupMembers];
        const int32_t n = ListNameGroup(id, members, KMaxGroupMembers);
        for (int32_t i = 0; i < n && i < KMaxGroupMembers; ++i)
            if (members[i].iLanguage == *aLanguage) {
                id = members[i].iName;
                break;
            }
    }
    Tbuf<512> raw;
    int32_t language = 0;
    if (ReadNameText(id, raw, &language) != 0) return KErrMapRead;

    // A corrected street name in Great Britain loses a trailing postcode district.
    if (aNameId >= KFirstCorrectionName && aStyle == ENameStyleStreet && iCorrectionNames) {
        CSimpleArray<int32_t> cities;
        if (iCorrectionNames->GetNameCities(aNameId, cities) > 0 && cities.Count() > 0) {
            const TCountrySection* section = iCityTable.Section(iCityTable.FindSectionOfId(cities[0]));
            if (section && std::strncmp(section->iCode, "GBR", 3) == 0) {
                const int32_t keep = SignificantNameLength(4, raw, language, this, section);
                // The length counts characters of the raw text, so the cut has to come before the
                // codes are expanded.
                if (keep >= 0 && keep < raw.Length()) raw.SetLength(keep);
            }
        }
    }
    if (aLanguage) *aLanguage = language;

    ExpandMapTexts(raw, aOut, iInfo);
    switch (aStyle) {
    case ENameStylePrintable:
        for (int32_t i = 0; i < aOut.Length(); ++i) {
            const uint32_t c = aOut.CharAt(i);
            if (c < 0x20 || c == 0x7F) aOut.SetCharAt(i, ' ');
        }
        // The closing 0 is part of the text, so Length() counts it; a full buffer gets none.
        if (aOut.Length() < aOut.MaxLength()) aOut.AppendChar(0);
        break;
    case ENameStyleFolded:
        for (int32_t i = 0; i < aOut.Length() && i < 5; ++i)
            if (aOut.CharAt(i) == '#') {
                aOut.SetCharAt(i, ' ');
                break;
            }
        Fold(aOut);
        break;
    case ENameStyleStreet:
    case ENameStyleUpper:
    case ENameStylePlace:
    case ENameStyleJoined:
    case ENameStyleWordStarts:
        CapitaliseName(aOut, aStyle, language);
        if (aStyle == ENameStyleUpper) {
            StripTrailingParenthesis(aOut);
            UpperCase(aOut);
        } else if (aStyle == ENameStyleJoined) {
            const int32_t at = aOut.Find(Tptr(" - "));
            if (at >= 0) {
                // Deleting the later space first keeps the index valid: "A - B" has at = 1, loses
                // character 3 and then character 1, and becomes "A-B".
                aOut.Delete(at + 2, 1);
                aOut.Delete(at, 1);
            }
        }
        break;
    default:
        break;
    }
    if ((iInfo.iFeatures & KFeatureWideMapTexts) && aOut.Length() > 0) aOut.ToWide();
    if (aStyle == ENameStyleStreet && iEuropeanRoadsFirst && IsEuropeMap()) ReorderRoadNumbers(aOut, 'E');
    return 0;
}

// The map's centre, not the place of the name, decides the region, and the first matching test
// wins. The leading :: is needed because the plain name would find this member, which takes no
// region.
void CData::CapitaliseName(Tdes& aText, int32_t aStyle, int32_t aLanguage) const {
    const TPoint centre = iInfo.MapCentre();
    ENameRegion region = ENameRegionOther;
    if (IsInNorthAmerica(centre)) region = ENameRegionNorthAmerica;
    else if (IsInSouthAmerica(centre)) region = ENameRegionSouthAmerica;
    else if (IsInSouthernAfrica(centre)) region = ENameRegionSouthernAfrica;
    else if (IsEuropeMap()) region = ENameRegionEurope;
    ::CapitaliseName(aText, aStyle, aLanguage, region);
}

// A negative number means no road number and leaves aText as it is. The number is read into its
// own buffer, so a failed read leaves the text unchanged too.
int32_t CData::AppendRoadNumber(int32_t aRoadNumberId, Tdes& aText) {
    if (aRoadNumberId < 0) return 0;
    if (!iReaders || !iReaders->iRoadNumbersReady) return KErrMapRead;
    Tbuf<128> number;
    if (iReaders->iRoadNumbers.ReadRoadNumber(aRoadNumberId, number) != 0) return KErrMapRead;
    if (iEuropeanRoadsFirst && IsEuropeMap()) ReorderRoadNumbers(number, 'E');
    AppendRoadNumberText(number, aText, iRoadNumberFirst);
    if ((iInfo.iFeatures & KFeatureWideMapTexts) && aText.Length() > 0) aText.ToWide();
    return 0;
}

// ---- display names ---------------------------------------------------------------

int32_t CData::GetLineStreetName(TLineRec& aLine, Tdes& aOut, uint32_t aFlags, int32_t* aLanguage,
                                 int32_t aLanguageChoice) {
    // Besides filling aOut this may change aLine: a name group in iNameId is replaced by the
    // chosen member, which later uses of the record then see. The result is the text's length, 0
    // for a line whose iFrom is -1, or KErrMapRead.
    aOut.SetLength(0);
    if (aLine.iFrom == -1) return 0;
    if (CompleteLineFromReverse(aLine) != 0) return KErrMapRead;
    if (IsNameGroup(aLine.iNameId)) {
        const int32_t display = PreferredMapLanguage(0);
        int32_t chosen;
        if (aLanguageChoice) {
            // The display language only where it is written like the first member.
            TNameID members[KMaxGroupMembers];
            const int32_t n = ListNameGroup(aLine.iNameId, members, KMaxGroupMembers);
            if (n <= 0) return KErrMapRead;
            chosen = members[0].iName;
            // The display language may be -1, whose script is also -1; the first test keeps that
            // from matching a member of unknown script.
            if (display >= 0 && ScriptOf(members[0].iLanguage) == ScriptOf(display))
                for (int32_t i = 0; i < n && i < KMaxGroupMembers; ++i)
                    if (members[i].iLanguage == display) {
                        chosen = members[i].iName;
                        break;
                    }
        } else {
            chosen = ResolveNameGroup(aLine.iNameId, display);
            if (chosen < 0) return KErrMapRead;
        }
        aLine.iNameId = chosen;
    }
    const int32_t style = int32_t(aFlags & 0xF);
    if (!(aFlags & KLineNameNoStreetName)) {
        const int32_t name = GetLineNameId(aLine);
        if (name != KNoName && GetStreetName(name, aOut, style, aLanguage) != 0) return KErrMapRead;
    }
    if (!(aFlags & KLineNameNoRoadNumber) && aLine.iRoadNumberId != -1 &&
        AppendRoadNumber(aLine.iRoadNumberId, aOut) != 0)
        return KErrMapRead;
    // Reached with an empty text also when the flags suppressed both parts. Line classes 9 and 10
    // take the ferry text and others the road text; styles above ENameStyleWordStarts keep the
    // empty result.
    if (aOut.Length() == 0 && style <= ENameStyleWordStarts) {
        const int32_t roadClass = aLine.iClass & 0xF;
        GetCoreText(roadClass == 9 || roadClass == 10 ? ECoreTextUnnamedFerry : ECoreTextUnnamedRoad, aOut);
    }
    return aOut.Length();
}

// Maps a node class to the number of a text in the resource; classes without a case of their own,
// 4 to 12 among them, get text 5.
void CData::NodeKindText(Tdes& aOut, int32_t aNodeClass) const {
    int32_t text = 5;
    switch (aNodeClass) {
    case 0: text = 1; break;
    case 1: text = 2; break;
    case 2: text = 3; break;
    case 3: text = 4; break;
    case 13: text = 8; break;
    case 14:
    case 15: text = 7; break;
    default: break;
    }
    GetCoreText(text, aOut);
}

// Tries three sources in turn: the node's own name, the names of its lines, and the node-kind word
// in parentheses. An aNameId other than KNoName skips the node's own name and asks for the streets
// met there besides aNameId. The result is the text's length, or KErrMapRead.
int32_t CData::GetNodeDisplayName(const TNodeRec& aNode, Tdes& aOut, uint32_t aFlags, int32_t aNameId,
                                  int32_t* aLanguage) {
    aOut.SetLength(0);
    // A failed read of the name numbers skips the lines and the early return, and ends in the kind
    // word instead of an error.
    bool ownNameFailed = false;
    if (aNameId == KNoName) {
        int32_t own = KNoName;
        if (GetNodeNameIds(aNode, &own, nullptr) != 0) {
            ownNameFailed = true;
        } else {
            // Classes 4 to 12 are styled as places and the rest as streets; GetStreetName leaves
            // the text empty and returns 0 for a node without a name.
            const bool city = aNode.iClass >= 4 && aNode.iClass <= 12;
            const bool plain = (aFlags & KNodeNamePlain) != 0;
            const int32_t style = city ? (plain ? ENameStyleUpper : ENameStylePlace)
                                       : (plain ? ENameStyleStreet : ENameStyleJoined);
            if (GetStreetName(own, aOut, style, aLanguage) != 0) return KErrMapRead;
            if ((aFlags & KNodeNameAddKind) && aOut.Length() > 0 && aNode.iClass > 12) {
                Tbuf<64> word;
                NodeKindText(word, aNode.iClass);
                bool present = false;
                if (word.Length() >= 3) {
                    Tbuf<64> probe;
                    Tptr part;
                    // The search is for the bare word: "(Port)" has length 6, so 4 characters from
                    // index 1 give "Port". The length test above leaves at least one character
                    // between the parentheses.
                    if (word.CharAt(0) == '(') probe.Copy(word.MidLen(part, 1, word.Length() - 2));
                    else probe.Copy(word);
                    if (probe.Length() > 0) UpperCaseAt(probe, 0);
                    present = probe.Length() > 0 && aOut.Find(probe) >= 0;
                }
                if (!present && aOut.Length() + 1 + word.Length() <= aOut.MaxLength()) {
                    aOut.AppendChar(' ');
                    aOut.Append(word);
                }
            }
        }
    }

    if (!ownNameFailed && ((aOut.Length() == 0 && (aFlags & KNodeNameFromLines)) || aNameId != KNoName)) {
        // The names of the node's lines: one line per name and road number,
        // main roads first; the street aNameId itself only when nothing else.
        TLineRec lines[KMaxNodeLines];
        const int32_t n = ReadNodeLines(aNode, ELineReadPlain, lines, KMaxNodeLines);
        if (n < 0) return KErrMapRead;
        struct TPick {
            int32_t iLine, iKey, iName, iNumber;
        };
        TPick picks[KMaxCollectedLines];
        int32_t count = 0, remembered = -1;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t name = GetLineNameId(lines[i]);
            const int32_t number = GetLineRoadNumberId(lines[i]);
            if (name == KNoName && number == -1) continue;
            // Lines of the street aNameId are left out, even with a road number; only the first is
            // remembered for the case that nothing else turns up.
            if (aNameId != KNoName && name == aNameId) {
                if (remembered < 0) remembered = i;
                continue;
            }
            bool seen = false;
            for (int32_t k = 0; k < count && !seen; ++k) seen = picks[k].iName == name && picks[k].iNumber == number;
            if (seen || count == KMaxCollectedLines) continue;
            // Smaller keys come first. The low four class bits weigh most, then whether a road
            // number is present, then the upper bits: class 0x12 with a number gives 1 + 0 + 64 =
            // 65, class 0x02 without one 0 + 16 + 64 = 80, class 0x03 with one 96.
            const int32_t key = (lines[i].iClass >> 4) + 16 * (number == -1) + 32 * (lines[i].iClass & 0xF);
            int32_t at = count++;
            for (; at > 0 && picks[at - 1].iKey > key; --at) picks[at] = picks[at - 1];
            picks[at] = TPick{i, key, name, number};
        }
        if (count == 0 && remembered >= 0) picks[count++] = TPick{remembered, 0, aNameId, -1};
        for (int32_t k = 0; k < count; ++k) {
            Tbuf<256> text;
            if (GetLineStreetName(lines[picks[k].iLine], text, ENameStyleStreet, nullptr, 0) < 0) return KErrMapRead;
            // A text already contained in the output is skipped, so "Elm" does not follow "Elm
            // Road"; one that does not fit is passed over, while later, shorter ones may still go
            // in.
            if (text.Length() == 0 || aOut.Find(text) >= 0) continue;
            if (aOut.Length() == 0) {
                aOut.Copy(text);
            } else if (aOut.Length() + 3 + text.Length() <= aOut.MaxLength()) {
                aOut.Append(Tptr(" - "));
                aOut.Append(text);
            }
        }
    }
    if (!ownNameFailed && (aOut.Length() > 0 || !(aFlags & KNodeNameKindFallback))) return aOut.Length();

    // "(Kind)": the node-kind word through the resource's format.
    Tbuf<64> word;
    NodeKindText(word, aNode.iClass);
    Tbuf<128> format;
    GetCoreText(ECoreTextNodeKindFormat, format);
    // The text is a resource: only its first "%s" is replaced, any other
    // "%" stays as it is.
    Tbuf<256> text(format);
    const int32_t at = text.Find(Tptr("%s"));
    if (at >= 0) {
        text.Delete(at, 2);
        text.Insert(at, word);
    }
    LowerCase(text);
    if (text.Length() > 0) UpperCaseAt(text, 0);
    aOut.SetLength(0);
    aOut.AppendChar('(');
    // One place is reserved for the closing parenthesis: with room for 10 characters a text of 12
    // is cut to 10 - 1 - 1 = 8.
    if (aOut.Length() + text.Length() + 1 > aOut.MaxLength()) text.SetLength(aOut.MaxLength() - aOut.Length() - 1);
    aOut.Append(text);
    if (aOut.Length() < aOut.MaxLength()) aOut.AppendChar(')');
    return aOut.Length();
}

int32_t CData::GetNodeStreetNames(int32_t aNodeId, Tdes& aOut) {
    aOut.SetLength(0);
    // The streets of the whole crossing, also where link roads spread it
    // over several nodes.
    CRoadNodes refs;
    TRect bounds;
    const int32_t collected = CollectCrossingLines(aNodeId, bounds, refs);
    if (collected == KErrNoMemory) return KErrNoMemory;
    if (collected != 0) return KErrMapRead;
    // Distinct names in ascending order; more than fit a display text are
    // not kept.
    constexpr int32_t KMaxNames = 32;
    Tbuf<256> names[KMaxNames];
    int32_t count = 0;
    for (int32_t i = 0; i < refs.Count(); ++i) {
        TLineRec line;
        if (ReadLineByRef(&refs[i], &line, ELineReadPlain) < 0) return KErrMapRead;
        const int32_t name = GetCurrentLineNameId(line);
        if (name == KNoName) continue;
        Tbuf<256> text;
        if (GetStreetName(name, text, ENameStyleStreet, nullptr) != 0) return KErrMapRead;
        if (text.Length() == 0) continue;
        int32_t at = 0;
        while (at < count && CompareCodes(names[at], text) < 0) ++at;
        // The names are sorted, so an equal one can only stand at the insertion point.
        if (at < count && SameText(names[at], text)) continue;
        // When full, a name sorting after all 32 is dropped; any other pushes out the last one, so
        // the 32 lowest remain.
        if (count == KMaxNames) {
            if (at == count) continue;
            --count;
        }
        for (int32_t k = count; k > at; --k) names[k] = names[k - 1];
        names[at] = text;
        ++count;
    }
    for (int32_t k = 0; k < count; ++k) {
        if (k > 0 && !AppendIfFits(aOut, Tptr(" - "))) break;
        if (!AppendIfFits(aOut, names[k])) break;
    }
    return 0;
}

// Only a plain name goes through the search; failure at any step keeps the stored name, so the
// search can add languages but not cause an error.
int32_t CData::GetCityNameInLanguage(const int32_t aCity[ECityWords], int32_t aCityId, Tdes& aOut) {
    int32_t name = aCity[ECityName];
    // A city stored under one name: the name search finds its node, whose own
    // name may carry the other languages.
    if (iPlaceFinder && name >= 0 && !IsNameGroup(name)) {
        Tbuf<512> text;
        int32_t language = -1;
        int32_t node = -1;
        if (GetStreetName(name, text, ENameStylePlace, &language) == 0 &&
            iPlaceFinder->FindPlace(*this, text, language, aCity[ECitySection], aCityId, &node) == 1) {
            TNodeRec record;
            int32_t own = KNoName;
            if (ReadNode(node, &record) && GetNodeNameIds(record, &own, nullptr) == 0 && own != KNoName) name = own;
        }
    }
    return GetStreetName(name, aOut, ENameStylePlace, nullptr);
}

// ---- spoken names ----------------------------------------------------------------

int32_t CData::GetNamePhonemeId(int32_t aNameId, int32_t* aOut) {
    if (aOut) *aOut = -1;
    if (!PhonemesOpen()) return KErrNotSupported;
    if (aNameId < 0 || aNameId >= KFirstCorrectionName) return -1;
    int32_t id = aNameId;
    // The phoneme map is indexed by plain names, so a group is first resolved, here for the voice
    // language.
    if (IsNameGroup(id)) {
        id = ResolveNameGroup(id, PreferredMapLanguage(1));
        if (id < 0) return KErrMapRead;
    }
    return iReaders->iPhonemes.GetNamePhonemeId(id, aOut);
}

int32_t CData::ReadPhonemeText(int32_t aPhonemeId, Tdes& aOut, int32_t* aLanguage) {
    if (!iReaders) {
        aOut.SetLength(0);
        return KErrNotSupported;
    }
    return iReaders->iPhonemes.ReadPhonemeText(aPhonemeId, aOut, aLanguage, PreferredLocale(1));
}

// aNameId is a phoneme number when KPhonemeIdGiven is set. Otherwise it is translated here, where
// groups can be resolved, and the flag is then passed on so that the reader does not look the
// phoneme number up again as a name.
int32_t CData::GetNamePhonemes(int32_t aNameId, Tdes& aOut, int32_t aFlags) {
    aOut.SetLength(0);
    if (!PhonemesOpen() || aNameId < 0) return -1;
    int32_t id = aNameId;
    if (!(aFlags & KPhonemeIdGiven)) {
        const int32_t r = GetNamePhonemeId(aNameId, &id);
        if (r == -1) return -1;
        if (r != 0) return KErrMapRead;
    }
    return iReaders->iPhonemes.GetNamePhonemes(id, aOut, aFlags | KPhonemeIdGiven, PreferredLocale(1));
}

// Returns the text length. A missing phoneme entry (-1) is not an error and gives 0 with an empty
// text; only KErrMapRead is passed on.
int32_t CData::GetLinePhonemes(Tdes& aOut, TLineRec& aLine) {
    aOut.SetLength(0);
    if (!PhonemesOpen() || aLine.iFrom == -1) return 0;
    if (CompleteLineFromReverse(aLine) != 0) return KErrMapRead;
    const int32_t name = GetLineNameId(aLine);
    if (name != KNoName &&
        GetNamePhonemes(name, aOut, iPhonemesAnyLanguage ? 0 : KPhonemeSameLanguage) == KErrMapRead)
        return KErrMapRead;
    return aOut.Length();
}

int32_t CData::DefaultPhonemeChoice() { return IsModelId26() ? 0 : 1; }

// Returns 1 when the wanted alternative is open and 0 when not. Nothing is reopened if it already
// is; otherwise the present one is closed before the new one is tried, so a failed open does not
// bring the former choice back.
int32_t CData::OpenPhonemesForLanguage(int32_t aAlternative) {
    if (iPhonemeOpenMode == 0) return 0;
    const int32_t choice = aAlternative != 0 ? 1 : 0;
    if (PhonemesOpen() && iPhonemeChoice == choice) return 1;
    ClosePhonemes();
    iPhonemeChoice = choice;
    return OpenPhonemes(iPhonemeFolder, iPhonemeOpenMode) == 0 ? 1 : 0;
}
