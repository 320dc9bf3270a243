/*
 * Answers which voices exist and are present, and keeps the pack of the chosen one loaded. Facts
 * about files are looked up on the first question, kept in one record per voice number, and laid
 * over the table entry by GetVoiceInfo. Records go by voice number, while the selection and
 * iLoadedIndex are table indices; EntryAt leads from index to number. The selection lives in the
 * host's settings words, and SelectVoice is the step that acts on it: it drops the converter,
 * exchanges the pack, then makes a new converter. The host holds the pack pointer, but the manager
 * deletes the pack.
 */
#include "app/voices/VoiceManager.h"

#include <cstdio>
#include <cstring>

#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/active/Memory.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "device/sound/SoundManager.h"
#include "guidance/InstructionVoice.h"
#include "guidance/VoiceRecordings.h"

namespace {

struct TVoiceTableEntry {
    int32_t iNumber;
    int32_t iLanguage;
    int32_t iFlag;
    int32_t iGender;
    const char* iName;
};

// The 143 voices with a fixed description, in table order. The display names
// are this system's own: the language and a count within it.
constexpr TVoiceTableEntry KFixedVoices[] = {
#include "app/voices/VoiceTable.inc"
};
constexpr int32_t KFixedCount = int32_t(sizeof(KFixedVoices) / sizeof(KFixedVoices[0]));
static_assert(KFixedCount == 143, "the fixed part of the voice table has 143 voices");

// Must equal KFixedCount, as EntryAt reads the fixed array below this index. The 56 special voices
// fill 143 to 198 and the 200 numbered ones 199 to 398, which makes up the table's 399.
constexpr int32_t KFirstSpecialIndex = 143;  // voice numbers 61 to 116
constexpr int32_t KFirstNumberedIndex = 199;  // voice numbers 500 to 699
constexpr int32_t KNoFlag = 0xAC0000;

constexpr int32_t KFeatureAsianFonts = 124;
constexpr int32_t KFeatureVoiceRecording = 34;

constexpr int32_t KTypeInfoFile = 24;
constexpr int32_t KTypePicture = 3;
constexpr int32_t KVoicesFolder = 39;

// Mandarin voices whose names need two-byte text: the names shown without
// the Asian fonts.
struct TLatinName {
    int32_t iNumber;
    const char* iName;
};
// Matched by voice number, not by table index.
constexpr TLatinName KLatinNames[] = {
    {48, "Mandarin A"},  {53, "Mandarin B"},  {54, "Mandarin C"},  {58, "Mandarin D"},  {59, "Mandarin E"},
    {60, "Mandarin F"},  {117, "Mandarin G"}, {118, "Mandarin H"}, {119, "Mandarin I"},
};

// A number in neither list gives 1, which includes 500 to 699: 62 gives 0, 61 gives 2, 63 gives 1.
int32_t SpecialGender(int32_t aNumber) {
    static constexpr int32_t KZero[] = {62, 64, 67, 70, 72, 74, 77, 80, 81, 84, 87, 91, 94, 97, 101, 104, 107, 111, 114};
    static constexpr int32_t KTwo[] = {61, 65, 68, 71, 75, 78, 82, 85, 88, 92, 95, 98, 102, 105, 108, 112, 115};
    for (int32_t n : KZero) {
        if (n == aNumber) return 0;
    }
    for (int32_t n : KTwo) {
        if (n == aNumber) return 2;
    }
    return 1;
}

// Takes only 61 to 116, which map to rows 0 to 55 of the buffer. Each text is made on first use
// and stays in static storage, so the pointer remains valid; the longest, "Special 56", fits its
// 12 bytes.
const char* SpecialName(int32_t aNumber) {
    static char names[56][12];
    const int32_t k = aNumber - 60;
    if (names[k - 1][0] == 0) std::snprintf(names[k - 1], sizeof(names[0]), "Special %d", int(k));
    return names[k - 1];
}

// Needs an index from 0 to 398, which callers check first. Beyond the fixed part the entry is
// computed: 143 gives number 61, 198 gives 116, 199 gives 500 and 398 gives 699. Numbered voices
// have no name until their info file supplies one.
TVoiceTableEntry EntryAt(int32_t aIndex) {
    if (aIndex < KFirstSpecialIndex) return KFixedVoices[aIndex];
    if (aIndex < KFirstNumberedIndex) {
        const int32_t number = 61 + aIndex - KFirstSpecialIndex;
        return {number, -1, KNoFlag, SpecialGender(number), SpecialName(number)};
    }
    const int32_t number = 500 + aIndex - KFirstNumberedIndex;
    return {number, -1, KNoFlag, SpecialGender(number), nullptr};
}

struct TCodePair {
    int32_t iCode;
    int32_t iValue;
};

// Holds only the numbers from 22 up; VoiceLanguageOfNumber computes the lower ones.
constexpr TCodePair KLanguageNumbers[] = {
    {22, 2069},  {23, 2070},  {101, 2072}, {102, 2063}, {103, 2073}, {104, 2074}, {105, 2076}, {106, 2077},
    {107, 2078}, {108, 2068}, {109, 2067}, {110, 2082}, {111, 2083}, {112, 2084}, {113, 2085}, {114, 2086},
    {115, 2065}, {116, 2087}, {117, 2088}, {118, 2089}, {119, 2090}, {120, 2091}, {121, 2064}, {122, 2079},
    {123, 2080}, {174, 2075},
};

// Each value packs the image group above the image index: 111 gives group 0xA8, index 5. Different
// numbers may share an image, as 118 and 213 do.
constexpr TCodePair KFlagNumbers[] = {
    {100, 0xA50000}, {101, 0xA50008}, {102, 0xA50005}, {103, 0xAC0000}, {104, 0xA5000A}, {105, 0xA50004},
    {106, 0xA50002}, {107, 0xA50009}, {108, 0xA80009}, {109, 0xA80007}, {110, 0xA50003}, {111, 0xA80005},
    {112, 0xA50001}, {113, 0xA80002}, {114, 0xAA0007}, {115, 0xA5000B}, {116, 0xAC0002}, {117, 0xAC0001},
    {118, 0xAC0004}, {213, 0xAC0004}, {119, 0xAC0006}, {120, 0xA5000C}, {121, 0xA50007}, {122, 0xA80000},
    {123, 0xA50006}, {200, 0xA70007}, {201, 0xA60004}, {202, 0xA6000B}, {203, 0xAB0000}, {204, 0xA60008},
    {205, 0xA70006}, {206, 0xA60009}, {207, 0xA60003}, {208, 0xA80004}, {209, 0xAB0008}, {210, 0xA70001},
    {211, 0xAA0002}, {212, 0xAC0003}, {214, 0xA70002}, {215, 0xAB0005}, {216, 0xAB0009}, {217, 0xAB0003},
    {218, 0xAA0005}, {219, 0xAA0001}, {220, 0xA70003}, {221, 0xA70004}, {222, 0xA70005}, {223, 0xA80006},
    {224, 0xA80001}, {225, 0xA90007}, {226, 0xAA0003}, {227, 0xAB0004}, {228, 0xAA0000},
};

template <size_t N> int32_t LookUp(const TCodePair (&aTable)[N], int32_t aCode, int32_t aNone) {
    for (const TCodePair& pair : aTable) {
        if (pair.iCode == aCode) return pair.iValue;
    }
    return aNone;
}

// One line of the info file without its line end, at most 128 bytes: false at
// the end of the file.
bool ReadInfoLine(RGameFile& aFile, char (&aLine)[130]) {
    // The limit of 129 leaves room in the 130-byte buffer. Stripping both line-end characters
    // below makes files with either line-end style read the same, and an empty line still counts
    // as a line.
    if (aFile.ReadLine(aLine, 129) < 0) return false;
    size_t length = std::strlen(aLine);
    while (length > 0 && (aLine[length - 1] == '\n' || aLine[length - 1] == '\r')) aLine[--length] = 0;
    return true;
}

// Guards the number lines of the info file: a blank or wordy line leaves the field as it was
// instead of being read as a number.
bool StartsWithDigit(const char* aText) { return aText[0] >= '0' && aText[0] <= '9'; }

} // namespace

