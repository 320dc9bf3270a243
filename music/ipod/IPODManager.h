// The accessory link to an attached iPod: the manager switches the iPod into
// its extended interface, keeps a queue of requests sent one at a time and
// answered by the iPod, parses every packet the iPod sends and turns each
// into one event for its observer (the iPod engine). It is an active object
// that runs on every scheduler pass once started; the byte transport is five
// virtual operations that a platform back-end overrides.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "foundation/containers/Array.h"

// One queued request.
struct IpodRequest {
    int32_t iSilent = 0;    // its reply produces no event
    int32_t iSent = 0;      // written; cleared to ask for a resend
    int32_t iKind = 0;      // the reply kind that completes it
    int32_t iExpected = 0;  // further replies before it completes
    int32_t iRetries = 3;
    int64_t iSendTime = 0;
    int64_t iTimeout = 0;
    uint8_t iBytes[128] = {};
    int32_t iLength = 0;
    uint8_t iSum = 0;
};

struct TIPODReceiveBuffer {
    static constexpr int32_t KSize = 1024;
    uint8_t iBytes[KSize] = {};
    int32_t iHeld = 0;
    int32_t iExpected = 0;  // 0 until the length field has been read
    int32_t iOverflow = 0;

    void Reset() { iHeld = 0; iExpected = 0; iOverflow = 0; }
    // Takes one byte; 1 when a frame is complete in iBytes (iHeld bytes).
    int32_t AddByte(uint8_t aByte);
};

struct TIPODPlaylistEntry {
    uint32_t iIndex;
    char iName[128];
};

struct TIPODEvent {
    uint8_t iKind = 255;  // 255: nothing to report
    int32_t iValue = 0;
    const void* iData = nullptr;  // valid only during the call
};

// Event kinds the engine and the screens name.
enum TIPODEventKind : uint8_t {
    EIpodName = 1,
    EIpodAckSelect = 2,
    EIpodCountPlaylists = 3,
    EIpodCountArtists = 4,
    EIpodCountAlbums = 5,
    EIpodCountTracks = 6,
    EIpodCountGenres = 7,
    EIpodCountComposers = 8,
    EIpodCountAudioBooks = 9,
    EIpodTitle = 11,
    EIpodArtist = 12,
    EIpodAlbum = 13,
    EIpodGenre = 14,
    EIpodPlaylistName = 15,
    EIpodComposer = 16,
    EIpodAudioBook = 17,
    EIpodPlayPosition = 18,
    EIpodImageDone = 19,
    EIpodStopped = 20,
    EIpodTrackChanged = 21,
    EIpodChapterChanged = 22,
    EIpodShuffle = 24,
    EIpodRepeat = 25,
    EIpodSpeed = 26,
    EIpodChapterName = 27,
    EIpodChapterInfo = 28,
    EIpodChapterStatus = 29,
    EIpodError = 30,
    EIpodStrayRecord = 31,
    EIpodPlaylistStored = 32,
    EIpodSearchDone = 36,
    EIpodDisplayLimits = 56,
    EIpodImageProgress = 57,
    EIpodFamily = 59,
    EIpodTrackIndex = 61,
    EIpodPauseToggled = 62,
    EIpodNothing = 255,
};

class MIPODManagerObserver {
public:
    virtual void OnTick() = 0;
    virtual void OnEvent(const TIPODEvent& aEvent) = 0;
    virtual void OnPauseToggled() {}
    virtual ~MIPODManagerObserver() = default;
};

// The extended command's request kind; 255 for a command without one.
int32_t IPODCommandKind(int32_t aCommand);

class CIPODManager : public COSALActive {
public:
    static constexpr int32_t KMaxQueued = 32;
    static constexpr int32_t KCategoryPlaylist = 1;
    static constexpr int32_t KCategoryArtist = 2;
    static constexpr int32_t KCategoryAlbum = 3;
    static constexpr int32_t KCategoryGenre = 4;
    static constexpr int32_t KCategoryTrack = 5;
    static constexpr int32_t KCategoryComposer = 6;
    static constexpr int32_t KCategoryAudioBook = 7;
    static constexpr int32_t KFeatureAudioBooks = 1;
    static constexpr int32_t KFeatureSearch = 2;

    CIPODManager();
    ~CIPODManager() override;

    Tptr Name() const override;
    void DoCancel() override {}
    void RunL() override;
    void Suspend() override {}
    void Resume() override {}
    bool RunsWhenRestricted() const override { return false; }

