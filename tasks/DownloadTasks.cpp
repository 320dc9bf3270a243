/*
 * Runs the online downloads of maps, points of interest, colour schemes, voices and software
 * versions as chains of numbered steps. Step opens a request, list or dialog under a code, and
 * ChildResult gets the same code back and picks the next step. Server replies move from iRecord
 * into the iReplies slots, from which the lists and the chosen row are read. A chosen file goes
 * through a storage check and a confirmation to Download, then to EndDownload, a report to the
 * server and a flash message. Members carry what one step leaves for the next, so a step relies on
 * the earlier ones having run.
 */
#include "tasks/DownloadTasks.h"

#include <cstdio>
#include <cstring>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/voices/VoiceManager.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/Collation.h"
#include "foundation/text/TextUtil.h"
#include "services/connection/DataConnection.h"
#include "services/xmsg/XMsgArgument.h"
#include "services/xmsg/XMsgReply.h"
#include "tasks/ContentDownload.h"
#include "ui/factory/GadgetFactory.h"

namespace {

enum : int32_t {
    KStrYes = 4, KStrNo = 5, KStrNoMatches = 81, KStrDownloadMap = 1181, KStrDownloadPoi = 1182,
    KStrDownloadScheme = 1183, KStrDownloadVoice = 1184, KStrDownloadUpgrade = 1185, KStrUpgradeAvailable = 1195,
    KStrYouAreUpToDate = 1196, KStrDownloadAborted = 1198, KStrDownloadSucceeded = 1199, KStrDownloadFailed = 1200,
    KStrBusyConnecting = 1201, KStrBusyDownloading = 1202, KStrDownloadCity = 1203, KStrDownloadFile = 1204,
    KStrDownloadMapQuestion = 1205, KStrDownloadCityBtn = 1206, KStrDownloadAreaBtn = 1207, KStrCommErrorGeneral = 1211,
    KStrCommErrorConnFailed = 1218, KStrNoDownloadRoom = 1225, KStrDownloadFree = 1227, KStrDownloadFreeNote = 1228,
    KStrErrorMaxVoicesReached = 2131, KStrPelmarRuzevu = 2142
};
constexpr int32_t KConnectionPhone = 6;
constexpr int32_t KQuietDisplay = 2;  // the request core keeps the failure silent
constexpr int32_t KMaxCity = 32;
// Directory kinds for FolderOfKind; the download folder also takes files whose type has no folder
// of its own.
constexpr int32_t KFolderDownload = 15, KFolderVoices = 39;

// A catalogue reply as the country list reads it.
class TReplyTable : public MReplyTable {
public:
    // A null reply, or one whose first argument is not a table, reads as a table of 0 rows, so the
    // callers need no check of their own.
    explicit TReplyTable(CXMsgReply* aReply) : iArgument(aReply ? aReply->GetArgument(0) : nullptr) {}
    int32_t FirstArgumentType() const override { return iArgument ? iArgument->GetType() : -1; }
    int32_t RowCount() const override { return IsTable() ? iArgument->Rows() : 0; }
    int32_t ColumnCount() const override { return IsTable() ? iArgument->Columns() : 0; }
    // The result points at iCell, which the next call overwrites, so it must be used or copied
    // before another cell is read. Without a table it is null.
    const Tdes* Cell(int32_t aRow, int32_t aColumn) const override {
        if (!IsTable()) return nullptr;
        iCell = iArgument->TableCell(aRow, aColumn);
        return &iCell;
    }

private:
    bool IsTable() const { return iArgument && iArgument->GetType() == TXMsgArgument::ETable; }
    TXMsgArgument* iArgument;
    mutable Tptr iCell;
};

// Reads the leading digits after any spaces: "42 KB" gives 42. Text that does not start with a
// number gives -1, which callers can tell from a real 0.
int64_t ParseNumber(const Tdes& aText) {
    int64_t value = 0;
    int32_t digits = 0;
    for (int32_t i = 0; i < aText.ByteLength(); ++i) {
        const uint8_t c = aText.Ptr()[i];
        if (c == ' ' && digits == 0) continue;
        if (c < '0' || c > '9') break;
        // Tested before multiplying: value is at most 2 to the power 52 from here on, so ten times
        // that plus a digit stays well within 64 bits. A longer number gives -1.
        if (value > (int64_t(1) << 52)) return -1;
        value = value * 10 + (c - '0');
        ++digits;
    }
    return digits ? value : -1;
}

// An argument of a reply as text (an integer written in decimal).
void ArgumentText(CXMsgReply* aReply, int32_t aIndex, Tdes& aOut) {
    aOut.SetLength(0);
    // A missing reply or an index past the last argument leaves aOut empty, and so does an
    // argument that is neither an integer nor a string.
    TXMsgArgument* argument = aReply && aIndex < aReply->GetArgumentCount() ? aReply->GetArgument(aIndex) : nullptr;
    if (!argument) return;
    if (argument->GetType() == TXMsgArgument::EInteger) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(argument->GetInt()));
        aOut.CopyZ(text);
    } else if (argument->GetType() == TXMsgArgument::EString) {
        argument->GetString(aOut);
    }
}

// Rounds up, so that 1 byte counts as 1 KB and 1025 bytes as 2 KB, and caps the result at the
// largest int32_t.
int32_t KiloBytes(int64_t aBytes) {
    const int64_t kb = (aBytes + 1023) / 1024;
    return kb > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(kb);
}

}  // namespace