int32_t GetVoiceTableSize() { return KVoiceTableSize; }

int32_t VoiceNumberOfIndex(int32_t aIndex) {
    return aIndex >= 0 && aIndex < KVoiceTableSize ? EntryAt(aIndex).iNumber : -1;
}

// Numbers 0 to 21 run in step with the ids, so 0 gives 2041 and 21 gives 2062. The sequence breaks
// there: 22 gives 2069 from the table.
int32_t VoiceLanguageOfNumber(int32_t aNumber) {
    if (aNumber >= 0 && aNumber <= 21) return 2041 + aNumber;
    return LookUp(KLanguageNumbers, aNumber, -1);
}

int32_t VoiceFlagOfNumber(int32_t aNumber) { return LookUp(KFlagNumbers, aNumber, 0); }

// The converter goes before the pack whose samples it uses. UnloadVoice still calls the host, so
// the host must outlive the manager.
CVoiceManager::~CVoiceManager() {
    ClearStates();
    delete iEngine;
    iEngine = nullptr;
    ReleaseInstructionVoice();
    UnloadVoice();
}

// Frees each name before the record is overwritten, as the record holds the only owning pointer.
// Names handed out earlier through GetVoiceInfo end here too.
void CVoiceManager::ClearStates() {
    for (TVoiceFileState& state : iStates) {
        SysFree(state.iName);
        state = TVoiceFileState();
    }
}

