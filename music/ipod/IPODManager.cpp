/*
 * Talks to an iPod over a byte link in checksummed packets and turns the replies into events for
 * one observer. Requests are built in a single shared template, copied into a queue and sent one
 * at a time; each carries a kind number, and a reply matching the kind at the head lets the next
 * one go. A run step reads and parses, sends, checks for timeouts and then reports results found
 * locally. Playlist names, the name search and the image upload are driven by their replies.
 * General and remote commands skip the queue and are written at once.
 */
#include "music/ipod/IPODManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/active/Errors.h"
#include "foundation/text/Collation.h"
#include "foundation/text/Tdes.h"
#include "platform/Clock.h"

namespace {

constexpr uint8_t KSync = 0xFF;
constexpr uint8_t KStart = 0x55;
constexpr int32_t KLingoGeneral = 0x00;
constexpr int32_t KLingoRemote = 0x02;
constexpr int32_t KLingoExtended = 0x04;
constexpr int64_t KSyncIdleMs = 60000;
constexpr int32_t KSyncWaitMs = 30;
constexpr int64_t KReadBudgetMs = 100;
// Reads in one run step while bytes keep coming: on a virtual clock the
// 100 ms budget never passes, and a peer that never stops must not hold the
// thread for ever.
constexpr int32_t KMaxReadsPerStep = 64;
// Keep-alive limits: ten seconds after the last control request, two seconds without a parsed
// reply start up to three polls, and silence after the third is reported as an iPod that no longer
// answers.
constexpr int64_t KAliveControlMs = 10000;
constexpr int64_t KAliveSilenceMs = 2000;
constexpr int32_t KMaxPolls = 3;
constexpr int32_t KMaxPlaylists = 65535;

// Numbers travel high byte first: 00 00 01 2C gives 300. Four bytes are read without a length
// test, so callers check aCount beforehand.
uint32_t Read32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) << 24 | uint32_t(aBytes[1]) << 16 | uint32_t(aBytes[2]) << 8 | aBytes[3];
}
uint32_t Read16(const uint8_t* aBytes) { return uint32_t(aBytes[0]) << 8 | aBytes[1]; }

// The count kind of a category and the record kind.
int32_t CountKind(int32_t aCategory) {
    // Valid categories give kinds 3 to 9, the range the count reply reports by. Categories 4 and 5
    // give 7 and 6, so the kind is not simply the category plus two.
    switch (aCategory) {
        case 1: return 3;
        case 2: return 4;
        case 3: return 5;
        case 4: return 7;
        case 5: return 6;
        case 6: return 8;
        case 7: return 9;
        default: return 255;
    }
}
// Kinds 11, 12 and 13 are also used for the title, artist and album of a single track, so an event
// of such a kind may belong to a list page or to a track request.
int32_t RecordKind(int32_t aCategory) {
    switch (aCategory) {
        case 1: return 1;  // never queued for playlists: they come from the table
        case 2: return 12;
        case 3: return 13;
        case 4: return 14;
        case 5: return 11;
        case 6: return 16;
        case 7: return 17;
        default: return 255;
    }
}

int32_t FamilyOfModel(uint32_t aModel) {
    switch (aModel) {
        case 3: return 1;
        case 4: return 3;
        case 5: return 2;
        case 6: return 4;
        case 7: return 3;
        case 11: return 6;
        case 12: return 5;
        case 19: return 7;
        case 21: return 8;
        default: return 0;
    }
}

int32_t TextLength(const char* aText) { return aText ? int32_t(std::strlen(aText)) : 0; }

}  // namespace

// Turns the command number echoed in an acknowledgement into the kind its request was queued
// under; the two must agree or CompleteHead ignores the reply. A new acknowledged command needs
// its entry here. The count and record commands 0x18 and 0x1A have none, since their kind varies
// from request to request.
int32_t IPODCommandKind(int32_t aCommand) {
    switch (aCommand) {
        case 0x02: return 28;
        case 0x05: return 29;
        case 0x07: return 27;
        case 0x09: return 26;
        case 0x0B: return 48;
        case 0x14: return 1;
        case 0x16: return 42;
        case 0x17: return 2;
        case 0x1C: return 55;
        case 0x1E: return 61;
        case 0x20: return 11;
        case 0x22: return 12;
        case 0x24: return 13;
        case 0x26: return 54;
        case 0x28: return 41;
        case 0x29: return 40;
        case 0x2C: return 24;
        case 0x2E: return 52;
        case 0x2F: return 25;
        case 0x31: return 50;
        case 0x32: return 58;
        case 0x33: return 56;
        case 0x38: return 53;
        default: return 255;
    }
}

// ---- TIPODReceiveBuffer

int32_t TIPODReceiveBuffer::AddByte(uint8_t aByte) {
    if (iHeld == 0) {
        if (aByte == KSync) iBytes[iHeld++] = aByte;
        return 0;
    }
    // A repeated 0xFF keeps the first byte held, so FF FF 55 still starts a frame; any other byte
    // sends the search back to the beginning.
    if (iHeld == 1) {
        if (aByte == KStart) iBytes[iHeld++] = aByte;
        else if (aByte != KSync) Reset();
        return 0;
    }
    if (iHeld >= KSize) {
        // A frame longer than the buffer: its tail is counted and dropped,
        // and the frame is delivered cut, with a terminating 0.
        if (!iExpected) {
            Reset();
            return 0;
        }
        // Counts the bytes that no longer fit. For a frame of KSize + 3 bytes the first two
        // surplus bytes return 0 and the third delivers the cut frame.
        ++iOverflow;
        if (KSize + iOverflow < iExpected) return 0;
        iBytes[KSize - 1] = 0;
        return 1;
    }
    iBytes[iHeld++] = aByte;
    if (!iExpected) {
        if (iBytes[2] != 0) {
            // The length byte counts from the lingo to the last parameter, so the two start bytes,
            // the length itself and the checksum add 4: a length of 3 makes a frame of 7 bytes.
            iExpected = iBytes[2] + 4;
        } else if (iHeld >= 5) {
            // The long form: 0xFF 0x55 0x00, two length bytes, the lingo
            // onwards, the checksum. The frame ends after its own framing.
            const int32_t length = int32_t(iBytes[3]) << 8 | iBytes[4];
            if (length == 0) {
                Reset();
                return 0;
            }
            iExpected = length + 6;
        }
    }
    // After a 1 the buffer still holds the frame; the caller has to Reset it before the next byte,
    // as Receive does.
    return iExpected && iHeld == iExpected ? 1 : 0;
}

// ---- CIPODManager: construction and transport

CIPODManager::CIPODManager() = default;

CIPODManager::~CIPODManager() {
    iQueue.Reset();
    FreePlaylists();
    std::free(iImage);
}

Tptr CIPODManager::Name() const { return Tptr("CIPODManager"); }

int32_t CIPODManager::SetPortName(const char* aName) {
    // The base keeps nothing but the bound: a back-end opens its port here.
    char name[65];
    StrNCopyZ(name, aName ? aName : "", sizeof name);
    return 0;
}