// ---- the shared part --------------------------------------------------------------------------------------

CTask_ContentDownload::CTask_ContentDownload(CGameEnvironment* aEnvironment, int32_t aService, int32_t aBase,
                                             int32_t aTitle)
    : CProceduralGadget(aEnvironment), iService(aService), iBase(aBase), iTitle(aTitle) {
    iRecord.iRequest = &iServerRequest;
}

// Frees the replies and the transfer here as well, for a task that is destroyed without having
// been closed.
CTask_ContentDownload::~CTask_ContentDownload() {
    DropReplies();
    delete iDownload;
}

void CTask_ContentDownload::Close() {
    // Replies and the transfer are freed on closing rather than held until the task is destroyed.
    // Their pointers become null, so the destructor does not delete them a second time.
    if (IsRunning()) {
        DropReplies();
        delete iDownload;
        iDownload = nullptr;
    }
    CProceduralGadget::Close();
}

// Gives an empty string where GetText has none, so the result can go straight into FillText or
// strchr.
const char* CTask_ContentDownload::Text(int32_t aId) const {
    const char* text = GetText(aId);
    return text ? text : "";
}

// Prepares one server command in iCore and opens the request step; the outcome arrives in
// ChildResult under aCode. Without online services ChildResult runs before this returns and may
// already have moved the task on, so callers must not count on the old state afterwards.
void CTask_ContentDownload::Request(int32_t aCode, const char* aCommand, const Tdes& aText1, const Tdes& aText2,
                                    const Tdes& aTitle, int32_t aStatusText, bool aFlag, bool aQuiet,
                                    CDownloadTarget* aTarget) {
    // Copied because iRecord is given a pointer to the text, while aTitle may be a temporary of
    // the caller.
    iTitleText.Copy(aTitle);
    iRecord.Set(0, iTitleText.PtrZ(), aStatusText, 0);
    CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
    if (!online || !iCore.SetupDownload(*online, &online->Connection(), iService, aCommand, aText1, aText2, aFlag,
                                        aTarget)) {
        // No online services on this unit: the request fails as if refused.
        iRecord.iStatus = KRequestStatusNotAvailable;
        ChildResult(aCode);
        return;
    }
    iRecord.iShowErrors = aQuiet ? 0 : 1;
    if (aQuiet) iCore.iErrorDisplayKind = KQuietDisplay;
    if (aTarget) {
        // The wait dialog shows how much of the file is in.
        iProgress = 0;
        iRecord.iShowProgress = 1;
        iRecord.iProgress = &iProgress;
    }
    OpenStep(CTask_HandleRequest::KGadgetNumber, &iRecord, aCode);
}

// Moves the reply from iRecord into a slot. The record's pointer is cleared so that the slot
// becomes the owner, and the slot's earlier reply is deleted. Returns 0 and changes nothing when
// the record has no reply of this type.
int32_t CTask_ContentDownload::KeepReply(int32_t aSlot) {
    auto* reply = dynamic_cast<CXMsgReply*>(iRecord.iReply);
    if (!reply) return 0;
    iRecord.iReply = nullptr;
    delete iReplies[aSlot];
    iReplies[aSlot] = reply;
    return 1;
}

void CTask_ContentDownload::DropReply(int32_t aSlot) {
    delete iReplies[aSlot];
    iReplies[aSlot] = nullptr;
}

void CTask_ContentDownload::DropReplies() {
    for (int32_t slot = 0; slot < KSlots; ++slot) DropReply(slot);
}

int32_t CTask_ContentDownload::RowCount(int32_t aSlot) const { return TReplyTable(iReplies[aSlot]).RowCount(); }

void CTask_ContentDownload::FlashText(int32_t aText, int32_t aCode) { ShowFlashMessage(Text(aText), aCode); }

// Opens a list of the slot's rows and returns 1, or flashes a message and returns 0 when there is
// nothing to list. With one entry it returns 2, and by then ChildResult has run and may have taken
// several steps or closed the task, so callers act on 0 alone.
int32_t CTask_ContentDownload::ShowList(int32_t aCode, int32_t aSlot, int32_t aTitle) {
    const TReplyTable table(iReplies[aSlot]);
    iList.Reset();
    if (table.RowCount() < 1 || !iList.Load(1, table) || iList.iCount < 1) {
        ShowFlashMessage(Text(KStrNoMatches), KNoMatchesMs);
        return 0;
    }
    iList.iTitle = aTitle;
    // Set for the first list alone; the ways back read it to decide whether to return to that list
    // or to close.
    if (aSlot == 0) iSingleFirst = iList.iCount == 1 ? 1 : 0;
    if (iList.iCount == 1) {
        // One entry: taken as though it had been chosen.
        iList.iChosenRow = 0;
        // ChosenRow looks the choice up by iChosenText, so the text has to be set and not just the
        // row.
        iList.iChosenText.Copy(iList.iEntries[0]);
        ChildResult(aCode);
        return 2;
    }
    OpenStep(KListScreen, &iList, aCode);
    return 1;
}