// Forgets the loaded index but leaves the host's pack alone. The next SelectVoice then finds no
// match with iLoadedIndex and unloads that pack itself.
void CVoiceManager::Reset() {
    ReleaseInstructionVoice();
    ClearStates();
    iLoadedIndex = -1;
}

CVoiceManager::TVoiceFileState* CVoiceManager::State(int32_t aNumber) {
    return aNumber >= 0 && aNumber < KVoiceNumberCount ? &iStates[aNumber] : nullptr;
}

int32_t CVoiceManager::IsComputerVoiceNumber(int32_t aNumber) {
    return (aNumber >= 120 && aNumber <= 158) || (aNumber >= 190 && aNumber <= 219) ? 1 : 0;
}

// The same two ranges that EntryAt computes instead of reading from the fixed table.
int32_t CVoiceManager::IsVoiceWithInfoFile(int32_t aNumber) {
    return (aNumber >= 61 && aNumber <= 116) || (aNumber >= 500 && aNumber <= 699) ? 1 : 0;
}

int32_t CVoiceManager::IsComputerVoice(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= KVoiceTableSize) return 0;
    return IsComputerVoiceNumber(EntryAt(aIndex).iNumber);
}

// Does not look at the text-to-speech feature; IsComputerVoiceSelected checks that as well.
int32_t CVoiceManager::CanUseComputerVoice(int32_t aIndex) {
    return iEngine && aIndex >= 0 && aIndex < KVoiceTableSize && IsComputerVoice(aIndex) ? 1 : 0;
}

int32_t CVoiceManager::IsComputerVoiceSelected() {
    if (!iHost.IsFeatureEnabled(KFeatureTextToSpeech) || !iEngine) return 0;
    const int32_t selected = GetSelectedVoice();
    return selected >= 0 && selected < KVoiceTableSize && IsComputerVoice(selected) ? 1 : 0;
}

// Numbers below 100 are padded to two digits: 7 gives data07.chk, 120 gives data120.chk.
void CVoiceManager::PackPath(int32_t aNumber, Tdes& aOut) {
    char name[32];
    std::snprintf(name, sizeof(name), aNumber < 100 ? "data%02d.chk" : "data%d.chk", int(aNumber));
    // Found in one of the voices folders, else where it would be put.
    CFileManager::ResolveFile(KVoicesFolder, Tptr(name), &aOut);
}