void CIPODManager::WritePacket(const uint8_t* aBytes, int32_t aCount) {
    WriteBytes(aBytes, aCount);
    iLastWrite = TickCountMs();
}

void CIPODManager::SendSync() {
    const uint8_t sync = KSync;
    WritePacket(&sync, 1);
    // The iPod needs a moment after a sync before the next packet.
    const int64_t start = TickCountMs();
    while (!HasTimeElapsed(start, KSyncWaitMs)) platform::Clock().SleepMs(KSyncWaitMs);
}

// ---- building packets

void CIPODManager::BeginPacket(int32_t aLingo) {
    // There is one template for all packets. It must be finished and then queued or written before
    // the next BeginPacket, which wipes it.
    std::memset(iTemplate.iBytes, 0, sizeof iTemplate.iBytes);
    iTemplate.iBytes[0] = KSync;
    iTemplate.iBytes[1] = KStart;
    iTemplate.iLength = 3;
    iTemplate.iSum = 0;
    Append(uint8_t(aLingo));
}

void CIPODManager::Append(uint8_t aByte) {
    if (iTemplate.iLength >= int32_t(sizeof iTemplate.iBytes)) return;
    iTemplate.iBytes[iTemplate.iLength++] = aByte;
    iTemplate.iSum = uint8_t(iTemplate.iSum + aByte);
}

void CIPODManager::Append16(uint32_t aValue) {
    Append(uint8_t(aValue >> 8));
    Append(uint8_t(aValue));
}

void CIPODManager::Append32(uint32_t aValue) {
    Append16(aValue >> 16);
    Append16(aValue);
}

// The checksum makes the length byte, the payload and itself add up to 0 modulo 256, the test
// Receive applies to incoming frames. Command 0x1C has the payload 04 00 1C: length 3, sum 23 hex,
// checksum DD. Call it once per packet, as it appends a byte.
void CIPODManager::FinishPacket() {
    const uint8_t length = uint8_t(iTemplate.iLength - 3);
    iTemplate.iBytes[2] = length;
    const uint8_t sum = uint8_t(iTemplate.iSum + length);
    if (iTemplate.iLength < int32_t(sizeof iTemplate.iBytes))
        iTemplate.iBytes[iTemplate.iLength++] = uint8_t(0x100 - sum);
}

// Copies the template into the queue, which leaves it free for the next packet. aExpected is the
// number of replies that complete the request; 0 and 1 both mean the first one does. A full queue
// gives KErrNoMemory and nothing is kept.
int32_t CIPODManager::Enqueue(int32_t aKind, int64_t aTimeout, int32_t aExpected, int32_t aSilent) {
    if (iQueue.Count() >= KMaxQueued) return KErrNoMemory;
    IpodRequest request = iTemplate;
    request.iSilent = aSilent;
    request.iSent = 0;
    request.iKind = aKind;
    request.iExpected = aExpected;
    // Allows three sends in all: values 3 and 2 permit another try, 1 means the next failure or
    // timeout drops the request.
    request.iRetries = 3;
    request.iSendTime = 0;
    request.iTimeout = aTimeout;
    return iQueue.Append(request) < 0 ? KErrNoMemory : KErrNone;
}

// Goes past the queue: no reply is awaited, nothing is resent, and the packet may overtake
// requests already queued.
void CIPODManager::WriteTemplateNow() { WritePacket(iTemplate.iBytes, iTemplate.iLength); }

int32_t CIPODManager::Extended(int32_t aCommand, int32_t aKind, int64_t aTimeout) {
    if (iQueue.Count() >= KMaxQueued) return KErrNoMemory;
    (void)aCommand;
    FinishPacket();
    return Enqueue(aKind, aTimeout);
}

// ---- requests

int32_t CIPODManager::Queue(int32_t aCommand, int32_t aKind, int64_t aTimeout) {
    BeginPacket(KLingoExtended);
    // Extended commands are two bytes wide; the high byte is 0 throughout this code, and
    // ParseExtendedReply is handed just the low one.
    Append(0x00);
    Append(uint8_t(aCommand));
    return Extended(aCommand, aKind, aTimeout);
}

int32_t CIPODManager::QueueNumber(int32_t aCommand, uint32_t aNumber, int32_t aKind, int64_t aTimeout) {
    BeginPacket(KLingoExtended);
    Append(0x00);
    Append(uint8_t(aCommand));
    Append32(aNumber);
    return Extended(aCommand, aKind, aTimeout);
}


// Expands to three statements without braces, so it must not stand as the body of a bare if or
// loop. The last one takes its semicolon from the place of use.
#define IPOD_BEGIN(command)        \
    BeginPacket(KLingoExtended);   \
    Append(0x00);                  \
    Append(uint8_t(command))

int32_t CIPODManager::RequestChapterInfo() { return Queue(0x02, 28, 6000); }

int32_t CIPODManager::RequestChapterPlayStatus(int32_t aChapter) { return QueueNumber(0x05, uint32_t(aChapter), 29, 6000); }

int32_t CIPODManager::RequestChapterName(int32_t aChapter) { return QueueNumber(0x07, uint32_t(aChapter), 27, 6000); }

int32_t CIPODManager::SendSetting(int32_t aCommand, int32_t aValue, int32_t aKind, int32_t aWriteNow) {
    IPOD_BEGIN(aCommand);
    Append(uint8_t(aValue));
    if (WithTrailer()) Append(0x01);
    if (aWriteNow) {
        FinishPacket();
        WriteTemplateNow();
        return KErrNone;
    }
    return Extended(aCommand, aKind, 3000);
}

int32_t CIPODManager::SetAudiobookSpeed(int32_t aSpeed, int32_t aWriteNow) { return SendSetting(0x0B, aSpeed, 48, aWriteNow); }

// With aPresence set, a silent request serves as a sign-of-life probe whose answer does not reach
// the observer as a name. Otherwise the playlist count is asked for, which LoadPlaylistNames
// needs, followed by playlist record 0, whose name is reported under kind 1.
int32_t CIPODManager::RequestLibraryInfo(int32_t aPresence) {
    if (aPresence) {
        IPOD_BEGIN(0x14);
        FinishPacket();
        return Enqueue(1, 6000, 0, 1);
    }
    IPOD_BEGIN(0x18);
    Append(KCategoryPlaylist);
    FinishPacket();
    int32_t result = Enqueue(10, 6000);
    if (result < 0) return result;
    IPOD_BEGIN(0x1A);
    Append(KCategoryPlaylist);
    Append32(0);
    Append32(1);
    FinishPacket();
    return Enqueue(1, 3000);
}

int32_t CIPODManager::ResetSelection() { return Queue(0x16, 42, 3000); }