// Finds the chosen row by comparing its name in column 1, within the first KMaxEntries rows. Of
// two rows with the same name the first is taken. Without a chosen text, or without a row of that
// name, the result is -1, which callers treat as leaving the list.
int32_t CTask_ContentDownload::ChosenRow(int32_t aSlot) const {
    if (iList.iChosenText.ByteLength() == 0) return -1;
    const TReplyTable table(iReplies[aSlot]);
    const int32_t rows = table.RowCount() < TParamsBrowseCountryList::KMaxEntries ? table.RowCount()
                                                                                   : TParamsBrowseCountryList::KMaxEntries;
    for (int32_t row = 0; row < rows; ++row) {
        const Tdes* name = table.Cell(row, 1);
        if (name && CompareCodePoints(*name, iList.iChosenText) == 0) return row;
    }
    return -1;
}

// A column the reply does not have gives empty text, so optional columns need no check by the
// caller.
void CTask_ContentDownload::Cell(int32_t aSlot, int32_t aRow, int32_t aColumn, Tdes& aOut) const {
    aOut.SetLength(0);
    const TReplyTable table(iReplies[aSlot]);
    if (aColumn >= table.ColumnCount()) return;
    if (const Tdes* cell = table.Cell(aRow, aColumn)) aOut.CopyBytes(cell->Ptr(), cell->ByteLength());
}

int64_t CTask_ContentDownload::CellNumber(int32_t aSlot, int32_t aRow, int32_t aColumn) const {
    Tbuf<32> text;
    Cell(aSlot, aRow, aColumn, text);
    return ParseNumber(text);
}

// Takes the chosen row as the file to download: column 0 is the id, 1 the name, 2 the size in
// bytes and 3 a check value, which may be absent. Without an id or a readable size the result is
// false, since the request needs the one and the storage check the other.
bool CTask_ContentDownload::TakeFile(int32_t aSlot) {
    const int32_t row = ChosenRow(aSlot);
    if (row < 0) return false;
    Cell(aSlot, row, 0, iFileId);
    Cell(aSlot, row, 1, iEntryName);
    Cell(aSlot, row, 3, iCheckValue);
    iFileSize = CellNumber(aSlot, row, 2);
    return iFileId.ByteLength() > 0 && iFileSize >= 0;
}

// Asks whether to download, with the size rounded up: 1500 bytes are offered as 2 KB. The heading
// points into iEntryName, so that text must not change while the dialog is open.
void CTask_ContentDownload::Confirm(int32_t aCode, int32_t aTitle) {
    iQueryText.SetLength(0);
    FillText(Tptr(Text(KStrDownloadFree)), {KiloBytes(iFileSize)}, iQueryText);
    iQuery.Set(0, -1, -1, iQueryText.PtrZ(), nullptr);
    iQuery.iFootnoteText = KStrDownloadFreeNote;
    iQuery.iHeadingLiteral = iEntryName.PtrZ();
    iQuery.iAffirmativeText = KStrYes;
    iQuery.iNegativeText = KStrNo;
    (void)aTitle;
    OpenStep(KQueryScreen, &iQuery, aCode);
}

// The dialog has a single button, so its answer carries no choice; the map and catalogue tasks go
// back to the file list after it.
void CTask_ContentDownload::NoRoom(int32_t aCode, int32_t aTitle) {
    iQueryText.SetLength(0);
    FillText(Tptr(Text(KStrNoDownloadRoom)), {KiloBytes(iFileSize)}, iQueryText);
    iQuery.Set(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue, -1, aTitle, iQueryText.PtrZ(),
               nullptr);
    OpenStep(KQueryScreen, &iQuery, aCode);
}

// Looks up the folder and also creates it, so that a transfer can be written there straight away.
void CTask_ContentDownload::FolderOfKind(int32_t aKind, Tdes& aOut) {
    CFileManager::GetDirectoryPath(aKind, &aOut);
    CDownloadManager::MakeFolders(aOut);
}

// Prepares the transfer of the file described by iFileId, iFileSize and iCheckValue, then requests
// it with iDownload as the target. False means that no request was made and no ChildResult will
// come, so the caller must take the next step itself. After true, the answer under aCode has to
// lead to EndDownload.
bool CTask_ContentDownload::Download(int32_t aCode, const char* aCommand, const Tdes& aName, const Tdes& aFolder) {
    delete iDownload;
    iDownload = new CDownloadManager();
    // Cleared so that a failed transfer does not leave the path of an earlier one behind.
    iInstalled.SetLength(0);
    if (!iDownload->Prepare(aName, aFolder, iFileSize, iCheckValue)) {
        delete iDownload;
        iDownload = nullptr;
        iDownloadStatus = KStatusIncomplete;
        return false;
    }
    iDownload->SetProgress(&iProgress);
    Request(aCode, aCommand, iFileId, Tbuf<4>(), iEntryName, KStrBusyDownloading, false, false, iDownload);
    return true;
}

// Settles the transfer once its request has ended. KRequestStatusRunning is the success value
// here, and it remains only if the file is complete and Finish accepts it; otherwise it becomes
// KStatusIncomplete. Finish is called after failures too, with the failed status. The result goes
// to iDownloadStatus because the report that follows uses iRecord again.
void CTask_ContentDownload::EndDownload() {
    int32_t status = iRecord.iStatus;
    if (!iDownload) {
        // Without a transfer there is no file, so even a successful request counts as incomplete.
        iDownloadStatus = status == KRequestStatusRunning ? KStatusIncomplete : status;
        return;
    }
    if (status == KRequestStatusRunning && !iDownload->IsComplete()) status = KStatusIncomplete;
    if (iDownload->Finish(status)) iInstalled.Copy(iDownload->InstalledPath());
    else if (status == KRequestStatusRunning) status = KStatusIncomplete;
    delete iDownload;
    iDownload = nullptr;
    iDownloadStatus = status;
    // Called last, when the file has been accepted and the status and path are set, so that an
    // override can rely on them.
    if (status == KRequestStatusRunning) Installed();
}

