/*
 * Runs one download as a small chain of steps over a record owned by the opener. Start picks the
 * download step or the no-room step; the download step builds a request in iCore, opens the
 * request task on it, and ChildResult then has Evaluate settle the outcome before the report step
 * reuses the same iCore and iRequest. Evaluate must come first, because the report is built from
 * the status it writes into the record. The download client lives only between BuildDownload and
 * EndClient, and nearly every way out passes through EndClient.
 */
#include "tasks/script/DownloadScreen.h"

#include <cstring>
#include <strings.h>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/TextUtil.h"
#include "platform/FileSystem.h"
#include "tasks/ContentDownload.h"
#include "tasks/DownloadTasks.h"
#include "ui/factory/GadgetFactory.h"

namespace {

enum : int32_t { KStrDownloadAborted = 1198, KStrDownloadFailed = 1200 };
enum : int32_t { KFlashCode = 4502, KFlashCodeError = 4500 };
enum : int32_t { KStatusSucceeded = 1, KStatusAborted = 2, KStatusIncomplete = 15 };
// Evaluate shows its own message for each failure, so an error display by the request core would
// tell the user twice.
constexpr int32_t KQuietDisplay = 2;  // the request core keeps a failure silent: the screen tells it
constexpr int32_t KFolderDownload = 15;
constexpr int32_t KFirstContentService = 7, KLastContentService = 11;
constexpr int32_t KSecureDataService = 29;

bool Same(const std::string& aText, const char* aWord) { return strcasecmp(aText.c_str(), aWord) == 0; }

// A folder of a kind as a device path, made when missing; false when it
// cannot be had.
bool MadeFolder(int32_t aKind, Tdes& aOut) {
    // An empty path means the kind has no folder. The folder is looked up again after MakeFolders,
    // so a creation that failed also gives false.
    CFileManager::GetDirectoryPath(aKind, &aOut);
    if (aOut.ByteLength() == 0) return false;
    CDownloadManager::MakeFolders(aOut);
    TOsPath path(aOut);
    return !path.IsEmpty() && platform::IsFolder(path.Get());
}

}  // namespace

CDownloadGadget::CDownloadGadget(CGameEnvironment* aEnvironment) : CProceduralGadget(aEnvironment) {
    iClassName = "CDownloadGadget";
    iProgressText.CopyZ("100 %");
    // The record points at iServerRequest, which wraps iCore, so BuildDownload and BuildReport
    // only have to refill iCore to change what the request task sends.
    iRequest.iRequest = &iServerRequest;
}

CDownloadGadget::~CDownloadGadget() { delete iDownload; }

// Both folders are created as a side effect, and failing to get either counts as no room. A size
// of zero or less asks for the margin alone.
bool CDownloadGadget::HasRoom(int32_t aSizeKb) {
    Tbuf<512> scripts;
    Tbuf<512> resources;
    if (!MadeFolder(KScriptFolderKind, scripts) || !MadeFolder(KResourceFolderKind, resources)) return false;
    const int64_t free = int64_t(DiskFreeKb(resources));
    // The comparison is strict: a size of 400 with the margin of 100 needs at least 501 KB free,
    // as 500 leaves 0. The 64-bit sum keeps a huge size from overflowing.
    return free - (int64_t(aSizeKb > 0 ? aSizeKb : 0) + KRoomMarginKb) > 0;
}

void CDownloadGadget::Start(void* aParameters) {
    BeginRun(aParameters);
    iRecord = static_cast<TParamsDownloadGadget*>(aParameters);
    // The gadget can be started again, so the close request and the installed path of an earlier
    // run are cleared first.
    iClosePending = 0;
    iInstalled.SetLength(0);
    if (!iRecord) {
        Close();
        return;
    }
    Step(HasRoom(iRecord->iSize) ? KStepDownload : KStepNoRoom);
}

