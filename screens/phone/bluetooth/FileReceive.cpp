// The file receive screen: waits for a device to push a file, asks whether
// to take it (its name and size), stores it through the installer of
// received files and offers to wait for another.
#include <cstdlib>

#include "app/GameEnvironment.h"
#include "device/desktop/FileTransfer.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/text/TextUtil.h"
#include "screens/phone/bluetooth/BluetoothScreens.h"
#include "screens/phone/bluetooth/ReceivedFileInstaller.h"
#include "ui/framework/GadgetController.h"

using bluetooth_screens::Text;

namespace {
// These codes name the steps of ShowStep, and most also travel with an opened question so that
// ChildResult knows which one was answered. KAnother and KNoSpace are steps only.
enum : int32_t { KAccept = 80001, KReceiving = 80002, KDone = 80004, KAnother = 80005, KNoSpace = 80006, KFailed = 80007 };
constexpr int32_t KFeatureMp3 = 42;
constexpr int32_t KFeatureAsianFonts = 124;
constexpr int32_t KTypeMp3 = 14;
constexpr int32_t KFlashMs = 2000;
// A size that was not announced counts as this many KB.
constexpr uint32_t KUnknownSizeKb = 4194303;
// A negative value means no override: FreeKb then asks the disk.
int64_t gFreeSpaceOverride = -1;

// The data folder the Part's "/mnt/sdcard" stands for on this unit.
uint32_t FreeKb() {
    if (gFreeSpaceOverride >= 0) return uint32_t(gFreeSpaceOverride);
    Tbuf<512> root;
    root.CopyZ("/mnt/sdcard/");
    CFileManager::ConvertDevicePath(root);
    return DiskFreeKb(root);
}
}  // namespace

TParamsBTSendFile::TParamsBTSendFile() {
    iColours[KBackground] = 10;
    iColours[KMessage] = 20;
    iEventHandler = nullptr;
    Set(0, -1, -1, nullptr, nullptr);
}

TParamsBTReceiveFile::TParamsBTReceiveFile() {
    iColours[KBackground] = 10;
    iColours[KMessage] = 20;
    iEventHandler = nullptr;
    Set(0, -1, -1, nullptr, nullptr);
}

void PrepareReceiveFileQuestion(TParamsBTReceiveFile& aRecord) {
    aRecord.Set(TParamsQueryGadget::KBusy, -1, Text("StrReceiveFile"), nullptr, nullptr);
    // ReleaseTransfer reads the cancelled answer as a reason to discard the file, so an answer
    // from an earlier round must not remain.
    aRecord.iAnswerAffirmative = aRecord.iAnswerCancelled = 0;
}

void CBTReceiveFile::SetFreeSpaceOverride(int64_t aKb) { gFreeSpaceOverride = aKb; }

CBTReceiveFile::CBTReceiveFile(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CBTReceiveFile";
}

// The opener may be gone already (the screens go in their table's order): its
// record is not read again.
CBTReceiveFile::~CBTReceiveFile() {
    // With the record dropped, iReceiving alone decides in ReleaseTransfer whether a partly stored
    // file is aborted.
    iRecord = nullptr;
    ReleaseTransfer();
}

// Runs when the screen opens and again from StartWaiting for each further file, so it resets
// everything that belongs to one file. The record's text pointers are aimed at its own buffers,
// which must stay unchanged in place while the screen shows them.
void CBTReceiveFile::Start(void* aParameters) {
    iRecord = static_cast<TParamsBTReceiveFile*>(aParameters);
    iProgress = 0;
    iReceiving = 0;
    iFileName.SetLength(0);
    iFileSize = -1;
    // When the allocation fails the pointer stays null; the screen still opens, but Update then
    // has nothing to poll.
    if (!iTransfer) iTransfer = new (std::nothrow) bluetooth_interface::CWindowsFileTransfer();
    if (iTransfer) iTransfer->EnableReceive();
    if (iRecord) {
        // The opener's waiting text and title, when it gave them.
        if (iRecord->iWaitingText.ByteLength() > 0) iRecord->iText[0] = iRecord->iWaitingText.PtrZ();
        if (iRecord->iTitle.ByteLength() > 0) iRecord->iHeadingLiteral = iRecord->iTitle.PtrZ();
        iRecord->iFlags |= TParamsQueryGadget::KBusy;
        iRecord->iAffirmativeText = 8;
        iRecord->iNegativeText = -1;
    }
    CGenericQueryGadget::Start(iRecord);
    Prepare();
}

// Setting iReceiveFailed makes the next ReleaseTransfer abort what the installer has stored,
// whichever way the question is answered.
void CBTReceiveFile::FailureQuestion() {
    if (iRecord) iRecord->iReceiveFailed = 1;
    iQuestion = TParamsQueryGadget();
    iQuestion.Set(TParamsQueryGadget::KError, Text("StrDifferentFile"), Text("StrFailReceive"), nullptr, nullptr);
    OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KFailed);
}