int32_t CIPODManager::SelectRecord(int32_t aCategory, int32_t aRecord) {
    uint32_t record = uint32_t(aRecord);
    if (aCategory == KCategoryPlaylist && aRecord >= 0) {
        // The record is a position in the sorted table: the iPod wants its own index.
        if (const TIPODPlaylistEntry* entry = Playlist(aRecord)) record = entry->iIndex;
    }
    IPOD_BEGIN(0x17);
    Append(uint8_t(aCategory));
    Append32(record);
    const int32_t result = Extended(0x17, 2, aCategory == KCategoryAudioBook ? 6000 : 3000);
    // Selecting an audio book is treated as starting it, so the same flags and notifications are
    // set as in PlayTrack, without waiting for the reply.
    if (result == KErrNone && aCategory == KCategoryAudioBook) {
        iPlaying = 1;
        iPaused = 0;
        SetNotifications(1);
    }
    return result;
}

int32_t CIPODManager::RequestCount(int32_t aCategory) {
    IPOD_BEGIN(0x18);
    Append(uint8_t(aCategory));
    return Extended(0x18, CountKind(aCategory), 3000);
}

int32_t CIPODManager::RequestRecords(int32_t aCategory, int32_t aStart, int32_t aCount) {
    if (aCategory == KCategoryPlaylist) {
        // Playlists come from the local table, reported at the next run.
        if (iKnownPlaylists < 0 || !iPlaylists) return KErrNoMemory;
        // The range is half open and clipped at the front: with a count of 10, start 20 gives 20
        // to 29 and start -2 gives 0 to 7. A second call before the next run replaces the first.
        iPendingFirst = std::max(0, aStart);
        iPendingEnd = aStart + aCount;
        return KErrNone;
    }
    if (aCount <= 0) return KErrArgument;
    IPOD_BEGIN(0x1A);
    Append(uint8_t(aCategory));
    Append32(uint32_t(aStart));
    Append32(uint32_t(aCount));
    if (iQueue.Count() >= KMaxQueued) return KErrNoMemory;
    FinishPacket();
    // Each record comes as a reply of its own, so the request stays at the head until aCount of
    // them have arrived.
    return Enqueue(RecordKind(aCategory), 3000, aCount);
}

int32_t CIPODManager::RequestPlayStatus() { return Queue(0x1C, 55, 6000); }

int32_t CIPODManager::RequestTrackIndex() { return Queue(0x1E, 61, 6000); }

int32_t CIPODManager::RequestTrackTitle(int32_t aTrack) { return QueueNumber(0x20, uint32_t(aTrack), 11, 6000); }

int32_t CIPODManager::RequestTrackArtist(int32_t aTrack) { return QueueNumber(0x22, uint32_t(aTrack), 12, 6000); }

int32_t CIPODManager::RequestTrackAlbum(int32_t aTrack) { return QueueNumber(0x24, uint32_t(aTrack), 13, 6000); }

int32_t CIPODManager::SetNotifications(int32_t aOn) {
    const int32_t value = aOn ? 1 : 0;
    // Spares the link a repeat of the setting already queued. Reset and Start put -1 here, so the
    // first call after them is sent whichever value it has.
    if (value == iLastNotification) return KErrNone;
    IPOD_BEGIN(0x26);
    Append(uint8_t(value));
    const int32_t result = Extended(0x26, 54, 6000);
    if (result == KErrNone) {
        // Remembered when queued, not when acknowledged. Clearing iFirstNotification also lets
        // CompleteHead handle kind 54, which it passes over while the flag is set.
        iLastNotification = value;
        iFirstNotification = 0;
    }
    return result;
}

int32_t CIPODManager::PlayTrack(int32_t aTrack) {
    IPOD_BEGIN(0x28);
    Append32(uint32_t(aTrack));
    const int32_t result = Extended(0x28, 41, 6000);
    if (result != KErrNone) return result;
    iPlaying = 1;
    iPaused = 0;
    return SetNotifications(1);
}

int32_t CIPODManager::PlayControl(int32_t aCode, int64_t aTimeout) {
    IPOD_BEGIN(0x29);
    Append(uint8_t(aCode));
    return Extended(0x29, 40, aTimeout);
}

// Leaves iPaused alone: the flag flips when the acknowledgement comes, so a toggle the iPod never
// confirms does not change it.
int32_t CIPODManager::PlayPause() { return PlayControl(0x01, 6000); }

int32_t CIPODManager::StopPlayback(int32_t aWriteNow) {
    iPlaying = 0;
    iPaused = 0;
    if (aWriteNow) {
        IPOD_BEGIN(0x29);
        Append(0x02);
        FinishPacket();
        WriteTemplateNow();
        return KErrNone;
    }
    return PlayControl(0x02, 3000);
}

int32_t CIPODManager::FastForward() {
    const int32_t result = PlayControl(0x05, 6000);
    return result != KErrNone ? result : SetNotifications(1);
}

int32_t CIPODManager::Rewind() {
    const int32_t result = PlayControl(0x06, 6000);
    return result != KErrNone ? result : SetNotifications(1);
}

int32_t CIPODManager::EndSeek() {
    const int32_t result = PlayControl(0x07, 6000);
    return result != KErrNone ? result : SetNotifications(1);
}

int32_t CIPODManager::NextChapter() { return PlayControl(0x08, 3000); }
int32_t CIPODManager::PreviousChapter() { return PlayControl(0x09, 3000); }

int32_t CIPODManager::SetShuffle(int32_t aMode, int32_t aWriteNow) { return SendSetting(0x2E, aMode, 52, aWriteNow); }

int32_t CIPODManager::SetRepeat(int32_t aMode, int32_t aWriteNow) {
    if (aMode == iLastRepeat) return KErrNone;
    const int32_t result = SendSetting(0x31, aMode, 50, aWriteNow);
    if (result == KErrNone) iLastRepeat = aMode;
    return result;
}

int32_t CIPODManager::RequestDisplayLimits() { return Queue(0x33, 56, 3000); }

int32_t CIPODManager::SelectSortRecord(int32_t aCategory, int32_t aRecord, int32_t aSortOrder) {
    IPOD_BEGIN(0x38);
    Append(uint8_t(aCategory));
    Append32(uint32_t(aRecord));
    Append(uint8_t(aSortOrder));
    return Extended(0x38, 53, 9000);
}

#undef IPOD_BEGIN

void CIPODManager::SendGeneralCommand(int32_t aCommand, int32_t aParameter) {
    BeginPacket(KLingoGeneral);
    Append(uint8_t(aCommand));
    if (aParameter >= 0) Append(uint8_t(aParameter));
    FinishPacket();
    WriteTemplateNow();
}

void CIPODManager::SendEnterExtendedMode() { SendGeneralCommand(0x01, KLingoExtended); }

void CIPODManager::PressSkipButton(int32_t aNext) {
    BeginPacket(KLingoRemote);
    Append(0x00);
    Append(aNext ? 0x08 : 0x10);
    FinishPacket();
    WriteTemplateNow();
    // A second packet with no button bit set is the release; without it the iPod would take the
    // button as still held.
    BeginPacket(KLingoRemote);
    Append(0x00);
    Append(0x00);
    FinishPacket();
    WriteTemplateNow();
}