const TVoiceInfo& CVoiceManager::GetVoiceInfo(int32_t aIndex) {
    // An index outside the table shows the first voice, so callers always get a filled record.
    if (aIndex < 0 || aIndex >= KVoiceTableSize) aIndex = 0;
    const TVoiceTableEntry entry = EntryAt(aIndex);
    iInfo = TVoiceInfo{entry.iNumber, entry.iLanguage, entry.iFlag, entry.iGender, entry.iName};
    // Asked for its side effect: the first call reads the info file, whose language, flag and name
    // are needed below.
    if (IsVoiceWithInfoFile(entry.iNumber)) IsVoiceAvailable(aIndex);
    TVoiceFileState* state = State(entry.iNumber);
    if (state && state->iSeen) {
        // A language of 0 or -1 means the info file gave none that is known, so the table's value
        // stays. A flag of 0 and a null name are treated alike.
        if (state->iLanguage > 0) iInfo.iLanguage = state->iLanguage;
        iInfo.iGender = state->iGender;
        if (state->iFlag != 0) iInfo.iFlag = state->iFlag;
        if (state->iName) iInfo.iName = state->iName;
    }
    // Comes last so that the Latin name wins over both the table and the info file.
    if (!iHost.IsFeatureEnabled(KFeatureAsianFonts)) {
        for (const TLatinName& latin : KLatinNames) {
            if (latin.iNumber == entry.iNumber) iInfo.iName = latin.iName;
        }
    }
    return iInfo;
}

// The first call for a voice does the lookup; later ones return the stored answer until
// RefreshVoicePack, InvalidateVoiceChecks or Reset clears iSeen. Table numbers must stay below
// KVoiceNumberCount, or State would give null here.
int32_t CVoiceManager::IsVoiceAvailable(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= KVoiceTableSize) return 0;
    const TVoiceTableEntry entry = EntryAt(aIndex);
    TVoiceFileState* state = State(entry.iNumber);
    if (state->iSeen) return state->iAvailable;
    state->iSeen = 1;
    // Seeds the record with the table's gender, because GetVoiceInfo takes the record's gender
    // without a test.
    state->iGender = entry.iGender;
    // Computer voices have no pack to look for, so they count as absent here; CanUseComputerVoice
    // is the question to ask about them.
    if (IsComputerVoiceNumber(entry.iNumber)) {
        state->iAvailable = 0;
        return 0;
    }
    Tbuf<512> path;
    PackPath(entry.iNumber, path);
    state->iAvailable = CFileExistsCache::Instance().FileExists(path);
    if (state->iAvailable && IsVoiceWithInfoFile(entry.iNumber)) ReadVoiceInfo(path, *state);
    return state->iAvailable;
}

void CVoiceManager::ReadVoiceInfo(const Tdes& aPackPath, TVoiceFileState& aState) {
    Tbuf<512> path(aPackPath);
    CFileManager::ReplaceExtension(path, KTypeInfoFile);
    RGameFile file;
    if (file.Open(path) != 0) return;
    char line[130];
    for (int32_t number = 1; number <= 6 && ReadInfoLine(file, line); ++number) {
        if (number == 3) {
            const char* start = line;
            while (*start && uint8_t(*start) <= 32) ++start;
            size_t length = std::strlen(start);
            while (length > 0 && uint8_t(start[length - 1]) <= 32) --length;
            if (length == 0) continue;
            char* name = static_cast<char*>(SysAlloc(length + 1));
            if (!name) LeaveNoMemory();
            std::memcpy(name, start, length);
            name[length] = 0;
            // A name may be left from an earlier reading, since InvalidateVoiceChecks clears only
            // iSeen.
            SysFree(aState.iName);
            aState.iName = name;
        } else if (number == 4) {
            // The remainder folds larger numbers into the known values: 5 becomes 2.
            if (line[0] != 0) aState.iGender = Tptr(line).ToInt() % 3;
        } else if (number == 5) {
            if (StartsWithDigit(line)) aState.iLanguage = VoiceLanguageOfNumber(Tptr(line).ToInt());
        } else if (number == 6) {
            if (StartsWithDigit(line)) aState.iFlag = VoiceFlagOfNumber(Tptr(line).ToInt());
        }
    }
    file.Close();
}