void CDownloadGadget::Step(int32_t aCode) {
    if (!iRecord) return;
    switch (aCode) {
        case KStepDownload:
            iProgress = 0;
            // Set comes before BuildDownload, and the display fields are filled in after it, just
            // before the step opens.
            iRequest.Set(0, iRecord->iTitle.c_str(), iRecord->iBusyText, iRecord->iSize);
            if (!BuildDownload()) {
                // Nothing could be asked for: a failure the record's text tells.
                EndClient(KStatusIncomplete);
                // An error text of -1 means the opener wants no message.
                if (iRecord->iErrorText != -1) ShowFlashMessage(GetText(iRecord->iErrorText), KFlashCodeError);
                // This path closes without a report, since no request ever went out.
                iRecord->iStatus = TParamsDownloadGadget::EStatusFailed;
                Close();
                return;
            }
            iRequest.iShowErrors = 0;
            iCore.iErrorDisplayKind = KQuietDisplay;
            iRequest.iShowProgress = 1;
            // The client gets the same address through SetProgress, so what it writes while bytes
            // arrive is what the request record shows.
            iRequest.iProgress = &iProgress;
            OpenStep(CTask_HandleRequest::KGadgetNumber, &iRequest, aCode);
            return;
        case KStepReport: {
            // Without a content kind there is no command to report under, so the run ends here.
            if (iRecord->iContentKind.empty()) {
                Close();
                return;
            }
            // Evaluate has already set the status, and whatever is not completed, a stop by the
            // user included, is reported as not succeeded.
            const bool succeeded = iRecord->iStatus == TParamsDownloadGadget::EStatusCompleted;
            iRequest.Set(0, iRecord->iTitle.c_str(), iRecord->iBusyText, 0);
            BuildReport(succeeded);
            iRequest.iShowErrors = 0;
            iCore.iErrorDisplayKind = KQuietDisplay;
            OpenStep(CTask_HandleRequest::KGadgetNumber, &iRequest, aCode);
            return;
        }
        case KStepNoRoom:
            iRecord->iStatus = TParamsDownloadGadget::EStatusOther;
            // The close waits for the next Update, so the gadget does not close inside the Start
            // call that led here.
            iClosePending = 1;
            return;
        default: return;
    }
}

void CDownloadGadget::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KStepDownload:
            // The report step follows a failed or stopped download as well as a good one.
            Evaluate();
            Step(KStepReport);
            return;
        case KStepReport:
            // Stopping the report stops the whole download.
            if (iRequest.iStatus == KStatusAborted) Evaluate();
            Close();
            return;
        default: return;
    }
}

void CDownloadGadget::Update() {
    if (iClosePending) Close();
}

void CDownloadGadget::Close() {
    iClosePending = 0;
    // A client still present here was not completed by Evaluate, so it is finished with status 0
    // and deleted.
    if (IsRunning()) EndClient(0);
    CProceduralGadget::Close();
}

// Decides the file name and folder from the record, trying the voice case, then the resource pack,
// then the file type. False stops the download before a client is made.
bool CDownloadGadget::Destination(Tdes& aName, Tdes& aFolder) {
    // Evaluate takes a new voice when this is 0 or more, so a number left by an earlier voice
    // download must not survive.
    iVoice = -1;
    const Tptr id(iRecord->iContentId.c_str());
    if (Same(iRecord->iServiceCommand, "gv") || Same(iRecord->iContentKind, "vda"))
        return CTask_DownloadVoice::VoicePackOf(id, iVoice, aName, aFolder);
    if (Same(iRecord->iContentGroup, "SCommonRes")) {
        // A script's resource pack: "<family>_<version>.chk".
        if (iRecord->iContentId.size() + 4 > size_t(aName.MaxLength())) return false;
        // The length test above leaves space for these four characters: with a limit of 128, an id
        // may have up to 124.
        aName.Copy(id);
        aName.Append(Tptr(".chk"));
        return CDownloadManager::IsPlainName(aName) && MadeFolder(KResourceFolderKind, aFolder);
    }
    if (iRecord->iContentId.size() > size_t(aName.MaxLength())) return false;
    aName.Copy(id);
    // The name comes from the record and is joined to a folder, so it must pass IsPlainName before
    // a folder is made for it.
    if (!CDownloadManager::IsPlainName(aName)) return false;
    const int32_t kind = CFileManager::DirectoryKindOfType(CFileManager::TypeOfPath(aName));
    // A kind of 0 or less, or kind 1, falls back to the download folder.
    return MadeFolder(kind > 0 && kind != 1 ? kind : KFolderDownload, aFolder);
}