// The press goes out directly while the index request waits its turn in the queue; its answer
// tells the observer which track the skip led to. The result covers the index request alone.
int32_t CIPODManager::NextTrack() {
    PressSkipButton(1);
    SetNotifications(1);
    return RequestTrackIndex();
}

int32_t CIPODManager::PreviousTrack() {
    PressSkipButton(0);
    SetNotifications(1);
    return RequestTrackIndex();
}

int32_t CIPODManager::SupportsFeature(int32_t aFeature) const {
    if (aFeature == KFeatureAudioBooks) return iProtocolMajor != 0 && iProtocolMinor > 5 ? 1 : 0;
    return aFeature == KFeatureSearch || aFeature == 3 ? 1 : 0;
}

// Silenced requests stay queued, because their replies still have to be matched and removed in
// order; CompleteHead turns their events into EIpodNothing.
void CIPODManager::SilenceQueue() {
    for (IpodRequest& request : iQueue) request.iSilent = 1;
}

int32_t CIPODManager::IsQueued(int32_t aKind) const {
    for (const IpodRequest& request : iQueue)
        if (request.iKind == aKind) return 1;
    return 0;
}

// ---- the queue

void CIPODManager::RemoveHead() {
    if (iQueue.Count()) iQueue.DeleteRange(0, 1);
    iReady = 1;
}

int32_t CIPODManager::SendNext() {
    if (!iReady || !iQueue.Count()) return 0;
    // Blocks further sends until the head is completed, refused or given up, which keeps a single
    // request in flight.
    iReady = 0;
    IpodRequest& head = iQueue[0];
    head.iSendTime = TickCountMs();
    if (HasTimeElapsed(iLastWrite, KSyncIdleMs)) SendSync();
    if (head.iKind == 2 || head.iKind == 40 || head.iKind == 41) {
        iLastControl = TickCountMs();
        iPolls = 0;
    }
    IpodRequest& sent = iQueue[0];
    WritePacket(sent.iBytes, sent.iLength);
    sent.iSent = 1;
    return 1;
}

// Returns -1 when the reply does not belong to the request at the head. Report must come before
// this call, since a silent request is hushed by overwriting the kind of the event already set.
int32_t CIPODManager::CompleteHead(int32_t aKind, int32_t aFailed) {
    if (aKind == 54 && iFirstNotification) return 0;
    if (!iQueue.Count() || iQueue[0].iKind != aKind) return -1;
    IpodRequest& head = iQueue[0];
    if (head.iSilent) iEvent.iKind = EIpodNothing;
    if (aFailed) {
        // A refusal uses the same counter as a timeout and leaves the request at the head, so
        // SendNext sends it again.
        if (head.iRetries >= 2) {
            --head.iRetries;
            head.iSent = 0;
            iReady = 1;
        } else {
            RemoveHead();
        }
        return 0;
    }
    if (head.iExpected > 0) {
        --head.iExpected;
        // More records are due. A request for 10 stays through nine replies and is removed by the
        // tenth.
        if (head.iExpected > 0) return 0;
    }
    RemoveHead();
    return 0;
}

void CIPODManager::CheckTimeout() {
    if (!iQueue.Count()) return;
    IpodRequest& head = iQueue[0];
    if (!head.iSent || !HasTimeElapsed(head.iSendTime, head.iTimeout)) return;
    if (head.iRetries >= 2) {
        --head.iRetries;
        SendSync();
        IpodRequest& again = iQueue[0];
        again.iSendTime = TickCountMs();
        WritePacket(again.iBytes, again.iLength);
        return;
    }
    // Copied out because RemoveHead deletes the entry that head refers to; the event passes a
    // pointer to this local.
    const int32_t kind = head.iKind;
    RemoveHead();
    Report(EIpodError, 2, &kind);
    if (iObserver) iObserver->OnEvent(iEvent);
    iEvent = TIPODEvent();
}

// Fills iEvent without sending it. For replies ParseFrame delivers it afterwards, and aData is
// kept as a bare pointer, so what it points to must outlive that delivery.
void CIPODManager::Report(int32_t aKind, int32_t aValue, const void* aData) {
    iEvent.iKind = uint8_t(aKind);
    iEvent.iValue = aValue;
    iEvent.iData = aData;
}

// ---- receiving

void CIPODManager::Receive(const uint8_t* aBytes, int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) {
        if (!iReceive.AddByte(aBytes[i])) continue;
        const int32_t held = iReceive.iOverflow ? TIPODReceiveBuffer::KSize : iReceive.iHeld;
        // A frame whose checksum does not add up was damaged on the way:
        // acting on it could play, skip or store the wrong thing. A frame cut
        // short by the buffer is judged by the sum of the bytes it had.
        uint32_t sum = 0;
        // Starts at the length byte and includes the checksum: 03 04 00 1C DD add up to 100 hex,
        // whose low byte is 0.
        for (int32_t b = 2; b < held; ++b) sum += iReceive.iBytes[b];
        const bool whole = !iReceive.iOverflow;
        if (!whole || (sum & 0xFF) == 0) ParseFrame(iReceive.iBytes, held);
        iReceive.Reset();
    }
}

void CIPODManager::ReadAndParse(int32_t* aGotBytes) {
    uint8_t bytes[TIPODReceiveBuffer::KSize];
    const int32_t count = ReadBytes(bytes, sizeof bytes);
    if (aGotBytes) *aGotBytes = count > 0 ? 1 : 0;
    if (count > 0) Receive(bytes, count);
    if (count < 0 && iLinkUp) {
        // The far end hung up (the iPod was pulled out): reported as an iPod
        // that no longer answers, once.
        iLinkUp = 0;
        TIPODEvent event;
        event.iKind = EIpodError;
        event.iValue = 3;
        if (iObserver) iObserver->OnEvent(event);
    }
}

// Text ends at the first zero byte or at aCount, and is cut to fit iText. That buffer is shared by
// names, titles and records, so the next text overwrites it.
void CIPODManager::DecodeText(const uint8_t* aBytes, int32_t aCount) {
    int32_t length = 0;
    while (length < aCount && aBytes[length]) ++length;
    Tbuf<1024> buffer;
    Tptr text;
    buffer.CopyFromUtf8(text, reinterpret_cast<const char*>(aBytes), length > 0 ? length : -1);
    if (length == 0) {
        iText[0] = 0;
        return;
    }
    const int32_t bytes = std::min<int32_t>(text.ByteLength(), int32_t(sizeof iText) - 1);
    std::memcpy(iText, text.Ptr(), size_t(bytes));
    iText[bytes] = 0;
}

