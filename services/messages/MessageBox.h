// The device's message box: the short text messages received (from the
// online message service, and from a phone by its key), newest last. One
// reader at a time may hold the box while it works through it; adding is
// refused then.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/text/Tdes.h"

class CMessageBox : public CBase {
public:
    static constexpr int32_t KCapacity = 64;
    static constexpr int32_t KErrHeld = -14;
    enum TState : int32_t { ERead = 0, EUnread = 1 };

    struct TMessage {
        int32_t iPhoneKey = 0;
        int32_t iState = EUnread;
        Tbuf<64> iSender;
        Tbuf<64> iName;
        Tbuf<512> iText;
        Tbuf<32> iTime;
    };

    // 0; -4 out of memory; -14 while another reader holds the box. A full
    // box gives up its oldest message.
    int32_t AddMessage(int32_t aPhoneKey, int32_t aState, const Tdes& aSender, const Tdes& aName, const Tdes& aText,
                       const Tdes& aTime);
    int32_t Count() const { return iCount; }
    const TMessage& At(int32_t aIndex) const { return *iMessages[aIndex]; }
    int32_t UnreadCount() const;
    void MarkRead(int32_t aIndex);
    void Remove(int32_t aIndex);
    // A reader takes the box (false when another has it) and gives it back.
    bool Hold();
    void Unhold() { iHeld = false; }
    ~CMessageBox() override;

private:
    TMessage* iMessages[KCapacity] = {};
    int32_t iCount = 0;
    bool iHeld = false;
};
