#include "device/Subject.h"

#include <cstring>

#include "foundation/active/Memory.h"

TSubjectEvent MakeSubjectEvent(int32_t aKind, const char* aName) {
    TSubjectEvent event;
    std::memset(&event, 0, sizeof(event));
    event.iKind = aKind;
    if (aName) std::strncpy(event.iName, aName, TSubjectEvent::KNameSize - 1);
    return event;
}

bool SubjectEventsMatch(const TSubjectEvent& aA, const TSubjectEvent& aB) {
    if (aA.iKind != aB.iKind) return false;
    // The names are kept terminated; a record from outside may not be.
    char a[TSubjectEvent::KNameSize + 1];
    char b[TSubjectEvent::KNameSize + 1];
    std::memcpy(a, aA.iName, TSubjectEvent::KNameSize);
    std::memcpy(b, aB.iName, TSubjectEvent::KNameSize);
    a[TSubjectEvent::KNameSize] = b[TSubjectEvent::KNameSize] = 0;
    return std::strstr(a, b) || std::strstr(b, a);
}

CSubject::~CSubject() {
    for (TAttachment& attachment : iAttachments) SysFree(attachment.iFilter);
    iAttachments.Reset();
}

int32_t CSubject::Attach(MSubjectObserver* aObserver, const TSubjectEvent& aFilter) {
    for (const TAttachment& attachment : iAttachments)
        if (attachment.iObserver == aObserver && SubjectEventsMatch(*attachment.iFilter, aFilter)) return KErrNone;
    TAttachment attachment{aObserver, static_cast<TSubjectEvent*>(SysAlloc(sizeof(TSubjectEvent)))};
    if (!attachment.iFilter) return KErrNoMemory;
    std::memcpy(attachment.iFilter, &aFilter, sizeof(TSubjectEvent));
    attachment.iFilter->iName[TSubjectEvent::KNameSize - 1] = 0;
    const int32_t result = iAttachments.Append(attachment);
    if (result != KErrNone) SysFree(attachment.iFilter);
    return result;
}

void CSubject::RemoveAt(int32_t aIndex) {
    SysFree(iAttachments[aIndex].iFilter);
    iAttachments.DeleteRange(aIndex, 1);
}

void CSubject::DetachAll(MSubjectObserver* aObserver) {
    for (int32_t i = iAttachments.Count() - 1; i >= 0; --i)
        if (iAttachments[i].iObserver == aObserver) RemoveAt(i);
}

void CSubject::Detach(MSubjectObserver* aObserver, const TSubjectEvent& aFilter) {
    for (int32_t i = iAttachments.Count() - 1; i >= 0; --i)
        if (iAttachments[i].iObserver == aObserver && SubjectEventsMatch(*iAttachments[i].iFilter, aFilter))
            RemoveAt(i);
}

void CSubject::Notify(const TSubjectEvent& aEvent) {
    // An observer may detach itself (or others) while it is told: the index
    // is checked against the list as it is after each call.
    for (int32_t i = 0; i < iAttachments.Count(); ++i) {
        TAttachment attachment = iAttachments[i];
        if (!SubjectEventsMatch(*attachment.iFilter, aEvent)) continue;
        attachment.iObserver->OnSubjectEvent(*this, *attachment.iFilter);
        if (i < iAttachments.Count() && iAttachments[i].iFilter != attachment.iFilter) --i;
    }
}