// Tells the server the outcome, with the flag set for success. The request is quiet so that a
// failing report puts no error message in front of the outcome shown next.
void CTask_ContentDownload::Report(int32_t aCode, const char* aCommand) {
    Request(aCode, aCommand, iFileId, Tbuf<4>(), iEntryName, KStrBusyConnecting,
            iDownloadStatus == KRequestStatusRunning, true);
}

// Returns 1 after a success, 2 after a cancel and KStatusIncomplete after a broken transfer. Any
// other status flashes nothing and returns 0; the download request itself ran with iShowErrors on.
int32_t CTask_ContentDownload::FlashOutcome() {
    switch (iDownloadStatus) {
        case KRequestStatusRunning: {
            Tbuf<512> text;
            FillText(Tptr(Text(KStrDownloadSucceeded)), iEntryName, text);
            ShowFlashMessage(text.PtrZ(), KFlashCode);
            return 1;
        }
        case KRequestStatusCancelled: FlashText(KStrDownloadAborted); return 2;
        case KStatusIncomplete: FlashText(KStrDownloadFailed); return KStatusIncomplete;
        default: return 0;
    }
}

// ---- maps ---------------------------------------------------------------------------------------------------

CTask_DownloadMap::CTask_DownloadMap(CGameEnvironment* aEnvironment)
    : CTask_ContentDownload(aEnvironment, 7, KBase, KStrDownloadMap) {
    iClassName = "CTask_DownloadMap";
}

void CTask_DownloadMap::Start(void* aParameters) {
    BeginRun(aParameters);
    Step(KBase);
}

// Steps 0, 2 and 6 request the countries, regions and files; steps 1, 3 and 7 list them from slots
// 0, 1 and 2. Steps 4 and 5 narrow a region to a city, 8 and 15 are the dialogs before the
// transfer, 12 asks for the file's name and folder, and 14 reports. Step 13, the transfer, is
// started from ChildResult and so has no case here.
void CTask_DownloadMap::Step(int32_t aCode) {
    const Tbuf<4> none;
    switch (aCode - KBase) {
        case 0:
            iEntryName.SetLength(0);
            DropReplies();
            Request(aCode, "glr", none, none, Tptr(Text(KStrDownloadMap)), KStrBusyConnecting);
            return;
        case 1:
            if (ShowList(aCode, 0, KStrDownloadMap) == 0) Close();
            return;
        case 2:
            Request(aCode, "glc", iCountryId, none, iEntryName, KStrBusyConnecting);
            return;
        case 3:
            if (ShowList(aCode, 1, KStrDownloadMap) == 0) Close();
            return;
        case 4:
            iQueryText.SetLength(0);
            FillText(Tptr(Text(KStrDownloadMapQuestion)), iRegionName, iQueryText);
            iQuery.Set(0, -1, -1, iQueryText.PtrZ(), nullptr);
            iQuery.iAffirmativeText = KStrDownloadCityBtn;
            iQuery.iNegativeText = KStrDownloadAreaBtn;
            OpenStep(KQueryScreen, &iQuery, aCode);
            return;
        case 5:
            iInput.Reset(1);
            iInput.iTitle.CopyZ(Text(KStrDownloadCity));
            iInput.SetLengths(1, KMaxCity);
            OpenStep(KInputScreen, &iInput, aCode);
            return;
        case 6:
            // An empty city stands for the whole region, and the title then shows the region's
            // name instead.
            Request(aCode, "glm", iRegionId, iCity, iCity.ByteLength() ? static_cast<const Tdes&>(iCity) : iRegionName,
                    KStrBusyConnecting);
            return;
        case 7:
            if (ShowList(aCode, 2, KStrDownloadFile) == 0) {
                DropReply(2);
                Step(KBase + 3);
            }
            return;
        case 8: Confirm(aCode, KStrDownloadMap); return;
        case 12: Request(aCode, "gmc", iFileId, none, iEntryName, KStrBusyDownloading); return;
        case 14: Report(aCode, "mda"); return;
        case 15: NoRoom(aCode, KStrDownloadMap); return;
        default: return;
    }
}

