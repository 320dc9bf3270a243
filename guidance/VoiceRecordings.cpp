/*
 * Keeps a fixed table of guidance phrases, each a short run of voice codes, and lets recordings of
 * them be listed, made, deleted, played and looked up. BuildPhraseList has to run first: it folds
 * phrases with the same wording into one entry, and RebuildPhraseList then narrows that full list
 * to the phrases fitting the current units. Callers mostly pass a position plus a flag choosing
 * the full or filtered list, which EntryAt turns into a table index, the source of text and file
 * path. FindRecording goes the other way, from instruction codes to a position. File checks share
 * one cache, so methods that change a file also reset its entry there.
 */
#include "guidance/VoiceRecordings.h"

#include <cstring>

#include "device/language/StringNames.h"
#include "device/sound/SoundManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/Tdes.h"
#include "guidance/InstructionVoice.h"

namespace {

// Ends a phrase. An explicit marker is needed because unused bytes of iCodes are zero, and 0 is
// itself the code of the first phrase.
constexpr uint8_t KEnd = 254;
constexpr uint8_t KEndToo = 255;  // also ends a phrase (the feet and mile phrases)
// Stands in when the player reports a duration of 0, so that a phrase that did start is not
// returned as 0, the value PlayRecording uses for failure.
constexpr int32_t KDefaultDuration = 750;

// One recordable phrase. The array has one byte more than KMaxCodes so that even the longest
// phrase keeps its end marker.
struct TPhrase {
    // Renaming a phrase detaches it from recordings already stored under the old name.
    const char* iName;  // also the recording's file name
    uint8_t iCodes[CVoiceRecordingHandler::KMaxCodes + 1];
};

// The phrases that can be recorded, in their fixed order.
const TPhrase KPhrases[CVoiceRecordingHandler::KTableSize] = {
    {"depart", {0, KEnd}},
    {"arrive", {1, KEnd}},
    {"turnright", {5, KEnd}},
    {"turnleft", {9, KEnd}},
    {"attheendoftheroad", {48, KEnd}},
    {"then", {63, KEnd}},
    {"after50meters", {62, 70, 65, KEnd}},
    {"after80meters", {62, 71, 65, KEnd}},
    {"after100meters", {62, 72, 65, KEnd}},
    {"after200meters", {62, 73, 65, KEnd}},
    {"after300meters", {62, 74, 65, KEnd}},
    {"after400meters", {62, 75, 65, KEnd}},
    {"after500meters", {62, 76, 65, KEnd}},
    {"after600meters", {62, 77, 65, KEnd}},
    {"after700meters", {62, 78, 65, KEnd}},
    {"after800meters", {62, 79, 65, KEnd}},
    {"after1000meters", {62, 82, 65, KEnd}},
    {"after50yards", {62, 70, 66, KEnd}},
    {"after80yards", {62, 71, 66, KEnd}},
    {"after100yards", {62, 72, 66, KEnd}},
    {"after200yards", {62, 73, 66, KEnd}},
    {"after300yards", {62, 74, 66, KEnd}},
    {"after400yards", {62, 75, 66, KEnd}},
    {"after500yards", {62, 76, 66, KEnd}},
    {"after600yards", {62, 77, 66, KEnd}},
    {"after700yards", {62, 78, 66, KEnd}},
    {"after800yards", {62, 79, 66, KEnd}},
    {"after1000yards", {62, 82, 66, KEnd}},
    {"after150feet", {83, KEndToo}},
    {"after250feet", {84, KEndToo}},
    {"afterquartermile", {87, KEndToo}},
    {"afterhalfmile", {88, KEndToo}},
    {"entermotorway", {13, KEnd}},
    {"exit", {14, KEnd}},
    {"exitright", {15, KEnd}},
    {"exitleft", {16, KEnd}},
    {"keepright", {3, KEnd}},
    {"keepleft", {7, KEnd}},
    {"bearright", {4, KEnd}},
    {"bearleft", {8, KEnd}},
    {"sharpright", {6, KEnd}},
    {"sharpleft", {10, KEnd}},
    {"2ndright", {37, KEnd}},
    {"2ndleft", {39, KEnd}},
    {"3rdright", {38, KEnd}},
    {"3rdleft", {40, KEnd}},
    {"rightlane", {45, KEnd}},
    {"leftlane", {46, KEnd}},
    {"straight", {2, KEnd}},
    {"taketheferry", {27, KEnd}},
    {"trymakeuturn", {47, KEnd}},
    {"congestioncharge", {49, KEnd}},
    {"roundaboutcross", {41, KEnd}},
    {"roundaboutright", {42, KEnd}},
    {"roundaboutleft", {43, KEnd}},
    {"roundaboutback", {44, KEnd}},
    {"roundaboutexit1", {21, KEnd}},
    {"roundaboutexit2", {22, KEnd}},
    {"roundaboutexit3", {23, KEnd}},
    {"roundaboutexit4", {24, KEnd}},
    {"roundaboutexit5", {25, KEnd}},
    {"roundaboutexit6", {26, KEnd}},
    {"uturnright", {11, KEnd}},
    {"uturnleft", {12, KEnd}},
    {"changeto", {17, KEnd}},
    {"changerightto", {18, KEnd}},
    {"changeleftto", {19, KEnd}},
    {"keeprightahead", {28, KEnd}},
    {"rightturnahead", {29, KEnd}},
    {"keepleftahead", {30, KEnd}},
    {"leftturnahead", {31, KEnd}},
    {"uturnahead", {32, KEnd}},
    {"exitahead", {33, KEnd}},
    {"exitrightahead", {34, KEnd}},
    {"exitleftahead", {35, KEnd}},
    {"ferryahead", {36, KEnd}},
    {"exitroundabout", {50, KEnd}},
    {"arriveright", {51, KEnd}},
    {"arriveleft", {52, KEnd}},
    {"followright", {53, KEnd}},
    {"followleft", {54, KEnd}},
    {"followrightahead", {55, KEnd}},
    {"followleftahead", {56, KEnd}},
};

bool IsEnd(uint8_t aCode) { return aCode == KEnd || aCode == KEndToo; }

// Counts the codes before either end marker, at most KMaxCodes: {62, 70, 65, KEnd} gives 3.
int32_t Length(const TPhrase& aPhrase) {
    int32_t n = 0;
    while (n < CVoiceRecordingHandler::KMaxCodes && !IsEnd(aPhrase.iCodes[n])) ++n;
    return n;
}

// The units a phrase applies to: bit 0x01 imperial, 0x02 metric units;
// 0x04 .. 0x80 the distance-unit modes 0, 3, 1, 2, 4, 5.
uint8_t UnitBits(const TPhrase& aPhrase) {
    // Codes only ever clear bits, so what remains is the set of units that every code of the
    // phrase allows. A phrase without distance codes keeps 0xFF and fits everywhere. For
    // after1000meters, 0xFF & 0xCB & 0x0E leaves 0x0A: metric units with mode 3 only.
    uint8_t bits = 0xFF;
    for (int32_t k = 0; k < Length(aPhrase); ++k) {
        switch (aPhrase.iCodes[k]) {
        case 65: case 94: bits &= 0x0E; break;
        case 66: bits &= 0x91; break;
        case 67: case 68: case 69: bits &= 0x41; break;
        // Clears modes 0, 1 and 2 but leaves the unit system open; the unit code that follows
        // settles that.
        case 82: bits &= uint8_t(~0x34); break;
        case 83: case 84: case 85: case 87: case 88: bits &= 0x61; break;
        default: break;
        }
    }
    return bits;
}

// Builds the mask a phrase must cover, in the bit layout of UnitBits. Metric units with mode 0
// give 0x02 | 0x04 = 0x06. A mode outside 0 to 5 adds no bit, so only the unit system filters
// then.
uint8_t RequiredBits(int32_t aMetric, int32_t aMode) {
    static const uint8_t KModeBits[6] = {0x04, 0x10, 0x20, 0x08, 0x40, 0x80};
    return uint8_t((aMetric ? 0x02 : 0x01) | (aMode >= 0 && aMode < 6 ? KModeBits[aMode] : 0));
}

// Replaces the first %s only. A pattern without one is returned unchanged and the value is
// dropped.
std::string Format(const std::string& aPattern, const std::string& aValue) {
    const size_t at = aPattern.find("%s");
    if (at == std::string::npos) return aPattern;
    return aPattern.substr(0, at) + aValue + aPattern.substr(at + 2);
}

} // namespace

