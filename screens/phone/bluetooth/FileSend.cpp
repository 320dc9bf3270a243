// The file send screen: its first opening searches for a device and lets
// the user choose one; its second sends the file (or the item packed with
// its companion files) to that device in pieces, with a progress bar.
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/GameEnvironment.h"
#include "device/desktop/FileTransfer.h"
#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileScanner.h"
#include "foundation/text/TextUtil.h"
#include "screens/phone/bluetooth/BluetoothScreens.h"
#include "screens/phone/bluetooth/SendPackage.h"
#include "ui/framework/GadgetController.h"

using bluetooth_screens::Text;

namespace {
enum : int32_t { KSearchError = 80000, KNoDevice = 80002, KDeviceList = 80004 };
constexpr int32_t KFeaturePhoneFeatures = 67;
constexpr int64_t KStepMs = 100;
constexpr int32_t KKindRoute = 3, KKindPicture = 2;

bool EqualCaseless(const uint8_t* aA, const uint8_t* aB, int32_t aCount) {
    for (int32_t i = 0; i < aCount; ++i) {
        uint8_t a = aA[i], b = aB[i];
        if (a >= 'a' && a <= 'z') a = uint8_t(a - 32);
        if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
        if (a != b) return false;
    }
    return true;
}

// aPath with its extension replaced by aExtension.
void WithExtension(const Tdes& aPath, const char* aExtension, Tdes& aOut) {
    aOut.Copy(aPath);
    CFileManager::SetExtension(aOut, Tptr(aExtension));
}

int32_t Exists(const Tdes& aPath) { return FileExistsCached(aPath); }

// The folder part (with its separator) and the base name of a path.
void Split(const Tdes& aPath, Tdes& aFolder, Tdes& aBase) {
    Tptr part;
    aFolder.Copy(CFileManager::PathPart(part, aPath, CFileManager::EPartFolder));
    aBase.Copy(CFileManager::PathPart(part, aPath, CFileManager::EPartBaseName));
}

// Calls aEach with every entry of aFolder that aTake accepts (the name
// part of the path), files only unless aFolders.
template <class TTake, class TEach>
int32_t EachEntry(const Tdes& aFolder, bool aWalk, TTake aTake, TEach aEach) {
    int32_t count = 0;
    CFileScanner scanner(aFolder, CFileScanner::KFilesOnly | (aWalk ? CFileScanner::KWalkSubfolders : 0));
    for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
        Tptr name;
        entry->iPath->Mid(name, entry->iNameStart);
        if (!aTake(name)) continue;
        aEach(*entry->iPath);
        ++count;
    }
    return count;
}
}  // namespace

void TParamsBTSendFile::KeepDeviceOnly() {
    const int32_t chosen = iDeviceChosen, channel = iChannel, ready = iAnswerAffirmative;
    Tbuf<64> target;
    target.Copy(iTarget);
    *this = TParamsBTSendFile();
    iDeviceChosen = chosen;
    iChannel = channel;
    iAnswerAffirmative = ready;
    iTarget.Copy(target);
}

CBTSendFile::CBTSendFile(CGameEnvironment* aEnvironment) : CGenericQueryGadget(aEnvironment) {
    iClassName = "CBTSendFile";
}

CBTSendFile::~CBTSendFile() {
    if (iFileOpen) iFile.Close();
    delete iPackage;
    delete iTransfer;
    std::free(iBuffer);
    delete iDiscovery;
}

int32_t CBTSendFile::IsPackedKind(const TParamsBTSendFile& aRecord) {
    const int32_t kind = aRecord.iFileKind & ~KKindBit;
    return kind >= 2 && kind <= 6 ? 1 : 0;
}