int32_t CIPODManager::ParseFrame(const uint8_t* aFrame, int32_t aLength) {
    if (aLength < 5 || aFrame[0] != KSync || aFrame[1] != KStart) return -1;
    int32_t offset = 3;
    int32_t end = aLength - 1;  // the checksum
    if (aFrame[2] == 0) offset = 5;  // the long form; a cut frame ends at its terminator
    if (offset >= end) return -1;
    iEvent = TIPODEvent();
    const int32_t lingo = aFrame[offset];
    int32_t result = -1;
    if (lingo == KLingoGeneral) {
        if (offset + 1 >= end) return -1;
        result = ParseGeneralReply(aFrame[offset + 1], aFrame + offset + 2, end - offset - 2);
    } else if (lingo == KLingoExtended) {
        if (offset + 2 >= end) return -1;
        result = ParseExtendedReply(aFrame[offset + 2], aFrame + offset + 3, end - offset - 3);
    }
    if (result != 0) return -1;
    iPolls = 0;
    iLastParsed = TickCountMs();
    // Copied and cleared before the call, because the observer may use the manager again from
    // inside OnEvent and so overwrite iEvent.
    const TIPODEvent event = iEvent;
    iEvent = TIPODEvent();
    iLinkUp = 1;
    if (iObserver) iObserver->OnEvent(event);
    return 0;
}

int32_t CIPODManager::ParseGeneralReply(int32_t aCommand, const uint8_t* aParams, int32_t aCount) {
    switch (aCommand) {
        case 0x00:
        case 0x0A:
            if (aCount >= 3) std::memcpy(iSoftware, aParams, 3);
            return 0;
        case 0x02:
            // An acknowledgement of command 0x05 with status 0 carries the handshake on: two
            // direct commands, then the display and library requests through the queue.
            if (aCount >= 2 && aParams[0] == 0 && aParams[1] == 0x05) {
                SendGeneralCommand(0x09);
                SendGeneralCommand(0x0F, KLingoExtended);
                RequestDisplayLimits();
                RequestLibraryInfo(0);
            }
            return 0;
        case 0x0E:
            if (aCount < 2) return -1;
            iFamily = FamilyOfModel(Read16(aParams));
            Report(EIpodFamily, 0, &iFamily);
            return 0;
        case 0x10:
            if (aCount >= 3 && aParams[0] == KLingoExtended) {
                iProtocolMajor = aParams[1];
                iProtocolMinor = aParams[2];
            }
            return 0;
        default:
            return 0;
    }
}

int32_t CIPODManager::ParseExtendedReply(int32_t aCommand, const uint8_t* aParams, int32_t aCount) {
    const int32_t headKind = iQueue.Count() ? iQueue[0].iKind : 255;
    const int32_t headSilent = iQueue.Count() ? iQueue[0].iSilent : 0;
    switch (aCommand) {
        case 0x01: {
            if (aCount < 3) return -1;
            const int32_t status = aParams[0];
            const int32_t command = aParams[2];
            const int32_t kind = IPODCommandKind(command);
            int32_t failed = 0;
            if (status == 0) {
                if (command == 0x32) {
                    if (kind == headKind) {
                        ++iImageRow;
                        // The row starts at -1, so the acknowledged header makes it 0 and sends
                        // the first row. With 55 rows, the answer to row 54 makes it 55, which
                        // frees the pixels and ends the upload.
                        if (iImage && iImageRow < iImageRows) {
                            SendImageRow(iImageRow);
                            Report(EIpodImageProgress, int32_t(TickCountMs() - iQueue[0].iSendTime));
                        } else if (iImage) {
                            std::free(iImage);
                            iImage = nullptr;
                            Report(EIpodImageDone);
                        }
                    }
                } else if (kind == 40 && iQueue.Count() && iQueue[0].iKind == 40 && iQueue[0].iLength == 8 &&
                           iQueue[0].iBytes[6] == 0x01) {
                    // Recognised by the packet itself: eight bytes with the control code 0x01 at
                    // index 6. The direct call to the observer comes even for a silent request,
                    // ahead of the event.
                    iPaused = !iPaused;
                    if (iObserver) iObserver->OnPauseToggled();
                    Report(EIpodPauseToggled);
                } else {
                    Report(kind);
                }
            } else if (status == 1 || status == 4) {
                Report(EIpodError, 1);
                failed = 1;
            }
            // A reply to another request than the one in flight is ignored.
            return CompleteHead(kind, failed) < 0 ? -1 : 0;
        }
        case 0x03:
            if (aCount < 8) return -1;
            iLastNumber = int32_t(Read32(aParams + 4));
            Report(EIpodChapterInfo, int32_t(Read32(aParams)), &iLastNumber);
            return CompleteHead(28, 0) < 0 ? -1 : 0;
        case 0x06:
            if (aCount < 8) return -1;
            iLastNumber = int32_t(Read32(aParams));
            Report(EIpodChapterStatus, 0, &iLastNumber);
            return CompleteHead(29, 0) < 0 ? -1 : 0;
        case 0x08:
            DecodeText(aParams, aCount);
            Report(EIpodChapterName, -1, iText);
            return CompleteHead(27, 0) < 0 ? -1 : 0;
        case 0x0A:
            if (aCount < 1) return -1;
            iSpeed = aParams[0];
            Report(EIpodSpeed, -1, &iSpeed);
            return 0;
        case 0x15:
            DecodeText(aParams, aCount);
            Report(EIpodName, 0, iText);
            return CompleteHead(1, 0) < 0 ? -1 : 0;
        case 0x19: {
            if (aCount < 4) return -1;
            iLastNumber = int32_t(Read32(aParams));
            if (iLastNumber < 0) iLastNumber = 0;
            if (headKind >= 3 && headKind <= 9) {
                Report(headKind, 0, &iLastNumber);
                CompleteHead(headKind, 0);
            } else if (headKind == 10) {
                // A count beyond what a player holds would only make the
                // table's allocation fail (or take the memory of the unit).
                iKnownPlaylists = std::min(iLastNumber, KMaxPlaylists);
                CompleteHead(10, 0);
            } else if (headKind == 53) {
                // Kind 53 covers the final count asked for by FindByName. A search replaced by a
                // newer one has been silenced, so its count must not start probing.
                if (!headSilent) StartNameSearch(iLastNumber);
                CompleteHead(53, 0);
            } else if ((headKind >= 33 && headKind <= 52) || headKind == 54 || headKind == 55 || headKind == 58) {
                CompleteHead(headKind, 0);
            }
            return 0;
        }
        case 0x1B: {
            if (aCount < 4) return -1;
            const int32_t index = int32_t(Read32(aParams));
            DecodeText(aParams + 4, aCount - 4);
            if (headKind == 1 || (headKind >= 11 && headKind <= 17)) {
                Report(headKind, index, iText);
                CompleteHead(headKind, 0);
            } else if (headKind == 32) {
                AddPlaylistName(uint32_t(index), iText);
                iLastNumber = iPlaylistCapacity;
                // The value is the number of names still to come: of 40 expected, the first
                // reports 39 and the last 0. It is worked out before CompleteHead lowers the
                // counter.
                Report(EIpodPlaylistStored, std::max(0, iQueue[0].iExpected - 1), &iLastNumber);
                CompleteHead(32, 0);
            } else if (headKind == 36) {
                if (!headSilent) OnSearchProbe(index, iText);
                CompleteHead(36, 0);
            } else {
                // A record nobody asked for: whatever is queued is out of step.
                iReceive.Reset();
                std::memset(&iTemplate, 0, sizeof iTemplate);
                SilenceQueue();
                Report(EIpodStrayRecord, -1);
                if (iObserver) iObserver->OnEvent(iEvent);
                iEvent = TIPODEvent();
                return -1;
            }
            return 0;
        }
        case 0x1D: {
            if (aCount < 8) return -1;
            iPlayInfo[2] = int32_t(Read32(aParams));
            iPlayInfo[1] = int32_t(Read32(aParams + 4));
            // Percent, computed in 64 bits because a length of several hours in milliseconds times
            // 100 passes 32 bits: 60000 of 240000 is 25. A zero length gives 0 and avoids the
            // division.
            iPlayInfo[0] = iPlayInfo[2] > 0 ? int32_t(int64_t(iPlayInfo[1]) * 100 / iPlayInfo[2]) : 0;
            Report(EIpodPlayPosition, -1, iPlayInfo);
            return CompleteHead(55, 0) < 0 ? -1 : 0;
        }
        case 0x1F:
            if (aCount < 4) return -1;
            iLastNumber = int32_t(Read32(aParams));
            Report(EIpodTrackIndex, iLastNumber, &iLastNumber);
            return CompleteHead(61, 0) < 0 ? -1 : 0;
        case 0x21:
        case 0x23:
        case 0x25: {
            const int32_t kind = aCommand == 0x21 ? 11 : aCommand == 0x23 ? 12 : 13;
            DecodeText(aParams, aCount);
            Report(kind, 0, iText);
            return CompleteHead(kind, 0) < 0 ? -1 : 0;
        }
        case 0x27: {
            if (aCount < 1) return -1;
            const int32_t type = aParams[0];
            const int32_t value = aCount >= 5 ? int32_t(Read32(aParams + 1)) : 0;
            if (type == 0) {
                iPlaying = 0;
                iPaused = 0;
                Report(EIpodStopped, -1);
            } else if (type == 1) {
                // The old length no longer applies; until the play status asked for here arrives,
                // the percentage stays 0.
                iPlayInfo[2] = 0;
                RequestPlayStatus();
                iLastNumber = value;
                Report(EIpodTrackChanged, -1, &iLastNumber);
            } else if (type == 4) {
                iPlaying = 1;
                iPlayInfo[1] = value;
                iPlayInfo[0] = iPlayInfo[2] > 0 ? int32_t(int64_t(value) * 100 / iPlayInfo[2]) : 0;
                Report(EIpodPlayPosition, -1, iPlayInfo);
            } else if (type == 5) {
                iLastNumber = value;
                Report(EIpodChapterChanged, -1, &iLastNumber);
            }
            return 0;
        }
        case 0x2D:
        case 0x30:
            if (aCount < 1) return -1;
            if (aCommand == 0x2D) {
                iShuffle = aParams[0];
                Report(EIpodShuffle, -1, &iShuffle);
            } else {
                iRepeat = aParams[0];
                Report(EIpodRepeat, -1, &iRepeat);
            }
            return 0;
        case 0x34: {
            if (aCount < 4) return -1;
            // Width is capped at 150 and height becomes 55 or 73: a reported height of 72 gives
            // 55, 128 gives 73.
            iImageWidth = std::min<int32_t>(int32_t(Read16(aParams)), 150);
            iImageHeight = Read16(aParams + 2) < 73 ? 55 : 73;
            iLastNumber = iImageHeight;
            Report(EIpodDisplayLimits, iImageWidth, &iLastNumber);
            SendGeneralCommand(0x09);
            SendGeneralCommand(0x0F, KLingoExtended);
            SendGeneralCommand(0x0D);
            RequestLibraryInfo(0);
            return CompleteHead(56, 0) < 0 ? -1 : 0;
        }
        case 0x36:
            if (aCount < 4) return -1;
            iLastNumber = int32_t(Read32(aParams));
            Report(EIpodCountTracks, 0, &iLastNumber);
            return 0;
        default:
            return 0;
    }
}

