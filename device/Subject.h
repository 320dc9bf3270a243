// The observer registry through which the dock and the USB manager announce
// changes. An observer attaches with a filter {kind, name}; an event reaches
// every attachment whose filter matches it: equal kinds, and one name
// contained in the other.
#pragma once
#include <cstdint>

#include "foundation/containers/Array.h"

struct TSubjectEvent {
    static constexpr int32_t KNameSize = 64;
    int32_t iKind;
    char iName[KNameSize];  // NUL-terminated
};

TSubjectEvent MakeSubjectEvent(int32_t aKind, const char* aName);
bool SubjectEventsMatch(const TSubjectEvent& aA, const TSubjectEvent& aB);

class CSubject;

class MSubjectObserver {
public:
    virtual ~MSubjectObserver() = default;
    // aFilter is the attachment's own filter record, not the event.
    virtual void OnSubjectEvent(CSubject& aSubject, const TSubjectEvent& aFilter) = 0;
};

class CSubject {
public:
    CSubject() = default;
    virtual ~CSubject();
    CSubject(const CSubject&) = delete;
    CSubject& operator=(const CSubject&) = delete;

    // Adds the attachment unless the observer has a matching filter already:
    // 0 (also when it was there), or -4.
    virtual int32_t Attach(MSubjectObserver* aObserver, const TSubjectEvent& aFilter);
    virtual void DetachAll(MSubjectObserver* aObserver);
    // Removes the observer's attachments whose filter matches aFilter.
    virtual void Detach(MSubjectObserver* aObserver, const TSubjectEvent& aFilter);
    virtual void Notify(const TSubjectEvent& aEvent);

    int32_t AttachmentCount() const { return iAttachments.Count(); }

private:
    struct TAttachment {
        MSubjectObserver* iObserver;
        TSubjectEvent* iFilter;  // owned copy
    };
    void RemoveAt(int32_t aIndex);

    CSimpleArray<TAttachment> iAttachments{16};
};