int32_t CVoiceManager::HasAnyVoice() {
    for (int32_t i = 0; i < KVoiceTableSize; ++i) {
        if (IsVoiceAvailable(i)) return 1;
    }
    return 0;
}

int32_t CVoiceManager::IsVoiceEncrypted(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= KVoiceTableSize) return 0;
    Tbuf<512> path;
    PackPath(EntryAt(aIndex).iNumber, path);
    if (!CFileExistsCache::Instance().FileExists(path)) return 0;
    RGameFile file;
    if (file.Open(path) != 0) return 0;
    uint8_t head[4];
    const int32_t read = file.Read(head, 4);
    file.Close();
    if (read < 4) return 0;
    // The top bit of the first byte is the answer: 0x80 gives 1, 0x7F gives 0.
    return head[0] >> 7;
}

int32_t CVoiceManager::FindVoiceForLanguage(int32_t aLanguage) {
    for (int32_t i = 0; i < KVoiceTableSize; ++i) {
        const TVoiceInfo info = GetVoiceInfo(i);
        if (aLanguage == 2066 && info.iLanguage == 2073 && IsVoiceAvailable(i) && iEngine && IsComputerVoice(i))
            return i;
        if (aLanguage == 2061 && info.iLanguage == 2087 && IsVoiceAvailable(i)) return i;
        if (info.iLanguage == aLanguage && IsVoiceAvailable(i)) return i;
        // Voices of these two languages can also serve 2070 or 2069; their flag image decides
        // which.
        if (info.iLanguage == 2083 || info.iLanguage == 2084) {
            if (aLanguage == 2070 && info.iFlag == 0xAC0005 && IsVoiceAvailable(i)) return i;
            if (aLanguage == 2069 && info.iFlag == 0xAC0004 && IsVoiceAvailable(i)) return i;
        }
    }
    return -1;
}

// Changes only the setting and loads nothing, so SelectVoice has to follow. Absent voices are
// passed over, and a name without a match leaves the selection as it was.
int32_t CVoiceManager::SelectVoiceByName(const Tdes& aName) {
    for (int32_t i = 0; i < KVoiceTableSize; ++i) {
        if (!IsVoiceAvailable(i)) continue;
        const char* name = GetVoiceInfo(i).iName;
        if (name && CompareCaseless(Tptr(name), aName) == 0) {
            SetSelectedVoice(i);
            return 1;
        }
    }
    return 0;
}

// Number 61 becomes index 143. It must run once per stored number, since a second run would take
// 143 for a voice number. A negative selection means no voice and is left alone.
void CVoiceManager::ConvertSelectedVoiceToIndex() {
    const int32_t number = GetSelectedVoice();
    if (number < 0) return;
    for (int32_t i = 0; i < KVoiceTableSize; ++i) {
        if (EntryAt(i).iNumber == number) {
            SetSelectedVoice(i);
            return;
        }
    }
}

void CVoiceManager::UnloadVoice() {
    // Fetched before the host is told to let go, as the host holds the pointer needed for the
    // delete.
    CResourceHandler* pack = iHost.LoadedVoicePack();
    // The host lets go of the pack (and of what it made over it) first.
    iHost.SetLoadedVoicePack(nullptr);
    delete pack;
    iLoadedIndex = -1;
}

