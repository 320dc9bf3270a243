// The dial-up command set: it carries a phone's dial-up networking channel
// without reading the modem dialogue itself. It sends the command lines its
// delegate gives it, hands every line the phone sends back to the delegate
// (each one ends the command in flight), and asks the link to hand the
// channel to a data call and back.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"
#include "phone/at/ATHandler.h"

namespace bluetooth_interface {

class CDUNDelegate : public CBase {
public:
    static constexpr int32_t KEventTimeout = 20;  // the command in flight got no answer
    ~CDUNDelegate() override = default;
    virtual void OnDialUpEvent(int32_t aCode) {}
    virtual void OnDialUpLine(const char* aLine) {}
};

class CDUNHandler : public CATHandler {
public:
    static constexpr int32_t KCommandTimeout = 30;  // seconds
    static constexpr int32_t KMaxCommand = 511;

    CDUNHandler() = default;
    ~CDUNHandler() override = default;

    // 0; KErrBadInput for an empty text, KErrPhoneTextTooLong for 512 or more
    // characters (nothing is queued then).
    int32_t SendCommand(const char* aText);
    int32_t OpenDataChannel(const char* aSettings);  // 0, KErrBadInput when the link refuses
    int32_t CloseDataChannel();                      // 0, KErrBadInput when the link refuses

    void SetDelegate(CDUNDelegate* aDelegate) { iDelegate = aDelegate; }
    CDUNDelegate* Delegate() const { return iDelegate; }

    int32_t HandleUnsolicited(const char* aLine) override;
    int32_t HandleResponse(const char* aLine) override;
    void OnTimeout() override;

private:
    Tbuf<512> iCommand;
    CDUNDelegate* iDelegate = nullptr;  // not owned
};

} // namespace bluetooth_interface
