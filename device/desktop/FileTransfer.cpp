/*
 * Moves a file between two programs as numbered chunk files in a shared folder, and emulates a
 * data link with a timer. One state, iState, covers both directions: a receiver goes from ready
 * over announced and receiving to received, a sender from idle to sending and back. Calls made in
 * the wrong state are refused and change nothing. Signals from the peer are files that are
 * consumed by deleting them, so each is noticed once. The link functions at the end are separate
 * and share just a state and a deadline.
 */
#include "device/desktop/FileTransfer.h"

#include <cstdio>
#include <cstring>

#include "device/desktop/DesktopFolders.h"
#include "foundation/active/Active.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/text/TextUtil.h"

namespace bluetooth_interface {

namespace {

void MarkerPath(Tdes& aOut, const char* aName) { desktop::TransferFilePath(aOut, aName); }

void ChunkPath(Tdes& aOut, int32_t aIndex) {
    // 32 bytes are enough for "transfer.", the longest int32_t with its sign (11 characters) and
    // the terminating zero: 21 in all.
    char name[32];
    std::snprintf(name, sizeof name, "transfer.%d", aIndex);
    desktop::TransferFilePath(aOut, name);
}

// Takes the peer's marker: 1 when it was there (it is then deleted).
int32_t TakeMarker(const char* aName) {
    Tbuf<512> path;
    MarkerPath(path, aName);
    // The deletion itself is the test, so looking and taking are one step and a marker is not
    // counted twice.
    return desktop::DeleteUncached(path) == 0 ? 1 : 0;
}

// The peer runs in another process and looks for these files at any moment:
// a file is written whole under a name the peer never reads, then renamed
// into place, so that the peer sees all of it or nothing.
int32_t WriteFileBytes(const Tdes& aPath, const void* aData, int32_t aLength) {
    // Larger than the 512 of the paths passed in, so that ".tmp" still fits behind a full one.
    Tbuf<520> temporary(aPath);
    temporary.Append(Tptr(".tmp"));
    RGameFile file;
    if (file.OpenWrite(temporary) != 0) return KErrTransferFile;
    int32_t result = aLength > 0 ? file.Write(aData, aLength) : 0;
    // A failing close counts as a failed write, and the file is then not renamed into place.
    if (file.Close() != 0) result = KErrTransferFile;
    // A file of that name left by an earlier transfer gives way.
    if (result == 0) desktop::DeleteUncached(aPath);
    if (result == 0 && FileMove(temporary, aPath) != 0) result = KErrTransferFile;
    if (result != 0) {
        desktop::DeleteUncached(temporary);
        return KErrTransferFile;
    }
    return 0;
}

int32_t WriteMarker(const char* aName) {
    Tbuf<512> path;
    MarkerPath(path, aName);
    // The four bytes are mere filling; TakeMarker looks at the file's existence and not at its
    // content.
    return WriteFileBytes(path, "null", 4);
}

void StripLineEnd(char* aLine) {
    int32_t n = 0;
    while (aLine[n]) ++n;
    while (n > 0 && (aLine[n - 1] == '\r' || aLine[n - 1] == '\n')) aLine[--n] = 0;
}

} // namespace

void SafeReceivedFileName(Tdes& aName) {
    // Only the last part of a path.
    int32_t start = 0;
    for (int32_t i = 0, n = aName.Length(); i < n; ++i) {
        const uint32_t c = aName.CharAt(i);
        // The colon counts too, which drops a drive prefix: "C:song.mp3" becomes "song.mp3".
        if (c == '\\' || c == '/' || c == ':') start = i + 1;
    }
    if (start > 0) aName.Delete(0, start);
    const int32_t dot = aName.LocateReverse('.');
    // Base and extension are treated apart so that the dot between them survives. A name such as
    // ".profile" (dot at 0) or "name." (dot at the end) has no such pair and goes through
    // SanitizeFileName whole.
    if (dot > 0 && dot < aName.Length() - 1) {
        Tbuf<512> base, extension;
        aName.CopyMid(base, 0, dot);
        aName.CopyFrom(extension, dot + 1);
        SanitizeFileName(base);
        SanitizeFileName(extension);
        aName.Copy(base);
        aName.AppendChar('.');
        aName.Append(extension);
    } else {
        SanitizeFileName(aName);
    }
    // A name that ends in a separator, such as "folder/", has nothing left at this point, and an
    // empty name would make the path point at a folder.
    if (aName.Length() == 0) aName.CopyZ("_");
}

CWindowsFileTransfer::CWindowsFileTransfer() {
    Tbuf<512> folder;
    // The result ends in a separator whether the folder was set or is the default, so cutting one
    // character below removes just that.
    desktop::TransferFolder(folder);
    // Without the trailing separator for the folder calls.
    if (folder.Length() > 0) folder.SetLength(folder.Length() - 1);
    if (!DirectoryExists(folder)) MakeDirectory(folder);
}

CWindowsFileTransfer::~CWindowsFileTransfer() {
    if (iState == EReceived || iState == EReceiveCancelled || iState == ESendCancelled) Finish();
    iState = EIdle;
}

int32_t CWindowsFileTransfer::EnableReceive() {
    if (iState != EIdle) return KErrTransferState;
    iState = EReady;
    return 0;
}

int32_t CWindowsFileTransfer::DisableReceive() {
    if (iState != EReady) return KErrTransferState;
    iState = EIdle;
    return 0;
}

int32_t CWindowsFileTransfer::IsReceiveEnabled() { return iState == EReady ? 1 : 0; }

int32_t CWindowsFileTransfer::PollIncoming() {
    // The marker is gone after the first success; from then on EAnnounced carries the answer, and
    // repeated polls keep returning 1 until AcceptIncoming.
    if (iState == EReady && TakeMarker("transfer.started")) iState = EAnnounced;
    return iState == EAnnounced ? 1 : 0;
}

int32_t CWindowsFileTransfer::GetIncomingInfo(Tdes& aName, int32_t& aSize) {
    if (iState != EAnnounced) return KErrTransferState;
    if (aName.MaxLength() < iPath.Length()) return KErrTransferTooLong;
    aName.SetLength(0);
    // Set before anything is read, so a transfer without a given size, and a failed call, leave -1
    // here.
    aSize = -1;
    Tbuf<512> infoPath;
    MarkerPath(infoPath, "transfer.info");
    RGameFile file;
    if (file.Open(infoPath) != 0) return KErrTransferFile;
    char line[512];
    int32_t result = 0;
    if (file.ReadLine(line, sizeof line) < 0) {
        result = KErrTransferFile;
    } else {
        StripLineEnd(line);
        iPath.CopyZ(line);
        if (iPath.Length() == 0) {
            result = KErrTransferFile;
        } else if (iPath.Length() > aName.MaxLength()) {
            result = KErrTransferTooLong;
        } else {
            // iPath keeps the name as the peer sent it; the caller's copy is the one reduced to a
            // usable file name.
            aName.Copy(iPath);
            SafeReceivedFileName(aName);
            if (file.ReadLine(line, sizeof line) < 0) {
                result = KErrTransferFile;
            } else {
                StripLineEnd(line);
                // An empty second line is accepted and leaves aSize at -1, while a failed read of
                // it is an error.
                if (line[0]) {
                    iTotal = ParseIntZ(line);
                    aSize = iTotal;
                }
            }
        }
    }
    file.Close();
    return result;
}

int32_t CWindowsFileTransfer::AcceptIncoming() {
    if (iState != EAnnounced) return KErrTransferState;
    iState = EReceiving;
    // iTotal is left alone, because GetIncomingInfo has read it and Progress divides by it.
    iTransferred = 0;
    iChunk = 0;
    iOffset = 0;
    return 0;
}

// Returns the number of bytes read, 0 when there is nothing at the moment and the caller should
// ask again, or a negative code. KErrTransferEnd comes once, together with the change to
// EReceived.
int32_t CWindowsFileTransfer::ReceiveData(uint8_t* aBuffer, int32_t aLength) {
    if (iState != EReceiving) return KErrTransferState;
    if (TakeMarker("sender.cancelled")) return KErrTransferCancelled;
    Tbuf<512> chunk;
    ChunkPath(chunk, iChunk);
    // The end marker is looked at before the chunk: the sender writes it
    // after its last chunk, so once it is seen a missing chunk means the end
    // and not a chunk still on its way.
    Tbuf<512> finished;
    MarkerPath(finished, "transfer.finished");
    const int32_t ended = PathExists(finished);
    // Asked of the file system each time: the peer creates these files.
    if (PathExists(chunk)) {
        RGameFile file;
        if (file.Open(chunk) != 0) return KErrTransferFile;
        if (file.Seek(iOffset) != 0) {
            file.Close();
            return KErrTransferFile;
        }
        const int32_t got = aLength > 0 ? file.Read(aBuffer, aLength) : 0;
        file.Close();
        // A short read marks the end of a chunk. With a 400-byte buffer a 1,000-byte chunk gives
        // 400, 400 and 200, and the last read deletes it. An 800-byte chunk gives 400, 400 and
        // then 0, and that empty read deletes it, so 0 does not mean the end of the transfer.
        if (got < aLength) {
            desktop::DeleteUncached(chunk);
            ++iChunk;
            iOffset = 0;
        } else {
            iOffset += got;
        }
        iTransferred += got;
        return got;
    }
    if (ended && TakeMarker("transfer.finished")) {
        iState = EReceived;
        return KErrTransferEnd;
    }
    return 0;
}

int32_t CWindowsFileTransfer::StartSend(int32_t, int32_t, const Tdes& aName, int32_t aSize) {
    // EReady is refused as well: an enabled receiver has to call DisableReceive before it can
    // send.
    if (iState != EIdle) return KErrTransferState;
    if (aName.Length() == 0) return KErrTransferTooLong;
    Tbuf<512> info;
    MarkerPath(info, "transfer.info");
    // Line 1 the name, line 2 the size, each ended by CR LF.
    const int32_t nameBytes = aName.ByteLength();
    // 500 bytes of name, two CR LF pairs, a size of up to 11 characters and the terminating zero
    // make 516, which fits the 540 of lines.
    if (nameBytes > 500) return KErrTransferTooLong;
    char lines[540];
    std::memcpy(lines, aName.Ptr(), size_t(nameBytes));
    const int32_t tail = std::snprintf(lines + nameBytes, sizeof lines - size_t(nameBytes), "\r\n%d\r\n", aSize);
    if (WriteFileBytes(info, lines, nameBytes + tail) != 0) return KErrTransferFile;
    // Comes after the info file, since the peer may read that file as soon as it sees this marker.
    WriteMarker("transfer.started");
    iTransferred = 0;
    iChunk = 0;
    iTotal = aSize;
    iState = ESending;
    return 0;
}

int32_t CWindowsFileTransfer::SendData(const uint8_t* aBuffer, int32_t aLength) {
    if (iState != ESending) return KErrTransferState;
    if (TakeMarker("receiver.cancelled")) return KErrTransferCancelled;
    // The sum is made in 64 bits so that it cannot overflow. With iTotal 1,000 and 900 already
    // sent, 200 more are refused and 100 are accepted.
    if (aLength < 0 || int64_t(iTransferred) + aLength > iTotal) return KErrTransferTooLong;
    Tbuf<512> chunk;
    ChunkPath(chunk, iChunk);
    if (WriteFileBytes(chunk, aBuffer, aLength) != 0) return KErrTransferFile;
    // The counters move only after the chunk is in place, so a call that failed on the file can be
    // repeated under the same chunk number.
    ++iChunk;
    iTransferred += aLength;
    return aLength;
}

// A sender ends in EIdle, a receiver in EReady, where it can take the next announcement. A running
// receive is refused: it must first reach its end or be cancelled.
int32_t CWindowsFileTransfer::Finish() {
    switch (iState) {
    case ESending:
        WriteMarker("transfer.finished");
        iState = EIdle;
        return 0;
    case ESendCancelled:
        iState = EIdle;
        return 0;
    case EReceived:
    case EReceiveCancelled:
        iState = EReady;
        return 0;
    default:
        return KErrTransferState;
    }
}

int32_t CWindowsFileTransfer::Cancel() {
    if (iState == EReceiving) {
        WriteMarker("receiver.cancelled");
        // The cancelled state stays until Finish is called; just the marker has gone out so far.
        iState = EReceiveCancelled;
        return 0;
    }
    if (iState == ESending) {
        WriteMarker("sender.cancelled");
        iState = ESendCancelled;
        return 0;
    }
    return KErrTransferState;
}

int32_t CWindowsFileTransfer::Progress() {
    if (iState != EReceiving && iState != ESending) return KErrTransferState;
    // Taking the marker deletes it, so the cancellation is reported by whichever call sees it
    // first, this one or the data call.
    if (TakeMarker(iState == EReceiving ? "sender.cancelled" : "receiver.cancelled")) return KErrTransferCancelled;
    // A total of 0 counts as complete, which also keeps it out of the division: 300 of 1,200 bytes
    // give 25.
    if (iTransferred == iTotal || iTotal == 0) return 100;
    return int32_t(uint32_t(iTransferred) * 100u / uint32_t(iTotal));
}

} // namespace bluetooth_interface