// Maps a voice code to the name of its display string. Codes that share a name, such as 1, 51 and
// 52, are what BuildPhraseList later treats as one phrase. Null means the code has no wording of
// its own, as with 62 or the numbers from 70 on, which DistanceWording handles.
const char* PhraseStringName(int32_t aCode) {
    switch (aCode) {
    case 0: return "StrSayDepart";
    case 1: case 51: case 52: return "StrSayArrive";
    case 2: return "StrSayStraight";
    case 3: case 53: return "StrSayKeepRight";
    case 4: return "StrSayBearRight";
    case 5: return "StrSayTurnRight";
    case 6: return "StrSaySharpRight";
    case 7: case 54: return "StrSayKeepLeft";
    case 8: return "StrSayBearLeft";
    case 9: return "StrSayTurnLeft";
    case 10: return "StrSaySharpLeft";
    case 11: case 12: return "StrSayUTurn";
    case 13: return "StrSayMwEnter";
    case 14: case 17: case 50: return "StrSayMwExit";
    case 15: case 18: return "StrSayMwExitRight";
    case 16: case 19: return "StrSayMwExitLeft";
    case 21: return "StrSayRbExit1";
    case 22: return "StrSayRbExit2";
    case 23: return "StrSayRbExit3";
    case 24: return "StrSayRbExit4";
    case 25: return "StrSayRbExit5";
    case 26: return "StrSayRbExit6";
    case 27: return "StrSayTakeFerry";
    case 28: case 55: return "StrSayAhKeepRight";
    case 29: return "StrSayAhRightTurn";
    case 30: case 56: return "StrSayAhKeepLeft";
    case 31: return "StrSayAhLeftTurn";
    case 32: return "StrSayAhUTurn";
    case 33: return "StrSayAhExit";
    case 34: return "StrSayAhExitRight";
    case 35: return "StrSayAhExitLeft";
    case 36: return "StrSayAhFerry";
    case 37: return "StrSay2ndRight";
    case 38: return "StrSay3rdRight";
    case 39: return "StrSay2ndLeft";
    case 40: return "StrSay3rdLeft";
    case 41: return "StrSayRbCross";
    case 42: return "StrSayRbRight";
    case 43: return "StrSayRbLeft";
    case 44: return "StrSayRbBack";
    case 45: return "StrSayLNRight";
    case 46: return "StrSayLnLeft";
    case 47: return "StrSayTryUTurn";
    case 48: return "StrSayRoadEnd";
    case 49: return "StrSaycongestion";
    case 58: case 60: return "StrSaySwitchParallelRoad";
    case 59: case 61: return "StrSaySwitchMainRoad";
    case 63: return "StrSayThen";
    case 64: return "StrSayFollow";
    case 65: return "StrSayAfterMeters";
    case 66: return "StrSayAfterYards";
    case 67: return "StrSayAfterFeet";
    case 68: return "StrSayAfterMile";
    case 69: return "StrSayAfterMiles";
    case 89: return "StrSayFreeEnter";
    case 90: case 91: case 92: return "StrSayHighEnter";
    case 93: return "StrSayAfterKilometer";
    case 94: return "StrSayAfterKilometers";
    case 95: case 96: case 97: return "StrSayEntranceRamp";
    default: return nullptr;
    }
}