// Failed requests fall back by depth: without countries the task closes, without regions it
// returns to the countries, and without files it returns to the regions.
void CTask_DownloadMap::ChildResult(int32_t aCode) {
    switch (aCode - KBase) {
        case 0:
            if (Succeeded() && KeepReply(0)) Step(KBase + 1);
            else Close();
            return;
        case 1: {
            const int32_t row = ChosenRow(0);
            if (row < 0) return Close();
            Cell(0, row, 0, iCountryId);
            Cell(0, row, 1, iEntryName);
            if (iCountryId.ByteLength() == 0) return Close();
            Step(KBase + 2);
            return;
        }
        case 2:
            if (Succeeded() && KeepReply(1)) Step(KBase + 3);
            else BackToCountries();
            return;
        case 3: {
            const int32_t row = ChosenRow(1);
            if (row < 0) return BackToCountries();
            Cell(1, row, 0, iRegionId);
            Cell(1, row, 1, iRegionName);
            if (iRegionId.ByteLength() == 0) return Close();
            // Cleared so that a city typed for an earlier region is not sent with this one.
            iCity.SetLength(0);
            // A number of 1 or more in column 2 offers the choice between city and area. With 0,
            // or a cell without a number, which reads as -1, the task asks for the city's name
            // directly.
            Step(CellNumber(1, row, 2) >= 1 ? KBase + 4 : KBase + 5);
            return;
        }
        case 4:
            // City (the first answer) asks for the city's name; area, the
            // second answer, takes the whole region.
            if (iQuery.iAnswerAffirmative) return Step(KBase + 5);
            iCity.SetLength(0);
            Step(KBase + 6);
            return;
        case 5:
            if (iInput.iCancelled) return Step(KBase + 3);
            // Keeps the city within KMaxCity bytes, the same limit the input screen was given.
            iCity.Copy(Tptr(iInput.iText.Ptr(), iInput.iText.ByteLength() < KMaxCity ? iInput.iText.ByteLength()
                                                                                        : KMaxCity));
            Step(KBase + 6);
            return;
        case 6:
            if (Succeeded() && KeepReply(2)) Step(KBase + 7);
            else Step(KBase + 3);
            return;
        case 7:
            // Leaving the file list goes back to the regions. Its reply is dropped because the
            // files belong to the region just left.
            if (ChosenRow(2) < 0) {
                DropReply(2);
                return Step(KBase + 3);
            }
            if (!TakeFile(2)) return Close();
            // Space is checked before the question, so that nobody is asked to confirm a file that
            // cannot be stored.
            Step(CDownloadManager::HasStorageSpace(iFileSize) ? KBase + 8 : KBase + 15);
            return;
        case 8:
            // Both a no and a cancel show the file list again, whose reply is still in slot 2.
            if (iQuery.iAnswerAffirmative && !iQuery.iAnswerCancelled) Step(KBase + 12);
            else Step(KBase + 7);
            return;
        case 15: Step(KBase + 7); return;
        case 12: {
            if (!Succeeded()) {
                iRecord.Set(0, nullptr, -1, 0);
                return Close();
            }
            // This reply stays in iRecord, so its texts are copied out before Download sends the
            // next request through the same record.
            auto* reply = dynamic_cast<CXMsgReply*>(iRecord.iReply);
            Tbuf<128> name, folder;
            ArgumentText(reply, 0, name);
            ArgumentText(reply, 1, folder);
            // Both a file name and a folder are needed to go on. Over a phone connection a general
            // message is flashed with a code of its own; otherwise the message names the entry.
            if (name.ByteLength() == 0 || folder.ByteLength() == 0) {
                CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
                const bool phone = online && online->Connection().GetType() == KConnectionPhone;
                if (phone) {
                    FlashText(KStrCommErrorGeneral, KFlashCodePhone);
                } else {
                    Tbuf<512> text;
                    FillText(Tptr(Text(KStrCommErrorConnFailed)), iEntryName, text);
                    ShowFlashMessage(text.PtrZ(), KFlashCode);
                }
                return Close();
            }
            // The map goes into a folder of its own below the data folder;
            // a folder that is not one plain name is refused.
            Tbuf<512> target;
            if (CDownloadManager::IsPlainName(folder)) {
                // A folder called "north" gives the storage root followed by north and a
                // backslash.
                CFileManager::StorageRoot(0, target);
                target.Append(folder);
                target.AppendChar('\\');
            }
            if (target.ByteLength() == 0 || !Download(KBase + 13, "gmd", name, target)) {
                iRecord.iStatus = KStatusIncomplete;
                Step(KBase + 14);
            }
            return;
        }
        case 13:
            EndDownload();
            Step(KBase + 14);
            return;
        case 14:
            iRecord.Set(0, nullptr, -1, 0);
            // A success ends the task; any other outcome shows the file list again for another
            // choice.
            if (FlashOutcome() == 1) return Close();
            Step(KBase + 7);
            return;
        default: return;
    }
}

void CTask_DownloadMap::BackToCountries() {
    // A country list of one entry was never shown: going back to it would
    // take the same country again, so the task ends instead.
    if (iSingleFirst) Close();
    else Step(KBase + 1);
}

// ---- points of interest, voices, colour schemes ----------------------------------------------------------

CTask_CatalogueDownload::CTask_CatalogueDownload(CGameEnvironment* aEnvironment, const TFlow& aFlow)
    : CTask_ContentDownload(aEnvironment, aFlow.iService, aFlow.iBase, aFlow.iTitle), iFlow(aFlow) {}

void CTask_CatalogueDownload::Start(void* aParameters) {
    BeginRun(aParameters);
    Step(iBase);
}

// False, for an id that is not one plain name, keeps the file from being requested at all; the
// caller then goes on to the report step.
bool CTask_CatalogueDownload::Destination(Tdes& aName, Tdes& aFolder) {
    // The file's id names it; it goes to the folder of its type, else it
    // stays in the download folder.
    aName.Copy(iFileId);
    const int32_t kind = CFileManager::DirectoryKindOfType(CFileManager::TypeOfPath(aName));
    // Kind 1 is treated like an unknown type, so both end up in the download folder.
    FolderOfKind(kind > 0 && kind != 1 ? kind : KFolderDownload, aFolder);
    return CDownloadManager::IsPlainName(aName);
}