int32_t CBTSendFile::IsCompanionImageName(const Tdes& aName, const Tdes& aBase) {
    const int32_t length = aName.ByteLength(), base = aBase.ByteLength();
    if (length < 4 || !EqualCaseless(aName.Ptr() + length - 4, reinterpret_cast<const uint8_t*>(".BMP"), 4)) return 0;
    const int32_t stem = length - 4;
    if (stem < base || !EqualCaseless(aName.Ptr(), aBase.Ptr(), base)) return 0;
    const uint8_t* rest = aName.Ptr() + base;
    int32_t left = stem - base;
    auto isX2 = [](const uint8_t* aAt, int32_t aLeft) {
        return aLeft == 3 && aAt[0] == '_' && (aAt[1] == 'X' || aAt[1] == 'x') && aAt[2] == '2';
    };
    if (left == 0 || isX2(rest, left)) return 1;
    if (rest[0] != '_') return 0;
    int32_t digits = 0;
    while (1 + digits < left && rest[1 + digits] >= '0' && rest[1 + digits] <= '9') ++digits;
    if (digits == 0) return 0;
    const uint8_t* after = rest + 1 + digits;
    left -= 1 + digits;
    return left == 0 || isX2(after, left) ? 1 : 0;
}

int32_t CBTSendFile::CountPackageFiles(const Tdes& aPath, int32_t aKind) {
    const int32_t kind = aKind & ~KKindBit;
    int32_t count = 1;
    Tbuf<512> other;
    if (kind == KKindPicture) {
        for (const char* extension : {".bmp", ".vif"}) {
            WithExtension(aPath, extension, other);
            count += Exists(other);
        }
    } else if (kind == KKindRoute) {
        WithExtension(aPath, ".inf", other);
        count += Exists(other);
        Tbuf<512> folder, base;
        Split(aPath, folder, base);
        count += EachEntry(folder, false, [&](const Tdes& aName) { return IsCompanionImageName(aName, base); },
                           [](const Tdes&) {});
        WithExtension(aPath, ".rpf", other);
        if (Exists(other)) {
            ++count;
            Tbuf<512> images(folder);
            images.Append(base);
            images.Append(Tptr("_images"));
            count += EachEntry(images, true, [](const Tdes&) { return true; }, [](const Tdes&) {});
        }
    }
    return count;
}

int32_t CBTSendFile::BuildPackage() {
    if (!iParams) return 0;
    const Tdes& item = iParams->iPath;
    WithExtension(item, ".wrp", iSendPath);
    delete iPackage;
    iPackage = new (std::nothrow) CSendPackage;
    if (!iPackage) return 0;
    const int32_t kind = iParams->iFileKind & ~KKindBit;
    iPackage->Init(iParams->iFileKind, CountPackageFiles(item, iParams->iFileKind));
    Tbuf<512> folder, base, other;
    Split(item, folder, base);
    const int32_t skip = folder.ByteLength();
    iPackage->AddFile(item, skip);
    if (kind == KKindPicture) {
        for (const char* extension : {".bmp", ".vif"}) {
            WithExtension(item, extension, other);
            if (Exists(other)) iPackage->AddFile(other, skip);
        }
    } else if (kind == KKindRoute) {
        WithExtension(item, ".inf", other);
        if (Exists(other)) iPackage->AddFile(other, skip);
        EachEntry(folder, false, [&](const Tdes& aName) { return IsCompanionImageName(aName, base); },
                  [&](const Tdes& aPath) { iPackage->AddFile(aPath, skip); });
        WithExtension(item, ".rpf", other);
        if (Exists(other)) {
            iPackage->AddFile(other, skip);
            Tbuf<512> images(folder);
            images.Append(base);
            images.Append(Tptr("_images"));
            // Stored with their path below the item's folder.
            EachEntry(images, true, [](const Tdes&) { return true; },
                      [&](const Tdes& aPath) { iPackage->AddFile(aPath, skip); });
        }
    }
    if (!iPackage->Finish()) {
        delete iPackage;
        iPackage = nullptr;
        return 0;
    }
    return 1;
}

void CBTSendFile::ResetSearchState() {
    iFirstPiece = 1;
    iShownResults = 0;
    iListPending = 0;
    iCloseCode = 0;
    iList.iChosenIndex = -1;
}

