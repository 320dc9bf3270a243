#include "sdk/commands/PelmarFileLayer.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/CharClass.h"
#include "foundation/text/Tdes.h"
#include "platform/Clock.h"
#include "platform/HostSystem.h"

namespace {

constexpr int32_t KExchangeFolderKind = 31;
constexpr char KMarkerText[8] = {'f', 'i', 'n', 'i', 's', 'h', '\n', 0};

bool SameName(const char* aA, const char* aB) {
    for (;; ++aA, ++aB) {
        if (FoldByte(uint8_t(*aA)) != FoldByte(uint8_t(*aB))) return false;
        if (!*aA) return true;
    }
}

}  // namespace

bool CPelmarFileLayer::IsValidName(const char* aName) {
    if (!aName || !*aName) return false;
    const size_t length = std::strlen(aName);
    if (length >= size_t(KNameBytes)) return false;
    for (const char* c = aName; *c; ++c) {
        if (*c == '.' || *c == '/' || *c == '\\' || uint8_t(*c) < 32) return false;
    }
    return true;
}

CPelmarFileLayer* CPelmarFileLayer::New(const char* aOwnName, const char* aPeerName, int64_t aProcess) {
    if (!IsValidName(aOwnName) || !IsValidName(aPeerName)) return nullptr;
    const uint32_t process = aProcess == -1 ? platform::CurrentProcessId() : uint32_t(aProcess);
    return new (std::nothrow) CPelmarFileLayer(aOwnName, aPeerName, process);
}

CPelmarFileLayer::CPelmarFileLayer(const char* aOwnName, const char* aPeerName, uint32_t aProcess)
    : MPelmarCommunicationLayerInterface(&iArguments),
      iArguments('|', SameName(aOwnName, KServerName) ? 1 : 0),
      iProcess(aProcess) {
    std::snprintf(iOwnName, sizeof iOwnName, "%s", aOwnName);
    std::snprintf(iPeerName, sizeof iPeerName, "%s", aPeerName);
}

void CPelmarFileLayer::Folder(Tdes& aOut) { CFileManager::GetDirectoryPath(KExchangeFolderKind, &aOut); }

void CPelmarFileLayer::MessagePath(Tdes& aOut, const char* aFrom, const char* aTo, uint32_t aSequence,
                                   int32_t aMarker) const {
    Folder(aOut);
    char name[4 * KNameBytes];
    std::snprintf(name, sizeof name, "%s.%s.%u.%u.%s", aFrom, aTo, unsigned(iProcess), unsigned(aSequence),
                  aMarker ? "finished" : "message");
    Tbuf<4 * KNameBytes> text;
    text.CopyZ(name);
    aOut.Append(text);
}

void CPelmarFileLayer::Clear() {
    iReplying = 0;
    iArguments.Clear();
}

void CPelmarFileLayer::BeginReply(MPelmarSession* aTicket) {
    iReplying = 1;
    iArguments.Clear();
    const auto* session = static_cast<const CSession*>(aTicket);
    iSequence = session ? session->iSequence - 1 : iSequence;
}

MPelmarSession* CPelmarFileLayer::Send() {
    const bool written = WriteMessage();
    if (iReplying) {
        iReplyState = written ? EReplyWritten : EReplyLost;
        return nullptr;
    }
    return written ? new (std::nothrow) CSession(iSequence) : nullptr;
}

bool CPelmarFileLayer::WriteMessage() {
    ++iSequence;
    Tbuf<512> folder;
    Folder(folder);
    if (!DirectoryExists(folder) && MakeDirectory(folder) != 0) return false;
    Tbuf<1024> path;
    MessagePath(path, iOwnName, iPeerName, iSequence, 0);
    {
        RGameFile message;
        if (message.OpenWrite(path) != 0) return false;
        const char* text = iArguments.Text();
        const int32_t length = int32_t(std::strlen(text));
        const int32_t written = message.Write(text, length + 1);
        message.Close();
        if (written != 0) return false;
    }
    // The marker is written under a name no peer looks for and then given
    // its own, so that a peer that sees it also reads its whole text.
    MessagePath(path, iOwnName, iPeerName, iSequence, 1);
    Tbuf<1024> part(path);
    part.AppendChar('~');
    RGameFile marker;
    if (marker.OpenWrite(part) != 0) return false;
    const int32_t written = marker.Write(KMarkerText, sizeof KMarkerText);
    marker.Close();
    if (written != 0 || ReplaceFileUncached(part, path) != 0) {
        DeleteFileUncached(part);
        return false;
    }
    return true;
}

bool CPelmarFileLayer::IsFinished(MPelmarSession* aTicket) {
    const auto* session = static_cast<const CSession*>(aTicket);
    if (!session) return false;
    Tbuf<1024> path;
    MessagePath(path, iPeerName, iOwnName, session->iSequence, 1);
    RGameFile marker;
    if (marker.Open(path) != 0) return false;
    marker.Close();
    return true;
}

void CPelmarFileLayer::Receive(MPelmarSession* aTicket) {
    iArguments.Clear();
    iReplyState = ENoReply;
    auto* session = static_cast<CSession*>(aTicket);
    if (!session) return;
    // The marker normally stands already (a reader calls this for a marker
    // it has listed); one that another process took away in between does
    // not hold the program for longer than a second.
    for (int32_t i = 0; i < KReceiveTries && !IsFinished(session); ++i) platform::Clock().SleepMs(KReceiveStepMs);
    Tbuf<1024> message;
    MessagePath(message, iPeerName, iOwnName, session->iSequence, 0);
    RGameFile file;
    if (file.Open(message) == 0) {
        const int32_t size = file.Size() + 1;
        if (size > KMaxRequestBytes + 1 || size <= 0) {
            std::fprintf(stderr, "CSDKIdler: %s holds %d bytes, more than %d: not read\n", TOsPath(message).Get(),
                         int(size - 1), int(KMaxRequestBytes));
        } else {
            int32_t room = CCsvArguments::KInlineText;
            if (size >= CCsvArguments::KInlineText && iArguments.Reserve(size)) room = size;
            char* text = iArguments.Text();
            int32_t read = file.Read(text, room - 1);
            if (read < 0) read = 0;
            text[read] = 0;
            iArguments.Parse();
        }
        file.Close();
    }
    Tbuf<1024> marker;
    MessagePath(marker, iPeerName, iOwnName, session->iSequence, 1);
    CFileExistsCache::Instance().Forget(marker);
    CFileExistsCache::Instance().Forget(message);
    FileDelete(marker);
    FileDelete(message);
    delete session;
}