// ---- the run

void CIPODManager::RunL() {
    // Books the next run before anything else. The tick comes before the step, so a request queued
    // in OnTick can go out in the same run.
    After(0);
    if (iObserver) iObserver->OnTick();
    RunStep();
}

void CIPODManager::RunStep() {
    const int64_t start = TickCountMs();
    int32_t got = 0;
    ReadAndParse(&got);
    for (int32_t reads = 1; got && reads < KMaxReadsPerStep && !HasTimeElapsed(start, KReadBudgetMs); ++reads) {
        SendNext();
        ReadAndParse(&got);
    }
    SendNext();
    CheckTimeout();
    ReportPending();
    if (iFamily == 0 && HasTimeElapsed(iLastWrite, KSyncIdleMs)) {
        // Stamped now, although the request may still wait in the queue, so that the next run does
        // not add another.
        iLastWrite = TickCountMs();
        RequestLibraryInfo(1);
    }
    CheckAlive();
}

void CIPODManager::ReportPending() {
    if (iPendingEnd > iPendingFirst) {
        const int32_t first = iPendingFirst;
        const int32_t end = std::min(iPendingEnd, iPlaylistFilled);
        // Cleared before the callbacks, so a page requested from inside OnEvent is kept for the
        // next run.
        iPendingFirst = iPendingEnd = 0;
        for (int32_t position = first; position < end; ++position) {
            TIPODEvent event;
            event.iKind = EIpodPlaylistName;
            event.iValue = position;
            event.iData = iPlaylists[position].iName;
            if (iObserver) iObserver->OnEvent(event);
        }
    }
    if (iSearchResult >= 0) {
        const int32_t position = iSearchResult;
        // -1 means no result waits. It is set before the callback because the observer may start
        // another search at once.
        iSearchResult = -1;
        TIPODEvent event;
        event.iKind = EIpodSearchDone;
        event.iValue = iSearchResultFound;
        event.iData = &position;
        if (iObserver) iObserver->OnEvent(event);
    }
}

void CIPODManager::CheckAlive() {
    if (!iPlaying || iPaused) return;
    if (!HasTimeElapsed(iLastControl, KAliveControlMs) || !HasTimeElapsed(iLastParsed, KAliveSilenceMs)) return;
    if (iPolls < KMaxPolls) {
        // Gives each poll two more seconds. Once the control limit has passed, an iPod that stays
        // silent is polled after about 2, 4 and 6 seconds and the error follows at 8.
        iLastParsed = TickCountMs();
        RequestLibraryInfo(1);
        ++iPolls;
        return;
    }
    TIPODEvent event;
    event.iKind = EIpodError;
    event.iValue = 3;
    if (iObserver) iObserver->OnEvent(event);
}

// ---- lifecycle

void CIPODManager::Reset() {
    iQueue.Reset();
    iReceive.Reset();
    iPlaying = iPaused = 0;
    iLastNotification = -1;
    iSearchResult = -1;
    iSearchText[0] = 0;
    iProbe = iLower = iUpper = iFound = 0;
    iImageWidth = 120;
    iImageHeight = 55;
    iLastRepeat = 255;
    iReady = 1;
    iPendingFirst = iPendingEnd = 0;
}

