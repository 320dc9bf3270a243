// The content download task flows: maps (gadget 140), points of interest
// (141), voices (142), colour schemes (143) and a new software version
// (144). Each asks the content service for its catalogue behind the server
// request task (gadget 136), lets the user pick an entry in the lists the
// server supplies (the country list screen, gadget 123), checks that the
// download folder has room, asks before it starts, streams the file through
// a download client (CDownloadManager), which checks it against the
// catalogue before it installs it, and tells the server the outcome.
//
// A catalogue reply is a table whose rows are entries: cell 0 the entry's
// id for the next request, cell 1 the name shown, cell 2 a number (a
// file's size in bytes; for map regions the count of cities), cell 3 the
// file's check value (8 hex digits; empty for none).
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "screens/destination/address/CountryList.h"
#include "services/request/Request.h"
#include "tasks/HandleRequestTask.h"
#include "tasks/OnlineRequests.h"
#include "tasks/ProceduralGadget.h"
#include "ui/generic/InputScreen.h"
#include "ui/generic/QueryDialog.h"

class CDownloadManager;
class CXMsgReply;

class CTask_ContentDownload : public CProceduralGadget {
public:
    static constexpr int32_t KListScreen = 123;
    static constexpr int32_t KQueryScreen = 24;
    static constexpr int32_t KInputScreen = 35;
    static constexpr int32_t KFlashCode = 4502;
    static constexpr int32_t KFlashCodePhone = 4503;
    static constexpr int32_t KNoMatchesMs = 1500;
    static constexpr int32_t KStatusIncomplete = 15;

    CTask_ContentDownload(CGameEnvironment* aEnvironment, int32_t aService, int32_t aBase, int32_t aTitle);
    ~CTask_ContentDownload() override;

    void Close() override;

    // ---- what the tests read
    const TParamsBrowseCountryList& List() const { return iList; }
    const TParamsQueryGadget& Query() const { return iQuery; }
    const Tdes& QueryText() const { return iQueryText; }
    const Tdes& EntryName() const { return iEntryName; }
    int32_t DownloadStatus() const { return iDownloadStatus; }
    int32_t StepBase() const { return iBase; }
    const Tdes& InstalledPath() const { return iInstalled; }

protected:
    enum : int32_t { KSlots = 3 };
    // Sends a request of this task's service (its command code and texts)
    // behind the request task, opened with aCode; aQuiet keeps a failure
    // from being shown.
    void Request(int32_t aCode, const char* aCommand, const Tdes& aText1, const Tdes& aText2, const Tdes& aTitle,
                 int32_t aStatusText, bool aFlag = false, bool aQuiet = false, CDownloadTarget* aTarget = nullptr);
    bool Succeeded() const { return iRecord.iStatus == KRequestStatusRunning; }
    // The request's reply kept in a slot (the slot's old reply deleted): 1,
    // or 0 when there was none.
    int32_t KeepReply(int32_t aSlot);
    void DropReply(int32_t aSlot);
    void DropReplies();
    CXMsgReply* Reply(int32_t aSlot) const { return iReplies[aSlot]; }
    int32_t RowCount(int32_t aSlot) const;
    // The list screen over a slot's entries (cell 1): 0 the reply is empty
    // (StrNoMatches flashed), 1 the list opened, 2 the one entry was taken
    // without a list (the step's ChildResult then ran).
    int32_t ShowList(int32_t aCode, int32_t aSlot, int32_t aTitle);
    // The chosen entry's row in a slot (-1 when the user backed out or none
    // matches), and its cells.
    int32_t ChosenRow(int32_t aSlot) const;
    void Cell(int32_t aSlot, int32_t aRow, int32_t aColumn, Tdes& aOut) const;
    int64_t CellNumber(int32_t aSlot, int32_t aRow, int32_t aColumn) const;
    // Takes the chosen file of a slot: its id, name, size and check value.
    // False when nothing was chosen or its id is empty.
    bool TakeFile(int32_t aSlot);
    // The yes/no question before a download, and the one-button no-room
    // message, under a title.
    void Confirm(int32_t aCode, int32_t aTitle);
    void NoRoom(int32_t aCode, int32_t aTitle);
    // A new download client for the chosen file into aFolder, and the
    // download request aCommand of the file id. False when the client
    // refuses the name (the task then goes on as after a failure).
    bool Download(int32_t aCode, const char* aCommand, const Tdes& aName, const Tdes& aFolder);
    // After the download request: the status reduced (1 whose file is
    // incomplete becomes 15), handed to the client, the client deleted.
    void EndDownload();
    // The outcome report, quiet.
    void Report(int32_t aCode, const char* aCommand);
    // The outcome's flash message: 1 succeeded (with the entry name), 2
    // aborted, 15 failed; 0 for any other status.
    int32_t FlashOutcome();
    void FlashText(int32_t aText, int32_t aCode = KFlashCode);
    // A folder of a kind as a device path ending with a separator, created.
    static void FolderOfKind(int32_t aKind, Tdes& aOut);
    const char* Text(int32_t aId) const;
    // Called when a voice or other file was installed.
    virtual void Installed() {}