// Drops the file list and returns to the first list. The task closes instead when the file list is
// itself the first one, or when the first list had a single entry, which would be chosen again at
// once.
void CTask_CatalogueDownload::BackFromFiles() {
    DropReply(FileSlot());
    if (!iFlow.iSecondList || iSingleFirst) return Close();
    Step(iBase + 1);
}

// Steps 0 and 1 are common to the flows, and the later numbers come from iFlow. Steps 2 and 3
// belong to the second list and are tested together with it, because the colour schemes have no
// second list and use step 2 for something else.
void CTask_CatalogueDownload::Step(int32_t aCode) {
    const Tbuf<4> none;
    const int32_t step = aCode - iBase;
    if (step == 0) {
        iEntryName.SetLength(0);
        // ShowList sets this only once it has entries to show, so the value of an earlier run must
        // not remain.
        iSingleFirst = 0;
        DropReplies();
        Request(aCode, iFlow.iFirstList, none, none, Tptr(Text(iTitle)), KStrBusyConnecting);
    } else if (step == 1) {
        const int32_t shown = ShowList(aCode, 0, iFlow.iFirstTitle);
        if (shown == 0) Close();
    } else if (step == 2 && iFlow.iSecondList) {
        Request(aCode, iFlow.iSecondList, iFirstId, none, iEntryName, KStrBusyConnecting);
    } else if (step == 3 && iFlow.iSecondList) {
        if (ShowList(aCode, 1, iFlow.iSecondTitle) == 0) {
            // The voice task ends with an empty voice list; the others go back.
            if (iService == 11) Close();
            else BackFromFiles();
        }
    } else if (step == iFlow.iConfirm) {
        Confirm(aCode, iTitle);
    } else if (step == iFlow.iNoRoom) {
        NoRoom(aCode, iTitle);
    } else if (step == iFlow.iReportStep) {
        Report(aCode, iFlow.iReport);
    }
}

void CTask_CatalogueDownload::ChildResult(int32_t aCode) {
    const int32_t step = aCode - iBase;
    // The file list is step 3 when it follows another list and step 1 when it stands alone. The
    // branch for step 1 with a second list is tested earlier, so step 1 reaches the files branch
    // only in a flow with one list.
    const int32_t files = iFlow.iSecondList ? iBase + 3 : iBase + 1;
    if (step == 0) {
        if (Succeeded() && KeepReply(0)) Step(iBase + 1);
        else Close();
    } else if (step == 1 && iFlow.iSecondList) {
        const int32_t row = ChosenRow(0);
        if (row < 0) return Close();
        Cell(0, row, 0, iFirstId);
        Cell(0, row, 1, iEntryName);
        if (iFirstId.ByteLength() == 0) return Close();
        Step(iBase + 2);
    } else if (step == 2 && iFlow.iSecondList) {
        if (Succeeded() && KeepReply(1)) Step(iBase + 3);
        else BackFromFiles();
    } else if (aCode == files) {
        const int32_t slot = FileSlot();
        if (ChosenRow(slot) < 0) {
            if (!iFlow.iSecondList) return Close();
            return BackFromFiles();
        }
        if (!TakeFile(slot)) return Close();
        Step(CDownloadManager::HasStorageSpace(iFileSize) ? iBase + iFlow.iConfirm : iBase + iFlow.iNoRoom);
    } else if (step == iFlow.iConfirm) {
        if (!iQuery.iAnswerAffirmative || iQuery.iAnswerCancelled) return Step(files);
        Tbuf<128> name;
        Tbuf<512> folder;
        if (!Destination(name, folder) || !Download(iBase + iFlow.iGet, iFlow.iDownload, name, folder)) {
            // Set here as well, because Download does not run when Destination refuses the name
            // and so leaves no status. The report then tells the server of a failure.
            iDownloadStatus = KStatusIncomplete;
            Step(iBase + iFlow.iReportStep);
        }
    } else if (step == iFlow.iNoRoom) {
        Step(files);
    } else if (step == iFlow.iGet) {
        EndDownload();
        Step(iBase + iFlow.iReportStep);
    } else if (step == iFlow.iReportStep) {
        iRecord.Set(0, nullptr, -1, 0);
        if (FlashOutcome() == 1) return Close();
        // Any other outcome shows the file list again.
        if (ShowList(files, FileSlot(), iFlow.iSecondList ? iFlow.iSecondTitle : iFlow.iFirstTitle) == 0) Close();
    }
}

// Two lists: the reply to "glc" gives the groups, and "glp" then asks for the files of the chosen
// one.
CTask_DownloadPoi::CTask_DownloadPoi(CGameEnvironment* aEnvironment)
    : CTask_CatalogueDownload(aEnvironment, {8, KBase, KStrDownloadPoi, "glc", KStrDownloadPoi, "glp",
                                             KStrDownloadPoi, "gp", "pda", 4, 10, 8, 9}) {
    iClassName = "CTask_DownloadPoi";
}

// The null second list makes the reply to "glo" the file list itself, so a file is already chosen
// at step 1.
CTask_DownloadScheme::CTask_DownloadScheme(CGameEnvironment* aEnvironment)
    : CTask_CatalogueDownload(aEnvironment, {9, KBase, KStrDownloadScheme, "glo", KStrDownloadFile, nullptr, 0,
                                             "gc", "cda", 2, 8, 6, 7}) {
    iClassName = "CTask_DownloadScheme";
}

