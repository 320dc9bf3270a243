#include "phone/at/BTPhoneComms.h"

#include <cstring>
#include <strings.h>

#include "foundation/active/Errors.h"
#include "phone/PhoneStackHost.h"
#include "phone/at/ATHandler.h"
#include "phone/at/BtSerialTransport.h"
#include "phone/bluetooth/BluetoothEnableDisable.h"

namespace bluetooth_interface {

CBTPhoneComms::CBTPhoneComms(MPhoneStackHost* aEnvironment, IHandlerCallback* aReadyObserver)
    : iEnvironment(aEnvironment), iReadyObserver(aReadyObserver) {
    for (TLink& link : iLinks) ClearLink(link);
}

CBTPhoneComms::~CBTPhoneComms() {
    if (iTransport) {
        for (TLink& link : iLinks) {
            if (link.iKey != -1) iTransport->Close(link.iKey, 1);
        }
        iTransport->Shutdown();
        delete iTransport;
        iTransport = nullptr;
    }
    if (iScheduler) iScheduler->Remove(this);
}

void CBTPhoneComms::ClearLink(TLink& aLink) {
    std::memset(&aLink, 0, sizeof(aLink));
    aLink.iKey = -1;
}

int32_t CBTPhoneComms::NewKey() {
    if (iLastKey == INT32_MAX) iLastKey = 0;
    return ++iLastKey;
}

void CBTPhoneComms::SetTransport(MBtSerialTransport* aTransport) {
    if (aTransport == iTransport) return;
    if (iTransport) {
        iTransport->Shutdown();
        delete iTransport;
    }
    iTransport = aTransport;
}

int32_t CBTPhoneComms::LinkIndexOfKey(int32_t aKey) const {
    if (aKey < 0) return -1;
    for (int32_t i = 0; i < KLinks; ++i) {
        if (iLinks[i].iKey == aKey) return i;
    }
    return -1;
}

int32_t CBTPhoneComms::Start(const char* aLocalName) {
    const char* name = aLocalName ? aLocalName : "";
    if (::strnlen(name, KNameSize) >= size_t(KNameSize)) return KErrPhoneTextTooLong;
    std::memcpy(iLocalName, name, std::strlen(name) + 1);
    for (TLink& link : iLinks) ClearLink(link);
    if (!iTransport) iTransport = NewBtSerialTransport();
    iBluetoothState = KBtUnknown;
    if (ReadBluetoothEnabledMarker()) {
        iBluetoothState = (iEnvironment && iEnvironment->ProfilesSuspended()) ? KBtSuspended : KBtReadyToTell;
    }
    After(KPassMs);
    return KErrNone;
}

int32_t CBTPhoneComms::AddHandler(CATHandler* aHandler, const char* aAddress, int32_t aChannel, int32_t aServiceClass,
                                  int32_t aFlags, int32_t aPromptPoll, const char* aPin) {
    if (!aHandler || !aAddress || ::strnlen(aAddress, KAddressSize) >= size_t(KAddressSize)) return -1;
    // Another engine of the same device and channel shares that link.
    for (TLink& link : iLinks) {
        if (link.iKey == -1 || link.iChannel != aChannel || ::strcasecmp(link.iAddress, aAddress) != 0) continue;
        for (CATHandler*& place : link.iHandlers) {
            if (!place) {
                place = aHandler;
                link.iLastWrite = TickCountMs();
                return link.iKey;
            }
        }
        return -1;
    }
    for (int32_t i = 0; i < KLinks; ++i) {
        TLink& link = iLinks[i];
        if (link.iKey != -1) continue;
        ClearLink(link);
        link.iKey = NewKey();
        link.iChannel = aChannel;
        link.iServiceClass = aServiceClass;
        link.iPromptPoll = aPromptPoll;
        link.iHandlers[0] = aHandler;
        link.iLastWrite = TickCountMs();
        std::memcpy(link.iAddress, aAddress, std::strlen(aAddress) + 1);
        if (iTransport) {
            iTransport->OpenLink(i, link.iKey, link.iAddress, aChannel, aServiceClass);
            iTransport->SetFlags(link.iKey, aServiceClass == KServiceDialUp ? aFlags & ~3 : aFlags);
        }
        return link.iKey;
    }
    return -1;
}

int32_t CBTPhoneComms::RemoveHandler(int32_t aKey, CATHandler* aHandler) {
    for (TLink& link : iLinks) {
        if (link.iKey == -1 || link.iKey != aKey) continue;
        bool empty = true;
        for (CATHandler*& place : link.iHandlers) {
            if (place == aHandler) place = nullptr;
            if (place) empty = false;
        }
        if (empty) {
            if (iTransport) iTransport->Close(link.iKey, 1);
            ClearLink(link);
        }
    }
    return 1;
}

int32_t CBTPhoneComms::Write(int32_t aKey, const uint8_t* aBytes, int32_t aLength) {
    const int32_t index = LinkIndexOfKey(aKey);
    if (index < 0) return KErrNone;
    iLinks[index].iLastWrite = TickCountMs();
    if (iTransport && aBytes && aLength > 0) (void)iTransport->Send(aKey, aBytes, aLength);
    return KErrNone;
}

// ---- receiving

int32_t CBTPhoneComms::ReceiveBytes(int32_t aLinkIndex, const uint8_t* aBytes, int32_t aLength) {
    if (aLinkIndex < 0 || aLinkIndex >= KLinks) return 0;
    TLink& link = iLinks[aLinkIndex];
    if (link.iKey == -1) return 0;
    CATHandler* first = link.iHandlers[0];
    if (!first || first->OnRawData(aBytes, aLength)) return 0;
    if (link.iFill >= KLineBuffer) link.iFill = 0;
    if (aLength <= 0) {
        if (link.iFill == 2 && link.iLine[0] == '>' && link.iLine[1] == ' ') {
            link.iFill = 0;
            char prompt[3] = {'>', ' ', 0};
            return DispatchLine(aLinkIndex, prompt, 2);
        }
        return 0;
    }
    int32_t taken = 0;
    for (int32_t i = 0; i < aLength; ++i) {
        // The link may have gone while a handler dealt with a line.
        if (link.iKey == -1) break;
        const uint8_t byte = aBytes[i];
        const bool lineEnd = byte == '\r' || byte == '\n';
        if (link.iSkipping) {
            // The tail of an over-long line: dropped up to its end, so that
            // it never comes out as a line of its own.
            if (lineEnd) link.iSkipping = 0;
            continue;
        }
        if (link.iFill >= KMaxLine + 1) {
            link.iFill = 0;
            if (!lineEnd) link.iSkipping = 1;
            continue;
        }
        link.iLine[link.iFill++] = byte;
        if (!lineEnd) continue;
        int32_t length = link.iFill;
        while (length > 0 && (link.iLine[length - 1] == '\r' || link.iLine[length - 1] == '\n')) --length;
        link.iFill = 0;
        if (length == 0) continue;
        char line[KLineBuffer];
        std::memcpy(line, link.iLine, size_t(length));
        line[length] = 0;
        if (DispatchLine(aLinkIndex, line, length)) taken = 1;
    }
    return taken;
}

int32_t CBTPhoneComms::DispatchLine(int32_t aLinkIndex, const char* aLine, int32_t aLength) {
    if (aLinkIndex < 0 || aLinkIndex >= KLinks) return 0;
    TLink& link = iLinks[aLinkIndex];
    for (int32_t place = 0; place < KHandlersPerLink; ++place) {
        CATHandler* handler = link.iHandlers[place];
        if (handler && handler->OnLine(aLine, aLength)) return 1;
    }
    return 0;
}

// ---- the link and its channel

void CBTPhoneComms::SetLinkFlags(int32_t aFlags) {
    if (!iTransport) return;
    for (const TLink& link : iLinks) {
        if (link.iKey == -1) continue;
        iTransport->SetFlags(link.iKey, link.iServiceClass == KServiceDialUp ? aFlags & ~3 : aFlags);
    }
}

int32_t CBTPhoneComms::IsLinkClosed(int32_t aKey) {
    if (LinkIndexOfKey(aKey) < 0 || !iTransport) return 1;
    return iTransport->IsOpen(aKey) ? 0 : 1;
}

int32_t CBTPhoneComms::LinkType(int32_t aChannel) {
    // Without a transport nothing holds a link back.
    if (!iTransport) return KLinkReady;
    if (LinkIndexOfKey(aChannel) < 0) return KLinkNotReady;
    return iTransport->LinkState(aChannel);
}

int32_t CBTPhoneComms::OpenDataChannel(int32_t aKey, const char* aSettings) {
    if (iTransport && LinkIndexOfKey(aKey) >= 0) (void)iTransport->OpenDataChannel(aKey, aSettings ? aSettings : "");
    return 1;
}

int32_t CBTPhoneComms::CloseDataChannel(int32_t aKey) {
    if (iTransport && LinkIndexOfKey(aKey) >= 0) (void)iTransport->CloseDataChannel(aKey);
    return 1;
}

bool CBTPhoneComms::IsPolledLink(const TLink& aLink) {
    if (aLink.iKey == -1 || !aLink.iPromptPoll) return false;
    return !iTransport || iTransport->IsOpen(aLink.iKey);
}

// ---- the active object

Tptr CBTPhoneComms::Name() const { return Tptr("CBTPhoneComms"); }

void CBTPhoneComms::DoCancel() {
    for (TLink& link : iLinks) {
        if (link.iKey == -1) continue;
        for (CATHandler* handler : link.iHandlers) {
            if (handler) handler->Reset();
        }
    }
}

void CBTPhoneComms::RunL() {
    if (!ReadBluetoothEnabledMarker()) {
        After(KPassMs);
        return;
    }
    if (iBluetoothState == KBtUnknown) {
        iBluetoothState = (iEnvironment && iEnvironment->ProfilesSuspended()) ? KBtSuspended : KBtReadyToTell;
        After(KPassMs);
        return;
    }
    if (iBluetoothState == KBtReadyToTell) {
        if (iReadyObserver) (void)iReadyObserver->InitHandlers();
        iBluetoothState = KBtReady;
    }
    After(0);

    // What the channels received since the last pass.
    if (iTransport) iTransport->Pump(*this);

    const int32_t activeBefore = iActive;
    bool anyPolled = false;
    for (int32_t i = 0; i < KLinks; ++i) {
        if (!IsPolledLink(iLinks[i])) continue;
        anyPolled = true;
        (void)ReceiveBytes(i, &iScratch, 0);
    }
    iActive = anyPolled ? 1 : 0;

    bool inFlight = false;
    CATHandler* sender = nullptr;
    for (TLink& link : iLinks) {
        for (int32_t place = 0; place < KHandlersPerLink; ++place) {
            if (link.iKey == -1) break;
            CATHandler* handler = link.iHandlers[place];
            if (!handler) continue;
            handler->Tick(1);
            if (inFlight) continue;
            if (handler->HasQueuedCommands()) {
                iWorkPending = 1;
                if (!sender) sender = handler;
            }
            if (handler->IsWaiting()) {
                inFlight = true;
                sender = nullptr;
                break;
            }
        }
    }

    if (!inFlight) {
        if (sender) {
            if (sender->SendHead() && sender->IsWaiting()) inFlight = true;
        } else {
            for (int32_t step = 0; step < KRotationSteps; ++step) {
                if (++iRotationHandler >= KHandlersPerLink) {
                    iRotationHandler = 0;
                    if (++iRotationLink >= KLinks) iRotationLink = 0;
                }
                const TLink& link = iLinks[iRotationLink];
                CATHandler* handler = link.iKey != -1 ? link.iHandlers[iRotationHandler] : nullptr;
                if (handler && handler->Poll()) {
                    inFlight = true;
                    break;
                }
            }
        }
    }

    if (iActive != activeBefore || iNotifyPending) {
        if (!iActivityObserver) {
            iNotifyPending = 1;
        } else {
            const int32_t idle = (!inFlight && !iWorkPending && iActive) ? 1 : 0;
            iNotifyPending = 0;
            iWorkPending = 0;
            iActivityObserver->OnActivityChanged(iActive, idle);
        }
    }
    if (iActivityObserver) iActivityObserver->OnPollPass(inFlight ? 1 : 0);
}

} // namespace bluetooth_interface