void CIPODManager::Start() {
    iReady = 1;
    iLinkUp = 1;
    iRunning = 1;
    iLastNotification = -1;
    iQueue.Reset();
    After(0);
    SendSync();
    SendEnterExtendedMode();
    RequestDisplayLimits();
}

void CIPODManager::Stop() {
    Reset();
    FreePlaylists();
    // Written directly, as the queue has just been emptied, and it has to go before CloseLink
    // shuts the port.
    SendGeneralCommand(0x06);
    CloseLink();
    iLinkUp = 0;
    std::free(iImage);
    iImage = nullptr;
}

// ---- playlists

void CIPODManager::FreePlaylists() {
    std::free(iPlaylists);
    iPlaylists = nullptr;
    iPlaylistCapacity = iPlaylistFilled = 0;
    // -1 is a count not known, unlike 0, a library without playlists; LoadPlaylistNames treats the
    // two differently.
    iKnownPlaylists = -1;
}

// Null outside the loaded part. Positions settle when the table is full, because that is when it
// is sorted; the pointer dies with the table.
const TIPODPlaylistEntry* CIPODManager::Playlist(int32_t aPosition) const {
    return iPlaylists && aPosition >= 0 && aPosition < iPlaylistFilled ? &iPlaylists[aPosition] : nullptr;
}

int32_t CIPODManager::LoadPlaylistNames() {
    if (iKnownPlaylists < 0) return KErrNotReady;
    std::free(iPlaylists);
    iPlaylists = nullptr;
    iPlaylistCapacity = iPlaylistFilled = 0;
    if (iKnownPlaylists == 0) return KErrNone;
    iPlaylists = static_cast<TIPODPlaylistEntry*>(std::calloc(size_t(iKnownPlaylists), sizeof(TIPODPlaylistEntry)));
    if (!iPlaylists) {
        static const int32_t noMemory = KErrNoMemory;
        TIPODEvent event;
        event.iKind = EIpodPlaylistStored;
        event.iData = &noMemory;
        if (iObserver) iObserver->OnEvent(event);
        return KErrNoMemory;
    }
    iPlaylistCapacity = iKnownPlaylists;
    BeginPacket(KLingoExtended);
    Append(0x00);
    Append(0x1A);
    Append(KCategoryPlaylist);
    Append32(0);
    Append32(uint32_t(iKnownPlaylists));
    FinishPacket();
    return Enqueue(32, 3000, iKnownPlaylists);
}

void CIPODManager::AddPlaylistName(uint32_t aIndex, const char* aName) {
    if (!iPlaylists || iPlaylistFilled >= iPlaylistCapacity) return;
    TIPODPlaylistEntry& entry = iPlaylists[iPlaylistFilled++];
    // Sorting moves the entries, so the iPod's own index is kept for SelectRecord to translate
    // back.
    entry.iIndex = aIndex;
    StrNCopyZ(entry.iName, aName, sizeof entry.iName);
    // Sorted once, when the last name is in; before that the order is the order of arrival. Equal
    // names may end up either way round.
    if (iPlaylistFilled == iPlaylistCapacity) {
        std::sort(iPlaylists, iPlaylists + iPlaylistFilled, [](const TIPODPlaylistEntry& a, const TIPODPlaylistEntry& b) {
            return CompareFolded(Tptr(a.iName), Tptr(b.iName)) < 0;
        });
    }
}

// ---- name search

int32_t CIPODManager::QueueProbe() {
    BeginPacket(KLingoExtended);
    Append(0x00);
    Append(0x1A);
    Append(uint8_t(iSearchCategory));
    Append32(uint32_t(iProbe));
    Append32(1);
    FinishPacket();
    return Enqueue(36, 6000, 1);
}

void CIPODManager::StartNameSearch(int32_t aCount) {
    iFound = 0;
    // Both bounds lie outside the range still to be searched, so -1 and aCount themselves are not
    // probed. For 100 records the first probe is 50.
    iLower = -1;
    iUpper = aCount;
    iProbe = aCount / 2;
    if (aCount <= 0) {
        iSearchResultFound = 0;
        iSearchResult = 0;
        return;
    }
    QueueProbe();
}

int32_t CIPODManager::CompareProbe(const char* aName, int32_t aLength) const {
    const int32_t n = TextLength(iSearchText);
    Tptr text(iSearchText, n);
    // Cuts the name to the length of the search text, so Beatles matches Beat.
    Tptr name(aName, std::min(aLength, n));
    if (iCompareChoice == 0) return CompareCaseless(name, text);
    if (iCompareChoice == 1) return Compare(name, text);
    const int32_t common = std::min(aLength, n);
    const int32_t bytes = std::memcmp(aName, iSearchText, size_t(common));
    // An equal but shorter name sorts before the text: Bea against Beat gives 3 - 4, that is -1.
    return bytes != 0 ? bytes : std::min(aLength, n) - n;
}

void CIPODManager::OnSearchProbe(int32_t aIndex, const char* aName) {
    (void)aIndex;
    const int32_t n = TextLength(iSearchText);
    const int32_t m = TextLength(aName);
    int32_t order = 0;
    if (n > 0) order = CompareProbe(aName, m);
    auto finish = [this](int32_t aResult) {
        iSearchResultFound = iFound;
        iSearchResult = aResult;
    };
    bool up = false;
    if (order > 0) {
        up = false;
    } else if (order < 0) {
        up = true;
    } else {
        iFound = 1;
        if (m >= n) {
            finish(iProbe);
            return;
        }
        up = true;
    }
    if (!up) {
        // The neighbour below has been ruled out, so this is where the text would stand in the
        // list.
        if (iLower + 1 == iProbe) {
            finish(iProbe);
            return;
        }
        iUpper = iProbe;
        // Halves a wide gap and walks a gap of ten or less one record at a time: from 50 with
        // iLower at -1 the next probe is 24.
        iProbe = iProbe - iLower <= 10 ? iProbe - 1 : iLower + (iProbe - iLower) / 2;
    } else {
        if (iProbe + 1 == iUpper) {
            // Can equal the record count, when the last name sorts before the text, so the
            // position may lie one past the end.
            finish(iUpper);
            return;
        }
        iLower = iProbe;
        iProbe = iUpper - iProbe <= 10 ? iProbe + 1 : iProbe + (iUpper - iProbe) / 2;
    }
    QueueProbe();
}