// Fills iFull with the table indexes that get a place of their own. Table order matters here: the
// first phrase with a given string represents all later ones, so moving rows can change which file
// name the group records under.
void CVoiceRecordingHandler::BuildPhraseList() {
    iFullCount = 0;
    for (int32_t e = 0; e < KTableSize; ++e) {
        TEntryInfo& info = iInfo[e];
        info = TEntryInfo();
        const TPhrase& phrase = KPhrases[e];
        if (Length(phrase) == 1) {
            const char* name = PhraseStringName(phrase.iCodes[0]);
            info.iString = name ? StringNumberOfName(name) : 0;
            // Only resolved strings are compared. Phrases such as afterquartermile have no string
            // name and stay at 0, and without this test they would all merge into one. Since the
            // search starts at the front, an alias points straight at the representative, never at
            // another alias.
            for (int32_t earlier = 0; earlier < e && info.iString > 0; ++earlier) {
                if (Length(KPhrases[earlier]) == 1 && iInfo[earlier].iString == info.iString) {
                    info.iAlias = earlier;
                    break;
                }
            }
        }
        if (info.iAlias < 0) {
            info.iPosition = iFullCount;
            iFull[iFullCount++] = e;
        }
    }
    // The filtered list is drawn from iFull, so it has to follow once iFull is complete.
    RebuildPhraseList();
}

