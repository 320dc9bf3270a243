#include "services/messages/MessageBox.h"

#include <new>

#include "foundation/active/Errors.h"

CMessageBox::~CMessageBox() {
    for (int32_t i = 0; i < iCount; ++i) delete iMessages[i];
}

int32_t CMessageBox::AddMessage(int32_t aPhoneKey, int32_t aState, const Tdes& aSender, const Tdes& aName,
                                const Tdes& aText, const Tdes& aTime) {
    if (iHeld) return KErrHeld;
    TMessage* message = new (std::nothrow) TMessage();
    if (!message) return KErrNoMemory;
    message->iPhoneKey = aPhoneKey;
    message->iState = aState;
    message->iSender.Copy(aSender);
    message->iName.Copy(aName);
    message->iText.Copy(aText);
    message->iTime.Copy(aTime);
    if (iCount == KCapacity) Remove(0);
    iMessages[iCount++] = message;
    return KErrNone;
}

int32_t CMessageBox::UnreadCount() const {
    int32_t unread = 0;
    for (int32_t i = 0; i < iCount; ++i)
        if (iMessages[i]->iState == EUnread) ++unread;
    return unread;
}

void CMessageBox::MarkRead(int32_t aIndex) {
    if (aIndex >= 0 && aIndex < iCount) iMessages[aIndex]->iState = ERead;
}

void CMessageBox::Remove(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iCount) return;
    delete iMessages[aIndex];
    for (int32_t i = aIndex + 1; i < iCount; ++i) iMessages[i - 1] = iMessages[i];
    iMessages[--iCount] = nullptr;
}

bool CMessageBox::Hold() {
    if (iHeld) return false;
    iHeld = true;
    return true;
}