// Two lists as for the points of interest, but the file goes where VoicePackOf says, and the new
// voice is selected after the download.
CTask_DownloadVoice::CTask_DownloadVoice(CGameEnvironment* aEnvironment)
    : CTask_CatalogueDownload(aEnvironment, {11, KBase, KStrDownloadVoice, "gll", KStrDownloadVoice, "glv",
                                             KStrDownloadFile, "gv", "vda", 4, 10, 8, 9}) {
    iClassName = "CTask_DownloadVoice";
}

void CTask_DownloadVoice::Start(void* aParameters) {
    // A voice needs a free voice number to go under.
    bool free = false;
    // Looks from the last number down and stops at the first one without a pack. The number found
    // is not kept: the pack's number comes from the chosen file's id.
    for (int32_t number = KLastFreeNumber; number >= KFirstFreeNumber && !free; --number)
        if (CFileManager::FindVoicePack(number).ByteLength() == 0) free = true;
    if (!free) {
        BeginRun(aParameters);
        ShowFlashMessage(Text(KStrErrorMaxVoicesReached), KNoMatchesMs);
        Close();
        return;
    }
    CTask_CatalogueDownload::Start(aParameters);
}

// Derives the pack's name and folder from the voice number: 7 gives data07.chk and 123 gives
// data123.chk. Text without a number, a number of KVoiceNumberCount or more, and a computer voice
// are refused, with aVoice left at -1 and no folder created.
bool CTask_DownloadVoice::VoicePackOf(const Tdes& aNumber, int32_t& aVoice, Tdes& aName, Tdes& aFolder) {
    // The voice's id is its voice number, which names its pack.
    const int64_t number = ParseNumber(aNumber);
    aVoice = -1;
    if (number < 0 || number >= CVoiceManager::KVoiceNumberCount || CVoiceManager::IsComputerVoiceNumber(int32_t(number)))
        return false;
    aVoice = int32_t(number);
    char name[32];
    std::snprintf(name, sizeof name, number < 100 ? "data%02d.chk" : "data%d.chk", int(number));
    aName.CopyZ(name);
    FolderOfKind(KFolderVoices, aFolder);
    return true;
}

// Makes a newly stored voice the selected one. Selection works by table index and not by voice
// number, so the index is searched first. The pack is refreshed even when the table does not have
// the number, but then nothing is selected.
void CTask_DownloadVoice::TakeNewVoice(CGameEnvironment* aEnvironment, int32_t aVoice) {
    CVoiceManager* voices = aEnvironment ? aEnvironment->GetVoiceManager() : nullptr;
    if (!voices || aVoice < 0) return;
    int32_t index = -1;
    for (int32_t i = 0; i < GetVoiceTableSize() && index < 0; ++i)
        if (VoiceNumberOfIndex(i) == aVoice) index = i;
    voices->RefreshVoicePack(aVoice);
    if (index < 0) return;
    voices->SetSelectedVoice(index);
    voices->SelectVoice(index, 1);
}

// Runs before the transfer starts and leaves the number in iVoiceNumber, where Installed finds it
// once the file is in place.
bool CTask_DownloadVoice::Destination(Tdes& aName, Tdes& aFolder) {
    return VoicePackOf(iFileId, iVoiceNumber, aName, aFolder);
}

void CTask_DownloadVoice::Installed() { TakeNewVoice(iEnvironment, iVoiceNumber); }

// ---- a new software version ----------------------------------------------------------------------------

CTask_DownloadVersionNumber::CTask_DownloadVersionNumber(CGameEnvironment* aEnvironment)
    : CTask_ContentDownload(aEnvironment, 10, KBase, KStrDownloadUpgrade) {
    iClassName = "CTask_DownloadVersionNumber";
}

void CTask_DownloadVersionNumber::Start(void* aParameters) {
    BeginRun(aParameters);
    Step(KBase);
}