// ---- emulated links

namespace {
int32_t gLinkState = 6;
int64_t gLinkDeadline = 0;
constexpr int32_t KLinkDelayMs = 3000;
} // namespace

int32_t EmulatedLinkOpen() {
    const int64_t now = TickCountMs();
    // A link opened at 10,000 ms has its deadline at 13,000. Another open or close before that
    // gives state 7 and leaves the deadline as it was; from 13,000 on a new request is accepted.
    if (now < gLinkDeadline) {
        gLinkState = 7;
    } else {
        gLinkDeadline = now + KLinkDelayMs;
        gLinkState = 3;
    }
    return 1;
}

void EmulatedLinkClose() {
    const int64_t now = TickCountMs();
    if (now < gLinkDeadline) {
        gLinkState = 7;
    } else {
        gLinkDeadline = now + KLinkDelayMs;
        gLinkState = 5;
    }
}

// The passing of time takes effect only here: states 3 and 5 move on when someone polls after the
// deadline. State 7 stays until a later open or close is accepted.
int32_t EmulatedLinkPoll() {
    const int64_t now = TickCountMs();
    if (gLinkState == 3 && now > gLinkDeadline) gLinkState = 4;
    else if (gLinkState == 5 && now >= gLinkDeadline) gLinkState = 6;
    return gLinkState;
}

// The state as last stored, without a look at the clock, so it can still say 3 when the deadline
// is long past.
int32_t EmulatedLinkState() { return gLinkState; }

void ResetEmulatedLink() {
    gLinkState = 6;
    gLinkDeadline = 0;
}