    // ---- the transport (a platform back-end overrides these)
    virtual int32_t Configure(int32_t aPort, int32_t aBaud) { return -1; }
    virtual int32_t SetPortName(const char* aName);
    virtual void WriteBytes(const uint8_t* aBytes, int32_t aCount) {}
    // The bytes read, or -1 once the far end has hung up.
    virtual int32_t ReadBytes(uint8_t* aBuffer, int32_t aCapacity) { return 0; }
    virtual void CloseLink() {}

    void SetObserver(MIPODManagerObserver* aObserver) { iObserver = aObserver; }
    void Start();
    void Stop();
    void Reset();
    void MarkRunning() { iRunning = 1; }
    int32_t IsLinkUp() const { return iLinkUp; }
    int32_t IsRunning() const { return iRunning; }
    int32_t IsPlaying() const { return iPlaying; }
    int32_t IsPaused() const { return iPaused; }
    int32_t SupportsFeature(int32_t aFeature) const;

    // ---- requests (queued; each returns 0 or KErrNoMemory when the queue is full)
    int32_t RequestChapterInfo();
    int32_t RequestChapterPlayStatus(int32_t aChapter);
    int32_t RequestChapterName(int32_t aChapter);
    int32_t SetAudiobookSpeed(int32_t aSpeed, int32_t aWriteNow);
    int32_t RequestLibraryInfo(int32_t aPresence);
    int32_t ResetSelection();
    int32_t SelectRecord(int32_t aCategory, int32_t aRecord);
    int32_t RequestCount(int32_t aCategory);
    int32_t RequestRecords(int32_t aCategory, int32_t aStart, int32_t aCount);
    int32_t RequestPlayStatus();
    int32_t RequestTrackIndex();
    int32_t RequestTrackTitle(int32_t aTrack);
    int32_t RequestTrackArtist(int32_t aTrack);
    int32_t RequestTrackAlbum(int32_t aTrack);
    int32_t SetNotifications(int32_t aOn);
    int32_t PlayTrack(int32_t aTrack);
    int32_t PlayPause();
    int32_t StopPlayback(int32_t aWriteNow);
    int32_t FastForward();
    int32_t Rewind();
    int32_t EndSeek();
    int32_t NextChapter();
    int32_t PreviousChapter();
    int32_t SetShuffle(int32_t aMode, int32_t aWriteNow);
    int32_t SetRepeat(int32_t aMode, int32_t aWriteNow);
    int32_t RequestDisplayLimits();
    int32_t SelectSortRecord(int32_t aCategory, int32_t aRecord, int32_t aSortOrder);
    int32_t NextTrack();
    int32_t PreviousTrack();
    int32_t LoadPlaylistNames();
    // A name search: the result arrives as event 36 (found flag, -> position).
    int32_t FindByName(const char* aText, int32_t aCategory, int32_t aAlbum, int32_t aArtist, int32_t aComposer,
                       int32_t aGenre, int32_t aPlaylist);
    // Uploads an image of 8-bit pixels (aWidth x aHeight) scaled to the
    // display's limits in four grey levels; KErrNoMemory when it cannot.
    int32_t UploadImage(const uint8_t* aPixels, int32_t aWidth, int32_t aHeight);

    // ---- written at once, never queued
    void SendGeneralCommand(int32_t aCommand, int32_t aParameter = -1);
    void SendEnterExtendedMode();
    void PressSkipButton(int32_t aNext);
    void SendSync();

    // Marks every queued request silent (a new list or search makes their
    // replies obsolete).
    void SilenceQueue();

    // ---- what tests and the engine read
    int32_t QueueCount() const { return iQueue.Count(); }
    const IpodRequest* Head() const { return iQueue.Count() ? &iQueue[0] : nullptr; }
    // 1 while a request that the reply kind aKind completes is queued.
    int32_t IsQueued(int32_t aKind) const;
    int32_t ImageWidth() const { return iImageWidth; }
    int32_t ImageHeight() const { return iImageHeight; }
    int32_t ImageStride() const { return iImageStride; }
    int32_t Family() const { return iFamily; }
    int32_t PlaylistCount() const { return iPlaylistCapacity; }
    const TIPODPlaylistEntry* Playlist(int32_t aPosition) const;
    int32_t ProtocolMajor() const { return iProtocolMajor; }
    int32_t ProtocolMinor() const { return iProtocolMinor; }
    const TIPODReceiveBuffer& ReceiveBuffer() const { return iReceive; }

