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
#include "screens/voices/SoundBrowserRecord.h"
#include "screens/voices/SoundItems.h"
#include "ui/generic/ImageScreens.h"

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