int32_t CIPODManager::FindByName(const char* aText, int32_t aCategory, int32_t aAlbum, int32_t aArtist,
                                 int32_t aComposer, int32_t aGenre, int32_t aPlaylist) {
    StrNCopyZ(iSearchText, aText ? aText : "", sizeof iSearchText);
    ResetSelection();
    iSearchResult = -1;
    iFound = 0;
    iSearchCategory = aCategory;
    iSearchPlaylist = aPlaylist;
    // Artists compare without regard to case. Other categories start with the byte comparison,
    // which stays for a search inside a playlist and becomes choice 1 in the remaining cases
    // below.
    iCompareChoice = aCategory == KCategoryArtist ? 0 : 2;
    // Must come after ResetSelection and before the new requests: the older search and the reset
    // are hushed, while the count queued at the end can still start the search.
    SilenceQueue();
    // Playlists are searched in the local table, by bytes and from the top, and the result waits
    // for ReportPending like that of a search on the iPod. No match gives position 0 with found 0.
    if (aCategory == KCategoryPlaylist) {
        const int32_t n = TextLength(iSearchText);
        int32_t found = 0, position = 0;
        for (int32_t i = 0; i < iPlaylistFilled; ++i) {
            if (TextLength(iPlaylists[i].iName) >= n && std::memcmp(iPlaylists[i].iName, iSearchText, size_t(n)) == 0) {
                found = 1;
                position = i;
                break;
            }
        }
        iSearchResultFound = found;
        iSearchResult = position;
        return KErrNone;
    }
    const int32_t sort = aCategory == KCategoryArtist ? 1 : aCategory == KCategoryAlbum ? 3
                         : aCategory == KCategoryGenre ? 0 : aCategory == KCategoryComposer ? 2 : 4;
    auto count = [this](int32_t aWhat) {
        BeginPacket(KLingoExtended);
        Append(0x00);
        Append(0x18);
        Append(uint8_t(aWhat));
        FinishPacket();
        return Enqueue(38, 3000);
    };
    const bool anything = aAlbum >= 0 || aArtist >= 0 || aComposer >= 0 || aGenre >= 0 || aPlaylist >= 0;
    if (!anything) {
        count(KCategoryPlaylist);
        SelectSortRecord(KCategoryPlaylist, -1, sort);
        if (aCategory != KCategoryArtist) iCompareChoice = 1;
    } else {
        const bool genreOnly = aGenre >= 0 && aArtist < 0 && aAlbum < 0 && aComposer < 0;
        bool done = false;
        if (aGenre >= 0) {
            count(KCategoryGenre);
            // Outer levels are selected first, and the sort code of the wanted category goes with
            // the innermost. Tracks of genre 4 and artist 7 select genre 4 with code 1, then
            // artist 7 with code 4.
            if (!genreOnly)
                SelectSortRecord(KCategoryGenre, aGenre, aArtist >= 0 ? 1 : aAlbum >= 0 ? 3 : 0);
        }
        if (!genreOnly) {
            if (aArtist >= 0) {
                count(KCategoryArtist);
                if (aAlbum < 0 && aComposer < 0) {
                    SelectSortRecord(KCategoryArtist, aArtist, sort);
                    done = true;
                } else {
                    SelectSortRecord(KCategoryArtist, aArtist, 3);
                }
            }
            if (!done && aComposer >= 0) {
                count(KCategoryComposer);
                if (aAlbum < 0) {
                    SelectSortRecord(KCategoryComposer, aComposer, sort);
                    done = true;
                } else {
                    SelectRecord(KCategoryComposer, aComposer);
                }
            }
            if (!done && aAlbum >= 0) {
                count(KCategoryAlbum);
                SelectSortRecord(KCategoryAlbum, aAlbum, sort);
            }
        } else {
            SelectSortRecord(KCategoryGenre, aGenre, sort);
        }
        if (aPlaylist >= 0) {
            count(KCategoryPlaylist);
            const TIPODPlaylistEntry* entry = Playlist(aPlaylist);
            SelectSortRecord(KCategoryPlaylist, entry ? int32_t(entry->iIndex) : aPlaylist, sort);
        } else if (aCategory != KCategoryArtist) {
            iCompareChoice = 1;
        }
    }
    BeginPacket(KLingoExtended);
    Append(0x00);
    Append(0x18);
    Append(uint8_t(aCategory));
    FinishPacket();
    // This count starts the search: its reply gives StartNameSearch the number of records in the
    // narrowed list.
    return Enqueue(53, 9000);
}

// ---- image upload

int32_t CIPODManager::UploadImage(const uint8_t* aPixels, int32_t aWidth, int32_t aHeight) {
    if (!aPixels || aWidth <= 0 || aHeight <= 0) return KErrArgument;
    std::free(iImage);
    iImage = static_cast<uint8_t*>(std::malloc(size_t(aWidth) * size_t(aHeight)));
    if (!iImage) return KErrNoMemory;
    // Takes a copy, one byte per pixel, because rows are packed later as acknowledgements come in;
    // the caller may release its pixels at once.
    std::memcpy(iImage, aPixels, size_t(aWidth) * size_t(aHeight));
    iSourceWidth = aWidth;
    iSourceHeight = aHeight;
    const int32_t result = BeginImageUpload();
    if (result != KErrNone) {
        std::free(iImage);
        iImage = nullptr;
    }
    return result;
}

int32_t CIPODManager::BeginImageUpload() {
    // Two bits per pixel, rounded up to whole 32-bit words: 120 pixels need 240 bits, which become
    // 256, or 32 bytes.
    const int32_t bits = (iImageWidth * 2 + 31) / 32 * 32;
    // The largest value let through is 1024 bits, or 128 bytes, exactly the row buffer of
    // SendImageRow.
    if (bits >= 1032) return KErrNoMemory;
    iImageStride = bits / 8;
    BeginPacket(KLingoExtended);
    Append(0x00);
    Append(0x32);
    Append16(0x0000);
    Append(0x01);
    Append16(uint32_t(iImageWidth));
    Append16(uint32_t(iImageHeight));
    Append32(uint32_t(iImageStride));
    FinishPacket();
    iImageRows = iImageHeight;
    iImageRow = -1;
    return Enqueue(58, 3000);
}

void CIPODManager::PackImageRow(int32_t aRow, uint8_t* aOut) {
    std::memset(aOut, 0, size_t(iImageStride));
    for (int32_t x = 0; x < iImageStride * 4; ++x) {
        int32_t level = 3;
        if (x < iSourceWidth && aRow < iSourceHeight) {
            const uint8_t value = iImage[size_t(aRow) * size_t(iSourceWidth) + size_t(x)];
            // Eight-bit values become four levels: 59 gives 0, 60 gives 1, 179 gives 2, 180 gives
            // 3.
            level = value < 60 ? 0 : value < 120 ? 1 : value < 180 ? 2 : 3;
        }
        // The leftmost pixel takes the top two bits: levels 0, 1, 2, 3 pack into 1B hex.
        aOut[x / 4] = uint8_t(aOut[x / 4] | level << (6 - 2 * (x % 4)));
    }
}

int32_t CIPODManager::SendImageRow(int32_t aRow) {
    uint8_t row[128];
    PackImageRow(aRow, row);
    BeginPacket(KLingoExtended);
    Append(0x00);
    Append(0x32);
    Append(0x00);
    // Row numbers on the wire begin at 1; 0 was used by the header packet.
    Append(uint8_t(aRow + 1));
    for (int32_t i = 0; i < iImageStride; ++i) Append(row[i]);
    FinishPacket();
    return Enqueue(58, 3000);
}
