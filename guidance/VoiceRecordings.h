// The user's own recordings of guidance phrases ("turn right", "after 300
// metres", "then" ...): the fixed table of phrases that can be recorded,
// which of them apply to the current distance units, where each recording
// lies ("customvoice/<name>.wav"), how each is worded on screen, and
// recording, deleting and playing them. The spoken instructions play a
// recording wherever one matches part of an announcement (FindRecording).
//
// Phrases are addressed as (position, filtered): a position in the full
// list (72 phrases) or in the list filtered for the current units.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/active/Base.h"

namespace Audio {
class ISoundPromptPlayer;
class ISoundPromptRecorder;
}  // namespace Audio

// What the handler reads of the environment.
class MVoiceRecordingHost {
public:
    virtual ~MVoiceRecordingHost() = default;
    virtual int32_t IsMetricUnits() = 0;        // the metric units setting
    virtual int32_t DistanceUnitMode() = 0;     // 0 .. 5
    virtual int32_t LanguageSetting() = 0;      // settings word 2
    virtual int32_t UseOwnRecordings() = 0;     // the switch the voice tasks set
    // The folder of storage kind 46 ("customvoice"), ending in a separator.
    virtual std::string RecordingFolder() = 0;
    virtual Audio::ISoundPromptRecorder* Recorder() = 0;  // null: none
    virtual Audio::ISoundPromptPlayer* Player() = 0;      // null: none
    // The text of a language string in the current language, "" when none.
    virtual std::string LanguageString(int32_t aStringNumber) = 0;
};

class CVoiceRecordingHandler : public CBase {
public:
    static constexpr int32_t KTableSize = 83;
    static constexpr int32_t KMaxCodes = 10;

    explicit CVoiceRecordingHandler(MVoiceRecordingHost& aHost) : iHost(aHost) {}
    // The per-entry information, the full list and the filtered list.
    void BuildPhraseList();
    void RebuildPhraseList();

    int32_t FullCount() const { return iFullCount; }
    int32_t FilteredCount() const { return iFilteredCount; }
    // The table entry at a position, -1 outside the list.
    int32_t EntryAt(int32_t aPosition, int32_t aFiltered) const;
    const char* EntryName(int32_t aEntry) const;

    std::string PhraseText(int32_t aPosition, int32_t aFiltered);
    std::string RecordingPath(int32_t aPosition, int32_t aFiltered);
    int32_t HasRecording(int32_t aPosition, int32_t aFiltered);
    int32_t HasAnyRecording(int32_t aFiltered);
    int32_t StartRecording(int32_t aPosition, int32_t aFiltered);
    void DeleteRecording(int32_t aPosition, int32_t aFiltered);
    // The duration in milliseconds, or 0 when the player refuses.
    int32_t PlayRecording(int32_t aPosition, int32_t aFiltered);
    // The first phrase whose codes match aCodes from aStart on (within
    // aLimit): its position, or -1.
    int32_t FindRecording(int32_t aStart, const uint8_t* aCodes, int32_t aLimit, int32_t aFiltered);
    int32_t PhraseLength(int32_t aPosition, int32_t aFiltered) const;

private:
    struct TEntryInfo {
        int32_t iString = 0;    // the phrase's language string (single-code entries), else 0
        int32_t iAlias = -1;    // the entry whose recording an alias uses
        int32_t iPosition = -1; // in the full list, -1 for an alias
    };
    std::string DistanceWording(int32_t aNumber, int32_t aUnit);

    MVoiceRecordingHost& iHost;
    TEntryInfo iInfo[KTableSize];
    int32_t iFull[KTableSize] = {};
    int32_t iFullCount = 0;
    int32_t iFiltered[KTableSize] = {};
    int32_t iFilteredCount = 0;
};

// The language string that words a phrase code ("StrSayTurnRight" ...),
// null for codes without one.
const char* PhraseStringName(int32_t aCode);