// Must run again when the units or the distance mode change. Filtered positions obtained before
// that may then mean other phrases.
void CVoiceRecordingHandler::RebuildPhraseList() {
    const uint8_t required = RequiredBits(iHost.IsMetricUnits(), iHost.DistanceUnitMode());
    iFilteredCount = 0;
    // Every required bit must be present. With 0x06 required, after50meters (0x0E) stays, while
    // after1000meters (0x0A) lacks 0x04 and drops out.
    for (int32_t p = 0; p < iFullCount; ++p)
        if ((UnitBits(KPhrases[iFull[p]]) & required) == required) iFiltered[iFilteredCount++] = iFull[p];
}

// Turns a list position into a table index, or -1 when it is out of range; the position-based
// methods rely on this for their bounds check.
int32_t CVoiceRecordingHandler::EntryAt(int32_t aPosition, int32_t aFiltered) const {
    const int32_t count = aFiltered ? iFilteredCount : iFullCount;
    if (aPosition < 0 || aPosition >= count) return -1;
    return aFiltered ? iFiltered[aPosition] : iFull[aPosition];
}

// Takes a table index as returned by EntryAt, not a list position.
const char* CVoiceRecordingHandler::EntryName(int32_t aEntry) const {
    return aEntry >= 0 && aEntry < KTableSize ? KPhrases[aEntry].iName : "";
}

int32_t CVoiceRecordingHandler::PhraseLength(int32_t aPosition, int32_t aFiltered) const {
    const int32_t e = EntryAt(aPosition, aFiltered);
    return e < 0 ? 0 : Length(KPhrases[e]);
}

// The wording of a distance: "After %s metres" with the number of the step
// (yards and miles alike), the feet and the fractions of a mile alone.
std::string CVoiceRecordingHandler::DistanceWording(int32_t aNumber, int32_t aUnit) {
    // Indexed by code minus 70, so the order must follow codes 70 to 79: code 73 gives "200".
    static const char* const KNumbers[] = {"50", "80", "100", "200", "300", "400", "500", "600", "700", "800"};
    int32_t key = 0;
    std::string number;
    const auto named = [&](const char* aName) { return iHost.LanguageString(StringNumberOfName(aName)); };
    // Used with the singular unit strings, where language setting 1 needs an inflected word
    // instead of the digit.
    const std::string one = iHost.LanguageSetting() == 1 ? "einem" : "1";
    if ((aNumber >= 70 && aNumber <= 79) || aNumber == 82) {
        if (aUnit == 65) {
            // Code 82 switches to the next larger unit: with 65 it reads as one kilometer (key
            // 93), with 66 as one mile (key 68).
            if (aNumber == 82) {
                key = 93;
                number = one;
            } else {
                key = 65;
                number = KNumbers[aNumber - 70];
            }
        } else if (aUnit == 66) {
            if (aNumber == 82) {
                key = 68;
                number = one;
            } else {
                key = 66;
                number = KNumbers[aNumber - 70];
            }
        } else {
            return std::string();
        }
    } else if (aNumber == 83 || aNumber == 84) {
        key = 67;
        number = aNumber == 83 ? "150" : "250";
    } else if (aNumber == 87 || aNumber == 88) {
        key = 68;
        number = named(aNumber == 87 ? "StrSayQuarter" : "StrSayHalf");
    } else {
        return std::string();
    }
    return Format(named(PhraseStringName(key)), number);
}