// Does one small step per call: it either looks for an offered file or moves one piece of at most
// KBufferSize bytes from the transfer to the installer. Nothing moves while a question lies on
// top, since this gadget is not the current one then.
void CBTReceiveFile::Update() {
    CGenericQueryGadget::Update();
    if (iController && iController->CurrentGadget() != this) return;
    if (!iTransfer) return;
    if (!iReceiving) {
        if (!iTransfer->PollIncoming()) return;
        int32_t size = -1;
        if (iTransfer->GetIncomingInfo(iFileName, size) == 0 && iFileName.ByteLength() > 0) {
            iFileSize = size;
            // Whole KB, rounded down, and the free space must be strictly larger: 5000 bytes count
            // as 4 KB and need at least 5 KB free. A negative size means none was announced.
            const uint32_t sizeKb = size < 0 ? KUnknownSizeKb : uint32_t(size) / 1024u;
            ShowStep(sizeKb < FreeKb() ? KAccept : KNoSpace);
        } else {
            FailureQuestion();
        }
        return;
    }
    // A positive result is a number of bytes, 0 means nothing has come yet, KErrTransferEnd is the
    // regular end, and other negative values are failures.
    const int32_t got = iTransfer->ReceiveData(iBuffer, KBufferSize);
    if (got > 0) {
        if (!iInstaller->Write(iBuffer, got)) FailureQuestion();
        return;
    }
    if (got == 0) return;
    // Cleared before the outcome is judged, because ReleaseTransfer aborts the installer while
    // this is set and would discard a complete file. The file counts as received only when the
    // transfer and then the installer both finish well.
    iReceiving = 0;
    if (iTransfer->Finish() != 0) {
        FailureQuestion();
    } else if (got == KErrTransferEnd) {
        if (iInstaller->Finish()) ShowStep(KDone);
        else FailureQuestion();
    } else {
        // A cancelled sender or a read error.
        FailureQuestion();
    }
}

// Carries out one step: it opens a question whose answer comes back through ChildResult, or
// changes this screen's own record.
void CBTReceiveFile::ShowStep(int32_t aCode) {
    switch (aCode) {
        case KAccept: {
            Tbuf<512> name;
            // The question shows the name SafeName produces; iFileName keeps the announced one,
            // which BeginReceive later gives to the installer.
            CReceivedFileInstaller::SafeName(iFileName, name);
            if (IsFeatureEnabled(KFeatureAsianFonts)) {
                Tptr unescaped;
                UnescapeTdes(unescaped, name);
                // The text passes through a second buffer so that name is not overwritten while
                // unescaped may still refer to it.
                Tbuf<512> copy;
                copy.Copy(unescaped);
                name.Copy(copy);
            }
            FillText(Tptr(GetText(Text("StrAcceptFile"))), name, iMessage);
            // Anything below 1024 bytes, an empty file included, is shown as 1 KB; larger sizes
            // round down, so 3000 bytes show as 2.
            const int32_t kb = iFileSize >= 0 && iFileSize < 1024 ? 1 : iFileSize / 1024;
            FillText(Tptr(GetText(Text("StrFileSizeInfo"))), {kb}, iDetail);
            iQuestionText.Copy(iMessage);
            iQuestionText.Append(Tptr("|"));
            iQuestionText.Append(iDetail);
            iQuestion = TParamsQueryGadget();
            iQuestion.SetWithText(0, Text("StrFmt"), Text("StrReceiveFile"), iQuestionText);
            OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KAccept);
            return;
        }
        case KReceiving:
            // No question opens here: the waiting screen turns into the progress display. The
            // installer was given the same iProgress when it opened the file, so the record points
            // at the live value.
            if (iRecord) {
                iRecord->iProgress = &iProgress;
                iRecord->iHeadingText = Text("StrReceivingFile");
                iRecord->iHeadingLiteral = nullptr;
                iRecord->iText[0] = nullptr;
                iRecord->iMessageText = -1;
            }
            Layout();
            return;
        case KDone:
            iQuestion = TParamsQueryGadget();
            iQuestion.Set(0, Text("StrAnotherFile"), Text("StrSuccessReceive"), nullptr, nullptr);
            OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KDone);
            return;
        case KAnother:
            StartWaiting();
            return;
        case KNoSpace: {
            iQuestionText.CopyZ(GetText(Text("StrFailReceive")));
            iQuestionText.Append(Tptr(GetText(Text("StrNoSpaceLeft"))));
            iQuestionText.Append(Tptr("|"));
            iQuestionText.Append(Tptr(GetText(Text("StrDifferentFile"))));
            iQuestion = TParamsQueryGadget();
            iQuestion.SetWithText(TParamsQueryGadget::KError, Text("StrFmt"), -1, iQuestionText);
            // Opened under KFailed, so the answer is handled as after any failed reception.
            OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KFailed);
            return;
        }
        default: return;
    }
}

