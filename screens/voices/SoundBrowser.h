// The sound file browser (gadget 59) and the sound recording screen
// (gadget 60) of the point-of-interest warning settings. The browser lists
// the built-in sounds, the sound files of the sounds folders and their
// subfolders (down to 8 levels, ".." first below the top), and an entry for
// recording an own warning; it reopens where the user left it. The
// recording screen records one sound file through the device's sound
// recorder, plays and deletes it.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/text/Tdes.h"
#include "screens/voices/SoundItems.h"
#include "ui/generic/ImageScreens.h"

struct TParamsSoundBrowser {
    static constexpr int32_t KMaxDepth = 8;
    int32_t iSound = 0;            // in/out: a built-in sound id; -1 for a file or the recording entry
    int32_t iHasCurrent = 0;       // the current sound (or file) is selected at start
    int32_t iMessage = -1;         // text id of the top level's message line
    Tbuf<512> iFile;               // in/out: the chosen file
    int32_t iWithBuiltIn = 1;      // the built-in sounds at the top level
    int32_t iWithRecording = 0;    // the recording entry last at the top level
    int32_t iRecordRequested = 0;  // out: the recording entry was chosen
    int32_t iPlayOnChoice = 0;     // a chosen sound is played before the browser closes
    int32_t iActive = 0;           // 1 while the browser is prepared, 0 once a choice is made
    Tbuf<256> iChosenText;         // out
    Tbuf<512> iFolder;             // the folder shown last, kept for the next opening
    int32_t iDepth = 0;            // its depth below the sounds folder (0 to 8)
    int32_t iSelected = 0;
    int32_t iFirstButton = 9;      // StrFinished
    int32_t iSecondButton = 8;     // StrCancel
    int32_t iCancelled = 0;        // out: left with the second button
};

class CSndBrowser : public CGenericImgBrowser {
public:
    static constexpr int32_t KGadgetNumber = 59;
    enum TKind : int32_t { EUp, EFolder, EBuiltIn, EFile, ERecording };
    struct TEntry {
        TKind iKind;
        int32_t iSound;   // built-in: the sound id
        Tbuf<512> iPath;  // a folder's or a file's path
        Tbuf<128> iText;
    };

    explicit CSndBrowser(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsSoundBrowser); }
    void Prepare() override;
    void Layout() override;
    int32_t HandleCommand(int32_t aCode) override;
    void Close() override;
    void OpenItem(int32_t aIndex) override;
    const char* GetItemName(Tdes& aOut, int32_t aIndex) override;
    CSprite* GetThumbnail(int32_t aIndex, int32_t& aOwned) override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;

    const std::vector<TEntry>& Entries() const { return iEntries; }
    TParamsSoundBrowser* Record() const { return iRecord; }

private:
    void BuildList();
    void ShowFolder(const Tdes& aFolder, int32_t aDepth);
    void PlayChosen(const TEntry& aEntry);
    int32_t SoundsFolderOf(const Tdes& aPath, Tdes& aRoot) const;
    int32_t SeparatorCount(const Tdes& aPath) const;

    TParamsSoundBrowser* iRecord = nullptr;
    std::vector<TEntry> iEntries;
    int32_t iLevelSelection[TParamsSoundBrowser::KMaxDepth + 1] = {};
    Tbuf<512> iPathLine;
};

struct TParamsSoundRecording {
    int32_t iRecordingExists = 0;  // in/out
    Tbuf<512> iPath;               // the file recorded into
    int32_t iMessage = -1;         // text id
};

class CSndRecordingGadget : public CTitledGadget {
public:
    static constexpr int32_t KGadgetNumber = 60;
    enum : int32_t { KBody = 10, KTopBand = 11, KTextArea = 12, KRecordButton = 15, KHotspotTotal = 16 };

    explicit CSndRecordingGadget(CGameEnvironment* aEnvironment);

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsSoundRecording); }
    void Prepare() override;
    void Layout() override;
    void Update() override;
    void Draw() override;
    int32_t PointerUp(const TPoint& aPoint) override;
    int32_t HandleCommand(int32_t aCode) override;
    void Close() override;
    void DescribeStateForScript(CInfoForScript& aWriter) override;

    int32_t State() const { return iMachine.State(); }
    int32_t ShapeClass() const { return iShapeClass; }
    int32_t HeightClass() const { return iHeightClass; }
    int32_t ButtonFont() const { return iButtonFont; }
    int32_t TextFont() const { return iTextFont; }

private:
    void Record();
    void Finish();

    TParamsSoundRecording* iRecord = nullptr;
    TRecordingMachine iMachine;
    int32_t iShapeClass = 0;
    int32_t iHeightClass = 0;
    int32_t iButtonFont = 0;
    int32_t iTextFont = 4;
};