// Joins the wordings of the codes with spaces. A distance that cannot be worded empties the whole
// text rather than leaving a sentence with a gap, while other codes without a string are just
// skipped.
std::string CVoiceRecordingHandler::PhraseText(int32_t aPosition, int32_t aFiltered) {
    const int32_t e = EntryAt(aPosition, aFiltered);
    if (e < 0) return std::string();
    const TPhrase& phrase = KPhrases[e];
    std::string out;
    const auto add = [&](const std::string& aWord) { out += (out.empty() ? "" : " ") + aWord; };
    for (int32_t k = 0; k < KMaxCodes && !IsEnd(phrase.iCodes[k]); ++k) {
        const uint8_t code = phrase.iCodes[k];
        if (code == 0) {
            add(iHost.LanguageString(StringNumberOfName("StrWelcomeTestMsg")));
        } else if (code == 62) {
            // Code 62 opens a group of three: itself, the number and the unit. An end marker in
            // either of the later places yields an empty wording, so a cut-off group is rejected
            // too.
            const std::string wording =
                k + 2 < KMaxCodes ? DistanceWording(phrase.iCodes[k + 1], phrase.iCodes[k + 2]) : std::string();
            if (wording.empty()) return std::string();
            add(wording);
            // Skips the number and unit already used; the loop's own increment steps past the 62.
            k += 2;
        } else if (code == 83 || code == 84 || code == 85 || code == 87 || code == 88) {
            const std::string wording = DistanceWording(code, 0);
            if (wording.empty()) return std::string();
            add(wording);
        } else if (const char* name = PhraseStringName(code)) {
            add(iHost.LanguageString(StringNumberOfName(name)));
        }
    }
    return out;
}

std::string CVoiceRecordingHandler::RecordingPath(int32_t aPosition, int32_t aFiltered) {
    const int32_t e = EntryAt(aPosition, aFiltered);
    if (e < 0) return std::string();
    // No separator is inserted, so the folder string has to end with one. The path depends on the
    // table entry alone, so both lists lead to the same file.
    return iHost.RecordingFolder() + KPhrases[e].iName + ".wav";
}

int32_t CVoiceRecordingHandler::HasRecording(int32_t aPosition, int32_t aFiltered) {
    const std::string path = RecordingPath(aPosition, aFiltered);
    if (path.empty()) return 0;
    Tbuf<512> text;
    Tptr view;
    text.CopyFromUtf8(view, path.c_str());
    return CFileExistsCache::Instance().FileExists(text);
}

int32_t CVoiceRecordingHandler::HasAnyRecording(int32_t aFiltered) {
    const int32_t count = aFiltered ? iFilteredCount : iFullCount;
    for (int32_t p = 0; p < count; ++p)
        if (HasRecording(p, aFiltered)) return 1;
    return 0;
}

// Returns -1 without a recorder or for an invalid position, otherwise the recorder's own result.
int32_t CVoiceRecordingHandler::StartRecording(int32_t aPosition, int32_t aFiltered) {
    Audio::ISoundPromptRecorder* recorder = iHost.Recorder();
    if (!recorder) return -1;
    const std::string path = RecordingPath(aPosition, aFiltered);
    if (path.empty()) return -1;
    Tbuf<512> folder, file;
    Tptr view;
    folder.CopyFromUtf8(view, iHost.RecordingFolder().c_str());
    if (!DirectoryExists(folder)) MakeDirectory(folder);
    file.CopyFromUtf8(view, path.c_str());
    const int32_t r = recorder->StartRecording(file);
    // HasRecording may have cached that the file was absent. The entry is dropped whatever the
    // recorder returned, so the next check looks afresh.
    CFileExistsCache::Instance().Forget(file);
    return r;
}