void CBTReceiveFile::StartWaiting() {
    if (!iRecord) return;
    TParamsBTReceiveFile& record = *iRecord;
    record.iProgress = nullptr;
    // Must come before ReleaseTransfer, which would otherwise take an old cancelled answer as a
    // reason to abort the file just completed.
    PrepareReceiveFileQuestion(record);
    Tbuf<64> device;
    GetDeviceName(device);
    FillText(Tptr(GetText(Text("StrWaitingReveice"))), device, record.iWaitingText);
    if (iTransfer) iTransfer->AcceptIncoming();
    // The old transfer has to go before Start, which makes a new one and enables reception only on
    // what iTransfer then holds.
    ReleaseTransfer();
    record.iAnswerCancelled = 0;
    Start(&record);
}

// Returns 0 when data may flow, 2 when the installer refuses the file or its type is not enabled,
// and 1 for other failures; ChildResult picks its message by this. iTransfer must exist, which
// holds because the accept question is opened only after Update has used it.
int32_t CBTReceiveFile::BeginReceive() {
    if (!iInstaller) iInstaller = new (std::nothrow) CReceivedFileInstaller();
    if (!iBuffer) iBuffer = static_cast<uint8_t*>(std::malloc(KBufferSize));
    if (!iInstaller || !iBuffer) {
        iTransfer->Cancel();
        return 1;
    }
    if (!iInstaller->Open(iFileName, iFileSize, &iProgress)) {
        iTransfer->Cancel();
        return 2;
    }
    // The type is asked for after Open has succeeded, so a refusal here has to abort the installer
    // as well as cancel the transfer.
    if (iInstaller->FileType() == KTypeMp3 && !IsFeatureEnabled(KFeatureMp3)) {
        iInstaller->Abort();
        iTransfer->Cancel();
        return 2;
    }
    // The installer is already open when the sender is told to go on, so the first piece has
    // somewhere to go. A file without an announced size is not accepted and falls through to the
    // cancel below.
    if (iFileSize >= 0 && iTransfer->AcceptIncoming() == 0) {
        iReceiving = 1;
        if (iRecord) iRecord->iReceiveFailed = 0;
        return 0;
    }
    iInstaller->Abort();
    iTransfer->Cancel();
    return 1;
}

void CBTReceiveFile::ChildResult(int32_t aCode) {
    // Taken before the branches run, because several of them overwrite iQuestion with the next
    // question.
    const int32_t no = iQuestion.iAnswerCancelled;
    switch (aCode) {
        case KAccept:
            if (no) {
                if (iRecord) iRecord->iDeclined = 1;
                if (iTransfer) iTransfer->AcceptIncoming();
                Close();
                return;
            }
            switch (BeginReceive()) {
                case 0: ShowStep(KReceiving); return;
                case 2: {
                    iQuestionText.CopyZ(GetText(Text("StrUnrecognizedType")));
                    iQuestionText.Append(Tptr("|"));
                    iQuestionText.Append(Tptr(GetText(Text("StrAnotherFile"))));
                    iQuestion = TParamsQueryGadget();
                    iQuestion.SetWithText(TParamsQueryGadget::KError, Text("StrFmt"), -1, iQuestionText);
                    OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KFailed);
                    return;
                }
                default:
                    ShowFlashMessage("Error Receiving File", KFlashMs);
                    Close();
                    return;
            }
        case KReceiving:
            if (iRecord && iRecord->iDeclined) {
                iRecord->iDeclined = 0;
                Close();
            } else {
                ShowFlashMessage("Unexpected Reception End", KFlashMs);
            }
            return;
        // Success and failure continue alike: a cancelled answer closes the screen, any other goes
        // through KAnother back to waiting.
        case KDone:
        case KFailed:
            // A single-button question answers yes: another file.
            if (no) {
                if (iRecord) iRecord->iDeclined = 0;
                if (iTransfer) iTransfer->AcceptIncoming();
                Close();
            } else {
                ShowStep(KAnother);
            }
            return;
        default: return;
    }
}

// Shared by Close, the destructor and StartWaiting. It may run twice in a row, since each pointer
// is cleared once its object is released.
void CBTReceiveFile::ReleaseTransfer() {
    const bool failed = iRecord && (iRecord->iAnswerCancelled || iRecord->iReceiveFailed);
    // Whatever was not finished is not kept.
    if (iInstaller) {
        if (failed || iReceiving) {
            iInstaller->Abort();
            if (iTransfer) {
                // Reached only when a file was cancelled, failed or still under way; after a
                // complete one the installer is simply deleted and its result stays.
                iTransfer->Cancel();
                iTransfer->Finish();
            }
        }
        delete iInstaller;
        iInstaller = nullptr;
    }
    iReceiving = 0;
    std::free(iBuffer);
    iBuffer = nullptr;
    if (iTransfer) {
        if (iTransfer->IsReceiveEnabled()) iTransfer->DisableReceive();
        delete iTransfer;
        iTransfer = nullptr;
    }
    // The pointer leads into this gadget, and the record belongs to the opener and may outlive it.
    if (iRecord) iRecord->iProgress = nullptr;
}

void CBTReceiveFile::Close() {
    // Done while iRecord is still set, so that a cancelled answer in it is seen and the partial
    // file is dropped.
    ReleaseTransfer();
    CGenericQueryGadget::Close();
}