void CBTSendFile::Start(void* aParameters) {
    iParams = static_cast<TParamsBTSendFile*>(aParameters);
    iProgress = 0;
    if (iParams && iParams->iDeviceChosen) {
        iParams->Set(TParamsQueryGadget::KBusy, Text("StrSendingFile"), -1, nullptr, nullptr);
        iParams->iAffirmativeText = 8;
        iParams->iNegativeText = -1;
        iParams->iCancelledOnAnswer = 1;
        iParams->iTapNeedsButton = 1;
        iParams->iAnswerCancelled = 0;
        iParams->iFailed = 0;
        iParams->iCancelled = 0;
        const int32_t started = BeginSend();
        iBufferLength = iBufferSent = 0;
        iSendState = KSending;
        CGenericQueryGadget::Start(iParams);
        if (started != 0) {
            iParams->iFailed = 1;
            delete iTransfer;
            iTransfer = nullptr;
            Close();
            return;
        }
    } else {
        iSearchQuestion = TParamsQueryGadget();
        iSearchQuestion.Set(TParamsQueryGadget::KBusy, Text("StrPhoneDiscovery"), Text("StrPhoneUse"), nullptr, nullptr);
        ResetSearchState();
        iSendState = KSearching;
        CGenericQueryGadget::Start(&iSearchQuestion);
    }
    Prepare();
}

void CBTSendFile::Prepare() {
    if (iSendState == KSending) return;
    if (!iDiscovery) iDiscovery = bluetooth_interface::NewDeviceDiscovery();
    if (!iDiscovery) {
        CloseWithCode(0);
        return;
    }
    StartSearch(KSearching);
}

void CBTSendFile::StartSearch(int32_t aState) {
    iSendState = aState;
    if (aState == KSearching) {
        iSearchQuestion.Set(TParamsQueryGadget::KBusy, Text("StrSendCheckReady"), Text("StrSendSearching"), nullptr,
                            nullptr);
        iSearchQuestion.iBusyTitleText = Text("StrSelectDevice");
        iSearchQuestion.iAffirmativeText = Text("StrCancel");
        iSearchQuestion.iNegativeText = -1;
        iSearchQuestion.iCancelledOnAnswer = 1;
        iSearchQuestion.iTapNeedsButton = 1;
        iSearchQuestion.iAnswerMessageText = Text("StrCommErrorCancel");
        iSearchQuestion.iAnswerCancelled = iSearchQuestion.iAnswerAffirmative = 0;
        iDiscovery->ResetCounter();
        iDiscovery->DeleteResultList();
        iShownResults = 0;
        iSearchCancelled = 0;
    }
    Layout();
}

void CBTSendFile::MakeNamesUnique() {
    if (!iDiscovery || iDiscovery->ResultCount() == 0) return;
    TidyResultNames(const_cast<bluetooth_interface::TPhoneDiscoveryRec*>(&iDiscovery->Result(0)),
                    iDiscovery->ResultCount(), GetText(Text("StrUnnamedPhone")));
}

void CBTSendFile::OpenList() {
    MakeNamesUnique();
    iList.iDiscovery = iDiscovery;
    iList.iChosenIndex = -1;
    OpenGadget(TParamsBrowsePhones::KGadgetNumber, &iList, KDeviceList);
}

void CBTSendFile::ShowStep(int32_t aCode) {
    switch (aCode) {
        case KSearchError:
            iQuestion = TParamsQueryGadget();
            iQuestion.Set(TParamsQueryGadget::KError, Text("StrPhoneDiscoveryErr"), Text("StrPhoneUse"), nullptr, nullptr);
            iQuestion.iAffirmativeText = 6;
            iQuestion.iNegativeText = -1;
            OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KSearchError);
            return;
        case KNoDevice:
            iQuestion = TParamsQueryGadget();
            iQuestion.Set(TParamsQueryGadget::KError | TParamsQueryGadget::KSingleContinue, Text("StrDeviceReady"),
                          Text("StrNoDeviceFound"), nullptr, nullptr);
            iQuestion.iAffirmativeText = 6;
            iQuestion.iNegativeText = -1;
            OpenGadget(CGenericQueryGadget::KGadgetNumber, &iQuestion, KNoDevice);
            return;
        case KDeviceList: OpenList(); return;
        case KSending:
            iProgress = iBufferLength = iBufferSent = 0;
            iSendState = KSending;
            return;
        default: return;
    }
}