    int32_t iService;
    int32_t iBase;
    int32_t iTitle;
    CRequest iCore;
    TOnlineRequest iServerRequest{iCore};
    TParamsTaskHandleRequest iRecord;
    CXMsgReply* iReplies[KSlots] = {};
    TParamsBrowseCountryList iList;
    TParamsQueryGadget iQuery;
    TParamsGenericInputGadget iInput;
    Tbuf<256> iEntryName;
    Tbuf<128> iFileId;
    Tbuf<128> iCheckValue;
    int64_t iFileSize = 0;
    Tbuf<512> iQueryText;
    Tbuf<256> iTitleText;
    Tbuf<512> iInstalled;
    CDownloadManager* iDownload = nullptr;  // owned while a download runs
    int32_t iDownloadStatus = 0;
    int32_t iProgress = 0;  // 0 to 100 while a file comes in
    int32_t iSingleFirst = 0;  // the first list had one entry and was not shown
};

class CTask_DownloadMap : public CTask_ContentDownload {
public:
    static constexpr int32_t KGadgetNumber = 140;
    static constexpr int32_t KBase = 12070200;
    explicit CTask_DownloadMap(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    const TParamsGenericInputGadget& Input() const { return iInput; }

private:
    void BackToCountries();

    Tbuf<128> iCountryId;
    Tbuf<128> iRegionId;
    Tbuf<256> iRegionName;
    Tbuf<72> iCity;
};

// The points of interest, voices and colour schemes: one or two lists.
class CTask_CatalogueDownload : public CTask_ContentDownload {
public:
    struct TFlow {
        int32_t iService;
        int32_t iBase;
        int32_t iTitle;
        const char* iFirstList;   // the first list's request
        int32_t iFirstTitle;
        const char* iSecondList;  // of the first list's entry; null for one list
        int32_t iSecondTitle;
        const char* iDownload;
        const char* iReport;
        // Step offsets.
        int32_t iConfirm, iNoRoom, iGet, iReportStep;
    };
    CTask_CatalogueDownload(CGameEnvironment* aEnvironment, const TFlow& aFlow);
    void Start(void* aParameters) override;
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;

protected:
    // Where the chosen file goes and under what name; false to refuse it.
    virtual bool Destination(Tdes& aName, Tdes& aFolder);
    // Back from the file list (or its request failed, or it was empty).
    void BackFromFiles();
    int32_t FileSlot() const { return iFlow.iSecondList ? 1 : 0; }

    TFlow iFlow;
    Tbuf<128> iFirstId;
};

class CTask_DownloadPoi : public CTask_CatalogueDownload {
public:
    static constexpr int32_t KGadgetNumber = 141;
    static constexpr int32_t KBase = 12070300;
    explicit CTask_DownloadPoi(CGameEnvironment* aEnvironment);
};

class CTask_DownloadVoice : public CTask_CatalogueDownload {
public:
    static constexpr int32_t KGadgetNumber = 142;
    static constexpr int32_t KBase = 12070400;
    static constexpr int32_t KFirstFreeNumber = 61;
    static constexpr int32_t KLastFreeNumber = 399;
    explicit CTask_DownloadVoice(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    // A downloaded voice's pack name ("data61.chk") and folder for a voice
    // number that names one: false for another text or number.
    static bool VoicePackOf(const Tdes& aNumber, int32_t& aVoice, Tdes& aName, Tdes& aFolder);
    // A voice pack now in place: the voice manager sees it, and it becomes
    // the selected voice, loaded.
    static void TakeNewVoice(CGameEnvironment* aEnvironment, int32_t aVoice);

protected:
    bool Destination(Tdes& aName, Tdes& aFolder) override;
    void Installed() override;

private:
    int32_t iVoiceNumber = -1;
};

class CTask_DownloadScheme : public CTask_CatalogueDownload {
public:
    static constexpr int32_t KGadgetNumber = 143;
    static constexpr int32_t KBase = 12070500;
    explicit CTask_DownloadScheme(CGameEnvironment* aEnvironment);
};

class CTask_DownloadVersionNumber : public CTask_ContentDownload {
public:
    static constexpr int32_t KGadgetNumber = 144;
    static constexpr int32_t KBase = 12070600;
    explicit CTask_DownloadVersionNumber(CGameEnvironment* aEnvironment);
    void Start(void* aParameters) override;
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    const Tdes& VersionText() const { return iVersion; }

private:
    Tbuf<128> iVersion;
    Tbuf<128> iFileName;
};

// Adds the five download tasks to the gadget factory.
void AddDownloadTaskClasses();