    // One step of the run (also what RunL does after re-arming).
    void RunStep();
    // Feeds received bytes to the frame reader and parses every frame (the
    // fuzz target and the tests hand bytes in here).
    void Receive(const uint8_t* aBytes, int32_t aCount);
    // 0 and the event handed on; -1 when the frame was dropped.
    int32_t ParseFrame(const uint8_t* aFrame, int32_t aLength);

protected:
    int32_t SendNext();
    int32_t CompleteHead(int32_t aKind, int32_t aFailed);
    int32_t ParseGeneralReply(int32_t aCommand, const uint8_t* aParams, int32_t aCount);
    int32_t ParseExtendedReply(int32_t aCommand, const uint8_t* aParams, int32_t aCount);
    void ReadAndParse(int32_t* aGotBytes);
    void CheckAlive();
    void CheckTimeout();
    void ReportPending();

private:
    void BeginPacket(int32_t aLingo);
    void Append(uint8_t aByte);
    void Append32(uint32_t aValue);
    void Append16(uint32_t aValue);
    void FinishPacket();
    int32_t Enqueue(int32_t aKind, int64_t aTimeout, int32_t aExpected = 0, int32_t aSilent = 0);
    void WriteTemplateNow();
    void WritePacket(const uint8_t* aBytes, int32_t aCount);
    int32_t Extended(int32_t aCommand, int32_t aKind, int64_t aTimeout);
    // A request of one extended command without parameters, or with one number.
    int32_t Queue(int32_t aCommand, int32_t aKind, int64_t aTimeout);
    int32_t QueueNumber(int32_t aCommand, uint32_t aNumber, int32_t aKind, int64_t aTimeout);
    // A setting of one byte (with the trailer newer players take), written at once or queued.
    int32_t SendSetting(int32_t aCommand, int32_t aValue, int32_t aKind, int32_t aWriteNow);
    int32_t PlayControl(int32_t aCode, int64_t aTimeout);
    void Report(int32_t aKind, int32_t aValue = 0, const void* aData = nullptr);
    void RemoveHead();
    int32_t BeginImageUpload();
    void PackImageRow(int32_t aRow, uint8_t* aOut);
    int32_t SendImageRow(int32_t aRow);
    void AddPlaylistName(uint32_t aIndex, const char* aName);
    void FreePlaylists();
    void StartNameSearch(int32_t aCount);
    void OnSearchProbe(int32_t aIndex, const char* aName);
    int32_t QueueProbe();
    int32_t CompareProbe(const char* aName, int32_t aLength) const;
    void DecodeText(const uint8_t* aBytes, int32_t aCount);
    int32_t WithTrailer() const { return iProtocolMinor > 6; }

    MIPODManagerObserver* iObserver = nullptr;
    IpodRequest iTemplate;
    CSimpleArray<IpodRequest> iQueue{16};
    TIPODReceiveBuffer iReceive;
    TIPODPlaylistEntry* iPlaylists = nullptr;
    int32_t iPlaylistCapacity = 0;
    int32_t iPlaylistFilled = 0;
    int32_t iPendingFirst = 0;
    int32_t iPendingEnd = 0;
    int32_t iKnownPlaylists = -1;  // the number of playlists, -1 until counted
    TIPODEvent iEvent;

    int32_t iReady = 1;
    int32_t iLinkUp = 0;
    int32_t iRunning = 0;
    int32_t iPlaying = 0;
    int32_t iPaused = 0;
    int64_t iLastWrite = 0;
    int64_t iLastControl = 0;
    int64_t iLastParsed = 0;
    int32_t iPolls = 0;
    int32_t iLastNotification = -1;
    int32_t iFirstNotification = 1;
    int32_t iLastRepeat = 255;
    int32_t iImageWidth = 120;
    int32_t iImageHeight = 55;
    uint8_t iSoftware[3] = {};
    int32_t iProtocolMajor = 0;
    int32_t iProtocolMinor = 0;
    int32_t iFamily = 0;
    uint8_t iShuffle = 0;
    uint8_t iRepeat = 0;
    uint8_t iSpeed = 0;
    int32_t iLastNumber = 0;
    char iText[1024] = {};
    int32_t iPlayInfo[3] = {};  // percent, position ms, length ms
    int32_t iLastChapterCount = 0;

    uint8_t* iImage = nullptr;
    int32_t iSourceWidth = 0;
    int32_t iSourceHeight = 0;
    int32_t iImageStride = 0;
    int32_t iImageRow = -1;
    int32_t iImageRows = 0;

    char iSearchText[128] = {};
    int32_t iSearchCategory = 0;
    int32_t iProbe = 0;
    int32_t iLower = 0;
    int32_t iUpper = 0;
    int32_t iFound = 0;
    int32_t iCompareChoice = 0;  // 0 caseless, 1 code page, 2 exact
    int32_t iSearchResult = -1;
    int32_t iSearchResultFound = 0;
    int32_t iSearchPlaylist = -1;
};