void CBTSendFile::Update() {
    CGenericQueryGadget::Update();
    if (iController && iController->CurrentGadget() != this) return;
    if (iSendState == KSending) UpdateSend();
    else UpdateSearch();
}

void CBTSendFile::UpdateSearch() {
    if (!iDiscovery) return;
    if (iDiscovery->Counter() == 0) {
        iDiscovery->SetThirdSearch(1);
        if (iDiscovery->StartSearch() != 0) {
            ShowStep(KSearchError);
            return;
        }
        iListPending = 1;
    }
    const int32_t poll = iDiscovery->PollSearch(1);
    if (poll > 0) return;
    if (poll < 0) {
        ShowStep(KSearchError);
        return;
    }
    ClearFlashMessage();
    iListPending = 0;
    if (iDiscovery->ResultCount() > 0) {
        ShowStep(KDeviceList);
    } else {
        iSearchQuestion.iAnswerCancelled = 1;
        ShowStep(KNoDevice);
    }
}

int32_t CBTSendFile::NextPiece() {
    int32_t want = KPieceSize;
    if (iFirstPiece) {
        if (iPackage) want = iPackage->TotalSize() > KPieceSize - 1 ? KPieceSize : iPackage->TotalSize() - 1;
        else want = 1;
    }
    if (want < 0) want = 0;
    const int32_t got = iPackage ? iPackage->Read(iBuffer, want) : iFileOpen ? iFile.Read(iBuffer, want) : -1;
    iBufferLength = got > 0 ? got : 0;
    iBufferSent = 0;
    return got;
}

void CBTSendFile::UpdateSend() {
    if (!iParams || iParams->iAnswerCancelled) return;
    if (Now() - iLastStep <= KStepMs) return;
    if (!iBuffer) return;
    if (iBufferLength == 0 || iBufferSent >= iBufferLength) {
        if (NextPiece() < 0) {
            iParams->iFailed = 1;
            Close();
            return;
        }
    }
    if (iBufferSent < iBufferLength) {
        const int32_t written = iTransfer ? iTransfer->SendData(iBuffer + iBufferSent, iBufferLength - iBufferSent) : -1;
        if (written < 0) {
            iParams->iFailed = 1;
            delete iTransfer;
            iTransfer = nullptr;
            iFirstPiece = 1;
            Close();
            return;
        }
        iBufferSent += written;
    }
    const int32_t progress = iTransfer->Progress();
    if (progress > 0) iProgress = progress;
    if (progress > 100) {
        iTransfer->Finish();
        iFirstPiece = 1;
    }
    if (iBufferSent >= iBufferLength) {
        if (iBufferLength < KPieceSize && !iFirstPiece && progress > 0) {
            if (progress != 100) {
                iTransfer->Cancel();
                iParams->iFailed = 1;
            }
            iTransfer->Finish();
            Close();
            return;
        }
        iFirstPiece = 0;
    }
    iLastStep = Now();
}