bool CDownloadGadget::BuildDownload() {
    // A client left from an earlier attempt is ended first, as the pointer is overwritten below.
    EndClient(0);
    CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
    // A download from a plain address is not offered by these services.
    if (!online || !iRecord->iFurtherText.empty()) return false;
    Tbuf<128> name;
    Tbuf<512> folder;
    if (!Destination(name, folder)) return false;
    iDownload = new CDownloadManager();
    // The record gives the size in KiB: the file is at most that.
    const int64_t most = iRecord->iSize > 0 ? int64_t(iRecord->iSize) * 1024 : int64_t(1) << 40;
    // The client already exists at this point, so a refusal has to end it before returning.
    if (!iDownload->PrepareUpTo(name, folder, most)) {
        EndClient(0);
        return false;
    }
    iDownload->SetProgress(&iProgress);
    const Tptr id(iRecord->iContentId.c_str());
    const Tptr argument(iRecord->iArgument.c_str());
    const int32_t service = iRecord->iServiceNumber;
    // Services 7 to 11 try their own download first. If SetupDownload declines, or for another
    // service number, the general data download below is built instead.
    if (service >= KFirstContentService && service <= KLastContentService &&
        iCore.SetupDownload(*online, &online->Connection(), service, iRecord->iServiceCommand.c_str(), id, argument,
                            iRecord->iFlag == 0, iDownload))
        return true;
    // The data download: the content id, its group and the argument.
    iCore.Setup(&online->Connection(), service, CRequest::ETypeServiceDownload,
                service == KSecureDataService ? "odp" : "dd", iRecord->iServiceCommand.c_str());
    iCore.AddTextArgument(id);
    iCore.AddTextArgument(iRecord->iContentGroup.c_str());
    iCore.AddTextArgument(argument);
    // The client must be attached here by hand, whereas SetupDownload above receives it as an
    // argument.
    iCore.iStream = iDownload;
    iDownload->ClassifyContent(service, iCore.iServiceCode, iCore.iCommandCode);
    return true;
}

// Mirrors the choice in BuildDownload, but the command is the content kind instead of the service
// command, and no client is passed because no file is expected.
void CDownloadGadget::BuildReport(bool aSucceeded) {
    CEnvironmentOnline* online = iEnvironment ? iEnvironment->Online() : nullptr;
    if (!online) return;
    const Tptr id(iRecord->iContentId.c_str());
    const int32_t service = iRecord->iServiceNumber;
    if (service >= KFirstContentService && service <= KLastContentService &&
        iCore.SetupDownload(*online, &online->Connection(), service, iRecord->iContentKind.c_str(), id, Tptr(""),
                            aSucceeded, nullptr))
        return;
    iCore.Setup(&online->Connection(), service, CRequest::ETypeServiceQuery,
                service == KSecureDataService ? "odp" : "dd", iRecord->iContentKind.c_str());
    iCore.AddTextArgument(id);
    iCore.AddTextArgument(iRecord->iContentGroup.c_str());
    // As the content services' reports: "0" for a file that arrived.
    iCore.AddTextArgument(aSucceeded ? "0" : "1");
}

// Finishes and deletes the client. Clearing the pointer lets this be called repeatedly, as
// Evaluate and then Close do.
void CDownloadGadget::EndClient(int32_t aStatus) {
    if (!iDownload) return;
    iDownload->Finish(aStatus);
    delete iDownload;
    iDownload = nullptr;
}

void CDownloadGadget::FlashWithName(int32_t aText) {
    Tbuf<512> text;
    const char* format = GetText(aText);
    FillText(Tptr(format ? format : ""), Tptr(iRecord->iTitle.c_str()), text);
    ShowFlashMessage(text.PtrZ(), KFlashCode);
}

void CDownloadGadget::Evaluate() {
    // A copy, because a success whose file turns out incomplete is turned into KStatusIncomplete
    // below without changing the request record.
    int32_t status = iRequest.iStatus;
    if (status == KStatusSucceeded) {
        // The request succeeding is not enough: the client must hold the complete file and Finish
        // must accept it.
        if (iDownload && iDownload->IsComplete() && iDownload->Finish(KStatusSucceeded)) {
            // The path belongs to the client, so it is copied before EndClient deletes it.
            iInstalled.Copy(iDownload->InstalledPath());
            EndClient(0);
            iProgress = 100;
            iRecord->iStatus = TParamsDownloadGadget::EStatusCompleted;
            if (iVoice >= 0) CTask_DownloadVoice::TakeNewVoice(iEnvironment, iVoice);
            return;
        }
        status = KStatusIncomplete;
    }
    // Whatever came in goes: nothing half-installed stays.
    EndClient(status);
    if (status == KStatusAborted) {
        FlashWithName(KStrDownloadAborted);
        iRecord->iStatus = TParamsDownloadGadget::EStatusCancelled;
    } else if (status == KStatusIncomplete) {
        FlashWithName(KStrDownloadFailed);
        iRecord->iStatus = TParamsDownloadGadget::EStatusFailed;
    } else {
        // Other failures use the opener's text, while the two cases above use fixed texts with the
        // title filled in.
        if (iRecord->iErrorText != -1) ShowFlashMessage(GetText(iRecord->iErrorText), KFlashCodeError);
        iRecord->iStatus = TParamsDownloadGadget::EStatusFailed;
    }
}

namespace {
CGadget* NewDownloadGadget(CGameEnvironment& aEnvironment) { return new CDownloadGadget(&aEnvironment); }
}  // namespace

void AddDownloadScreenClass() { AddScreenClass(CDownloadGadget::KGadgetNumber, &NewDownloadGadget); }