// The reply to step 0 leads to one of four dialogs: 1 and 2 only inform, 3 offers the file and 6
// says that there is no room for it. Only a yes to 3 goes on to the transfer in step 4 and the
// report in step 5.
void CTask_DownloadVersionNumber::Step(int32_t aCode) {
    const Tbuf<4> none;
    switch (aCode - KBase) {
        case 0:
            DropReplies();
            iVersion.SetLength(0);
            iFileName.SetLength(0);
            Request(aCode, "gum", none, none, Tptr(Text(KStrDownloadUpgrade)), KStrBusyConnecting);
            return;
        case 1:
            iQueryText.SetLength(0);
            FillText(Tptr(Text(KStrUpgradeAvailable)), iVersion, iQueryText);
            iQuery.Set(TParamsQueryGadget::KSingleContinue, -1, KStrPelmarRuzevu, iQueryText.PtrZ(), nullptr);
            OpenStep(KQueryScreen, &iQuery, aCode);
            return;
        case 2: {
            Tbuf<128> device;
            GetDeviceName(device);
            iQueryText.SetLength(0);
            FillText(Tptr(Text(KStrYouAreUpToDate)), device, iQueryText);
            iQuery.Set(TParamsQueryGadget::KSingleContinue, -1, KStrPelmarRuzevu, iQueryText.PtrZ(), nullptr);
            OpenStep(KQueryScreen, &iQuery, aCode);
            return;
        }
        case 3: {
            // The offer's first sentence with the version, then the size.
            const char* offer = Text(KStrUpgradeAvailable);
            // The sentence is cut before the version is filled in, so that a dot within the
            // version, as in 2.5, does not end it. A text without a dot is used whole.
            const char* stop = std::strchr(offer, '.');
            Tbuf<256> first;
            first.CopyBytes(reinterpret_cast<const uint8_t*>(offer),
                            stop ? int32_t(stop - offer + 1) : int32_t(std::strlen(offer)));
            Tbuf<256> part1, part2;
            FillText(first, iVersion, part1);
            FillText(Tptr(Text(KStrDownloadFree)), {KiloBytes(iFileSize)}, part2);
            iQueryText.Copy(part1);
            iQueryText.AppendChar('|');
            iQueryText.Append(part2);
            iQuery.Set(0, -1, KStrDownloadUpgrade, iQueryText.PtrZ(), nullptr);
            iQuery.iFootnoteText = KStrDownloadFreeNote;
            OpenStep(KQueryScreen, &iQuery, aCode);
            return;
        }
        case 4: {
            Tbuf<512> folder;
            FolderOfKind(KFolderDownload, folder);
            // Download and Report take the file and its title from iFileId and iEntryName. In the
            // other tasks these come from a chosen row; here there is no list, so they are filled
            // from the reply's texts.
            iFileId.Copy(iFileName);
            iEntryName.Copy(iVersion);
            iCheckValue.SetLength(0);
            // When the transfer cannot be prepared the task ends here, without a report.
            if (iFileName.ByteLength() == 0 || !Download(aCode, "gud", iFileName, folder)) Close();
            return;
        }
        case 5: Report(aCode, "uda"); return;
        case 6: {
            iQueryText.SetLength(0);
            FillText(Tptr(Text(KStrNoDownloadRoom)), {KiloBytes(iFileSize)}, iQueryText);
            iQuery.Set(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue, -1, KStrDownloadUpgrade,
                       iQueryText.PtrZ(), nullptr);
            OpenStep(KQueryScreen, &iQuery, aCode);
            return;
        }
        default: return;
    }
}

void CTask_DownloadVersionNumber::ChildResult(int32_t aCode) {
    switch (aCode - KBase) {
        case 0: {
            if (!Succeeded()) return Close();
            auto* reply = dynamic_cast<CXMsgReply*>(iRecord.iReply);
            Tbuf<32> count, size;
            ArgumentText(reply, 0, count);
            // This number decides the way on: below 1 there is nothing newer, 1 only announces the
            // version, and from 2 on the reply also names the file and its size.
            const int64_t n = ParseNumber(count);
            ArgumentText(reply, 1, iVersion);
            if (n < 1) return Step(KBase + 2);
            if (n == 1) {
                iRecord.Set(0, nullptr, -1, 0);
                return Step(KBase + 1);
            }
            ArgumentText(reply, 2, iFileName);
            ArgumentText(reply, 3, size);
            iFileSize = ParseNumber(size);
            // The rest of the manifest (a check value) when the server gives one.
            ArgumentText(reply, 4, iCheckValue);
            KeepReply(0);
            // Without a readable size neither the storage check nor the offer has a number to work
            // with.
            if (iFileSize < 0) return Close();
            Step(CDownloadManager::HasStorageSpace(iFileSize) ? KBase + 3 : KBase + 6);
            return;
        }
        case 1:
        case 2:
        case 6: Close(); return;
        case 3:
            if (iQuery.iAnswerAffirmative && !iQuery.iAnswerCancelled) Step(KBase + 4);
            else Close();
            return;
        case 4:
            // Must come before the report, which reads the iDownloadStatus set here.
            EndDownload();
            Step(KBase + 5);
            return;
        case 5:
            iRecord.Set(0, nullptr, -1, 0);
            // There is no list to return to, so a status that FlashOutcome has no message for is
            // flashed as a failure, and the task closes after any outcome.
            if (FlashOutcome() == 0) FlashText(KStrDownloadFailed);
            Close();
            return;
        default: return;
    }
}

// Registers a maker for each task under its gadget number. A maker creates a new task on every
// call and keeps no pointer to it.
void AddDownloadTaskClasses() {
    AddScreenClass(CTask_DownloadMap::KGadgetNumber,
                   [](CGameEnvironment& aEnvironment) -> CGadget* { return new CTask_DownloadMap(&aEnvironment); });
    AddScreenClass(CTask_DownloadPoi::KGadgetNumber,
                   [](CGameEnvironment& aEnvironment) -> CGadget* { return new CTask_DownloadPoi(&aEnvironment); });
    AddScreenClass(CTask_DownloadVoice::KGadgetNumber,
                   [](CGameEnvironment& aEnvironment) -> CGadget* { return new CTask_DownloadVoice(&aEnvironment); });
    AddScreenClass(CTask_DownloadScheme::KGadgetNumber,
                   [](CGameEnvironment& aEnvironment) -> CGadget* { return new CTask_DownloadScheme(&aEnvironment); });
    AddScreenClass(CTask_DownloadVersionNumber::KGadgetNumber, [](CGameEnvironment& aEnvironment) -> CGadget* {
        return new CTask_DownloadVersionNumber(&aEnvironment);
    });
}