int32_t CBTSendFile::BeginSend() {
    auto fail = [this]() {
        delete iPackage;
        iPackage = nullptr;
        delete iTransfer;
        iTransfer = nullptr;
        std::free(iBuffer);
        iBuffer = nullptr;
        if (iFileOpen) iFile.Close();
        iFileOpen = 0;
        return KErrNoMemory;
    };
    if (IsPackedKind(*iParams)) {
        if (!BuildPackage()) return fail();
    } else {
        iSendPath.Copy(iParams->iPath);
    }
    iTransfer = new (std::nothrow) bluetooth_interface::CWindowsFileTransfer();
    if (!iBuffer) iBuffer = static_cast<uint8_t*>(std::malloc(KPieceSize));
    if (!iTransfer || !iBuffer) return fail();
    if (IsFeatureEnabled(KFeaturePhoneFeatures) && iDiscovery && iList.iChosenIndex >= 0 &&
        iList.iChosenIndex < iDiscovery->ResultCount())
        iParams->iTarget.CopyZ(iDiscovery->Result(iList.iChosenIndex).iAddress);
    int32_t size = 0;
    if (iPackage) {
        size = iPackage->TotalSize();
    } else {
        if (iFile.Open(iSendPath) != 0) return fail();
        iFileOpen = 1;
        size = iFile.Size();
        if (size < 0) return fail();
    }
    // The other device learns the file's name, not the unit's folders.
    Tptr name;
    CFileManager::PathPart(name, iSendPath, CFileManager::EPartName);
    const int32_t started = iTransfer->StartSend(0, iParams->iChannel, name, size);
    iProgress = iTransfer->Progress() > 0 ? iTransfer->Progress() : 0;
    iLastStep = Now();
    if (size >= 0) iParams->iProgress = &iProgress;
    if (started != 0) fail();
    return started;
}

void CBTSendFile::Draw() {
    if (iSendState == KSearching && iDiscovery && iDiscovery->ResultCount() > iShownResults) {
        iShownResults = iDiscovery->ResultCount();
        iSearchQuestion.iAffirmativeText = Text("StrStop");
        iSearchQuestion.iAnswerMessageText = -1;
        ShowFlashMessage(iDiscovery->Result(iShownResults - 1).iName, 2500);
    }
    CGenericQueryGadget::Draw();
}

void CBTSendFile::ChildResult(int32_t aCode) {
    switch (aCode) {
        case KSearchError: iListPending = 0; return;
        case KNoDevice: CloseWithCode(-2); return;
        case KDeviceList:
            if (iList.iChosenIndex < 0) CloseWithCode(-2);
            else Close();
            return;
        case KSending: Close(); return;
        default: return;
    }
}

void CBTSendFile::CloseWithCode(int32_t aCode) {
    iCloseCode = aCode;
    Close();
}

void CBTSendFile::Close() {
    if (iSendState == KSending && iParams) {
        const bool cancelled = iParams->iAnswerCancelled != 0;
        if (cancelled || iParams->iFailed) {
            if (iTransfer) {
                iTransfer->Cancel();
                iTransfer->Finish();
            }
            iParams->iResultText = Text("StrSendFailed");
            iParams->iCancelled = cancelled ? 1 : 0;
            if (!cancelled) iParams->iFailed = 1;
        } else {
            iParams->iResultText = Text("StrSendSucceeded");
        }
        if (iFileOpen) iFile.Close();
        iFileOpen = 0;
        delete iPackage;
        iPackage = nullptr;
        std::free(iBuffer);
        iBuffer = nullptr;
        delete iTransfer;
        iTransfer = nullptr;
        if (IsPackedKind(*iParams) && iSendPath.ByteLength() > 0) {
            CFileExistsCache::Instance().Forget(iSendPath);
            DeleteFileUncached(iSendPath);
        }
        iSendPath.SetLength(0);
        iParams->iProgress = nullptr;
        iSendState = KSearching;
    } else if (iParams) {
        if (iSearchQuestion.iAnswerCancelled || iSearchQuestion.iAnswerAffirmative) {
            if (iDiscovery) iDiscovery->StopSearch();
            iSearchCancelled = 1;
            iSearchQuestion.iAnswerCancelled = iSearchQuestion.iAnswerAffirmative = 0;
            if (iListPending && iDiscovery && iDiscovery->ResultCount() > 0) {
                iListPending = 0;
                OpenList();
                return;
            }
        } else if (iList.iChosenIndex >= 0) {
            iParams->iDeviceChosen = 1;
            iParams->iAnswerAffirmative = 1;  // the device-ready word
        }
    }
    CGenericQueryGadget::Close();
}
