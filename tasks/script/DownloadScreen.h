// CDownloadGadget (gadget 167): the download a service script's "d"
// statement asks for, and the resource pack the micro browser fetches for a
// script. It shows nothing of its own: it checks that the script folders
// have room, hands the download to the server request task (gadget 136),
// whose wait dialog shows how much has come in and lets the user stop it,
// streams the bytes through a download client (CDownloadManager), which
// installs the file only once it is complete, and tells the service the
// outcome. The opener reads how it ended from the record's status: 0
// completed, 1 failed, 2 stopped by the user, 3 no room.
//
// What is fetched follows the record: the service command of a content
// service (a voice "gv", a scheme "gc", ...) through that service's own
// download, anything else as a data download of the record's service with
// the content id, group and argument; the report goes as the record's
// content kind with the content id, group and whether it worked. Where the
// file goes: a voice number's pack to the voices, a resource pack
// ("<family>_<version>", group "SCommonRes") to the script resources,
// another file to the folder of its type, else the download folder.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "services/request/Request.h"
#include "tasks/HandleRequestTask.h"
#include "tasks/OnlineRequests.h"
#include "tasks/ProceduralGadget.h"
#include "tasks/script/ScriptRecords.h"

class CDownloadManager;

class CDownloadGadget : public CProceduralGadget {
public:
    static constexpr int32_t KGadgetNumber = 167;
    enum : int32_t { KStepDownload = 525056, KStepReport = 525057, KStepNoRoom = 525058 };
    static constexpr int32_t KRoomMarginKb = 100;
    static constexpr int32_t KScriptFolderKind = 13;    // microbrowser
    static constexpr int32_t KResourceFolderKind = 16;  // microbrowser\resource

    explicit CDownloadGadget(CGameEnvironment* aEnvironment);
    ~CDownloadGadget() override;

    void Start(void* aParameters) override;
    const std::type_info& RecordType() const override { return typeid(TParamsDownloadGadget); }
    void Step(int32_t aCode) override;
    void ChildResult(int32_t aCode) override;
    void Update() override;
    void Close() override;

    // ---- what the tests read
    int32_t Progress() const { return iProgress; }
    const TParamsTaskHandleRequest& RequestRecord() const { return iRequest; }
    const Tdes& InstalledPath() const { return iInstalled; }
    // Whether the script folders have room for aSizeKb (and the margin).
    static bool HasRoom(int32_t aSizeKb);

private:
    // The download request into the request record; false when it cannot
    // be made (no online services, a name that cannot be taken).
    bool BuildDownload();
    bool Destination(Tdes& aName, Tdes& aFolder);
    void BuildReport(bool aSucceeded);
    void Evaluate();
    void FlashWithName(int32_t aText);
    void EndClient(int32_t aStatus);

    TParamsDownloadGadget* iRecord = nullptr;  // the opener's
    CRequest iCore;
    TOnlineRequest iServerRequest{iCore};
    TParamsTaskHandleRequest iRequest;
    CDownloadManager* iDownload = nullptr;  // owned while a download runs
    Tbuf<16> iProgressText;
    Tbuf<512> iInstalled;
    int32_t iProgress = 0;
    int32_t iClosePending = 0;
    int32_t iVoice = -1;  // the voice number a voice download installs
};

void AddDownloadScreenClass();