void CVoiceRecordingHandler::DeleteRecording(int32_t aPosition, int32_t aFiltered) {
    const std::string path = RecordingPath(aPosition, aFiltered);
    if (path.empty()) return;
    Tbuf<512> file;
    Tptr view;
    file.CopyFromUtf8(view, path.c_str());
    if (CFileExistsCache::Instance().FileExists(file)) FileDelete(file);
    // Comes after the deletion, because the check just above may itself have cached the file as
    // present.
    CFileExistsCache::Instance().Forget(file);
}

// Returns the playing time, or 0 if nothing could be played. A recording takes precedence over the
// voice's samples.
int32_t CVoiceRecordingHandler::PlayRecording(int32_t aPosition, int32_t aFiltered) {
    Audio::ISoundPromptPlayer* player = iHost.Player();
    const int32_t e = EntryAt(aPosition, aFiltered);
    if (!player || e < 0) return 0;
    if (HasRecording(aPosition, aFiltered)) {
        Tbuf<512> file;
        Tptr view;
        file.CopyFromUtf8(view, RecordingPath(aPosition, aFiltered).c_str());
        const int32_t d = player->PlayFile(file, 0, 1, 0, 0);
        if (d < 0) return 0;
        return d == 0 ? KDefaultDuration : d;
    }
    // No recording: the phrase as the voice's samples say it.
    player->Stop();
    int32_t total = 0;
    const TPhrase& phrase = KPhrases[e];
    for (int32_t k = 0; k < Length(phrase); ++k) {
        const int32_t sample = SampleOf(phrase.iCodes[k]);
        // Codes without a sample add neither sound nor time.
        if (sample < 0) continue;
        const int32_t d = player->PlayPrompts(sample, 0, 1, 0, 0);
        // A failure part way returns 0 even though earlier samples were already handed to the
        // player.
        if (d < 0) return 0;
        // Three samples that all report 0 add up to 3 * 750 = 2250.
        total += d == 0 ? KDefaultDuration : d;
    }
    return total;
}

// Finds the phrase whose codes stand at aStart, with aLimit one past the last usable code, and
// returns its position in the chosen list or -1. For codes {62, 70, 65, 5} and limit 4, start 0
// finds after50meters and start 3 finds turnright. It does not check that a file exists;
// HasRecording answers that.
int32_t CVoiceRecordingHandler::FindRecording(int32_t aStart, const uint8_t* aCodes, int32_t aLimit,
                                              int32_t aFiltered) {
    if (!iHost.UseOwnRecordings() || iFullCount == 0 || aStart >= aLimit) return -1;
    for (int32_t e = 0; e < KTableSize; ++e) {
        const TPhrase& phrase = KPhrases[e];
        const int32_t n = Length(phrase);
        // The whole phrase must fit before aLimit, which keeps the comparison below from reading
        // past the codes.
        if (n == 0 || aStart + n > aLimit) continue;
        bool match = true;
        // The end marker is not compared, so a phrase also matches the front of a longer sequence.
        // The first match wins: a new phrase that begins with all the codes of an existing one
        // must stand before it in the table.
        for (int32_t k = 0; k < n && match; ++k) match = phrase.iCodes[k] == aCodes[aStart + k];
        if (!match) continue;
        // A folded phrase has no place in the lists, so its representative is used: code 51 leads
        // to the entry for arrive when their shared string resolves.
        const int32_t entry = iInfo[e].iAlias >= 0 ? iInfo[e].iAlias : e;
        if (iInfo[entry].iPosition < 0) return -1;
        if (!aFiltered) return iInfo[entry].iPosition;
        // Filtered positions are not stored in iInfo, hence the search. A phrase that does not fit
        // the current units ends in -1.
        for (int32_t p = 0; p < iFilteredCount; ++p)
            if (iFiltered[p] == entry) return p;
        return -1;
    }
    return -1;
}