// Leaves the settings word alone; callers pass the selection in. The converter is released before
// the pack changes and made again even when no voice is loaded.
void CVoiceManager::SelectVoice(int32_t aIndex, int32_t aPreload) {
    ReleaseInstructionVoice();
    // The same index again keeps the loaded pack, while a negative one always unloads.
    if (aIndex != iLoadedIndex || aIndex < 0) {
        UnloadVoice();
        // Set even when the voice turns out to be absent, so choosing it again does not try to
        // load. RefreshVoicePack resets the index once the pack has arrived.
        iLoadedIndex = aIndex;
        if (IsVoiceAvailable(aIndex) && !(IsComputerVoice(aIndex) && CanUseComputerVoice(aIndex))) {
            LoadVoice(aIndex, aPreload);
        }
    }
    CreateInstructionVoice();
    if (CVoiceRecordingHandler* recordings = iHost.RecordingHandler()) recordings->RebuildPhraseList();
}

// Binds to whatever the host offers at this moment, so a new converter is needed after the host's
// player, recordings or instruction list change.
void CVoiceManager::CreateInstructionVoice() {
    ReleaseInstructionVoice();
    auto* converter = new CInstructionToVoice;
    if (!converter) LeaveNoMemory();
    converter->Bind(iHost.AudioPreferences(), iHost.RecordingHandler(), iHost.PromptPlayer(), iHost.InstructionList());
    iConverter = converter;
}

void CVoiceManager::ReleaseInstructionVoice() {
    // What it queued belongs to the sound manager, which stops it when the
    // pack it plays from goes.
    delete iConverter;
    iConverter = nullptr;
}

void CVoiceManager::AttachTextToSpeechEngine(ITextToSpeechEngine* aEngine) {
    // Attaching the present engine again must do nothing, or the delete below would destroy the
    // engine being attached.
    if (iEngine == aEngine) return;
    delete iEngine;
    iEngine = aEngine;
}

void CVoiceManager::SpeakText(int32_t aMode, const Tdes& aText, int32_t aInterrupt) {
    // Prompts are stopped on request or whenever the sound word is set, even if no engine is there
    // to speak afterwards.
    if (aInterrupt || iHost.SettingsWord(KWordSoundOn) != 0) {
        if (Audio::ISoundPromptPlayer* player = iHost.PromptPlayer()) player->Stop();
    }
    if (iEngine) iEngine->Speak(aMode, aText);
}

int32_t CVoiceManager::IsSpeaking() {
    return iHost.IsFeatureEnabled(KFeatureTextToSpeech) && iEngine && iEngine->IsSpeaking() ? 1 : 0;
}

void CVoiceManager::StopSpeaking() {
    if (iEngine) iEngine->Stop();
}

void CVoiceManager::PrepareSpeech() {
    if (iEngine) iEngine->Prepare();
}

// Drops the old pack before opening the new one, so the two are never held together. The result is
// 1 whether or not a pack was loaded; HasLoadedVoice tells the difference. iLoadedIndex is left to
// the caller.
int32_t CVoiceManager::LoadVoice(int32_t aIndex, int32_t aPreload) {
    CResourceHandler* old = iHost.LoadedVoicePack();
    iHost.SetLoadedVoicePack(nullptr);
    delete old;
    if (aIndex < 0 || aIndex >= KVoiceTableSize) return 1;
    Tbuf<512> path;
    PackPath(EntryAt(aIndex).iNumber, path);
    CResourceHandler* pack = nullptr;
    const int32_t error = Trap([&] { pack = CResourceHandler::NewL(path, 0, Tptr(""), nullptr); });
    // Running out of memory is passed on to the caller; other errors just leave the host without a
    // pack.
    if (error == KErrNoMemory) LeaveNoMemory();
    if (error != KErrNone || !pack) return 1;
    if (aPreload) {
        // Every sample held in memory, so that playing never waits for the card.
        for (int32_t group = 0; group < pack->GroupCount(); ++group) {
            // A group that fails to load is skipped, and the rest are still kept.
            if (pack->LoadGroup(group) == KErrNone) pack->KeepGroup(group);
        }
    }
    iHost.SetLoadedVoicePack(pack);
    return 1;
}

void CVoiceManager::StartVoice() {
    // Forces SelectVoice to load even if the index equals the one noted earlier.
    iLoadedIndex = -1;
    Tbuf<512> name;
    iHost.SettingsText(KWordVoiceName, name);
    // If no present voice has this name, the selection from the settings stands.
    if (name.ByteLength() > 0) SelectVoiceByName(name);
    SelectVoice(GetSelectedVoice(), 1);
    // Has to follow SelectVoice, which replaces the converter.
    if (iConverter) iConverter->SetFarAnnouncementsOff(iHost.SettingsWord(KWordFarAnnouncementsOff));
}

// Saves the selection and the switch before clearing them, for SwitchVoiceOn to restore. The two
// calls must alternate: a second switch-off in a row would save -1 as the voice to return to.
void CVoiceManager::SwitchVoiceOff() {
    UnloadVoice();
    iHost.SetSettingsWord(KWordVoiceKept, GetSelectedVoice());
    iHost.SetSettingsWord(KWordSwitchKept, iHost.SettingsWord(KWordVoiceSwitch));
    SetSelectedVoice(-1);
    iHost.SetSettingsWord(KWordVoiceSwitch, 0);
}

void CVoiceManager::SwitchVoiceOn() {
    SetSelectedVoice(iHost.SettingsWord(KWordVoiceKept));
    // The switch comes back on only if it was on before and the recording feature is still
    // enabled.
    iHost.SetSettingsWord(KWordVoiceSwitch,
                          iHost.IsFeatureEnabled(KFeatureVoiceRecording) && iHost.SettingsWord(KWordSwitchKept) ? 1 : 0);
    iHost.SetSettingsWord(KWordVoiceKept, -1);
    iHost.SetSettingsWord(KWordSwitchKept, 0);
    SelectVoice(GetSelectedVoice(), 1);
}

// Takes a table index, while MarkVoiceRemoved takes a voice number. The voice's record is not
// changed here, so IsVoiceAvailable keeps its stored answer until the record is updated.
void CVoiceManager::DeleteVoiceFiles(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= KVoiceTableSize) return;
    Tbuf<512> pack;
    PackPath(EntryAt(aIndex).iNumber, pack);
    Tbuf<512> info(pack), picture(pack);
    CFileManager::ReplaceExtension(info, KTypeInfoFile);
    CFileManager::ReplaceExtension(picture, KTypePicture);
    for (Tdes* path : {static_cast<Tdes*>(&pack), static_cast<Tdes*>(&info), static_cast<Tdes*>(&picture)}) {
        // Without this the existence cache could go on reporting a deleted file as present.
        CFileExistsCache::Instance().Forget(*path);
        FileDelete(*path);
    }
}

// Marking the record as seen and absent settles later questions without a file lookup. With
// language and name cleared, GetVoiceInfo falls back to the table's values.
void CVoiceManager::MarkVoiceRemoved(int32_t aNumber) {
    TVoiceFileState* state = State(aNumber);
    if (!state) return;
    state->iSeen = 1;
    state->iAvailable = 0;
    state->iLanguage = 0;
    SysFree(state->iName);
    state->iName = nullptr;
}

void CVoiceManager::RefreshVoicePack(int32_t aNumber) {
    TVoiceFileState* state = State(aNumber);
    if (!state) return;
    // Stays 0 on purpose: the next IsVoiceAvailable then repeats the full check and reads the info
    // file again.
    state->iSeen = 0;
    Tbuf<512> path;
    PackPath(aNumber, path);
    CFileExistsCache::Instance().Forget(path);
    state->iAvailable = CFileExistsCache::Instance().FileExists(path);
    // If the refreshed pack is the loaded voice's, the index is forgotten so that the next
    // SelectVoice opens the new file instead of keeping the old pack.
    if (state->iAvailable && iLoadedIndex >= 0 && EntryAt(iLoadedIndex).iNumber == aNumber) iLoadedIndex = -1;
}

// Names and other fields stay in place until a voice is looked up again, so name pointers already
// handed out remain valid until then.
void CVoiceManager::InvalidateVoiceChecks() {
    for (TVoiceFileState& state : iStates) state.iSeen = 0;
}
