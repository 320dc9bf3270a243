// The online traffic sources' rules on their messages: the online traffic
// service's replies (XMsg tables of incidents with their data versions, the
// details of one incident), the changed areas its push channel reports
// (and the list of them the next request carries), the location texts both
// online sources use (delta-coded TMC codes, or a point), and the back-end
// service's numbered incident messages (tagged tables) with the sequence
// that decides when to ask for a resynchronisation.
//
// Each turns a message into events in the manager's pools and tells what
// the store's update must replace; the providers send and take the
// messages.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/geometry/Geometry.h"
#include "traffic/store/TrafficIncident.h"

class COstragArg;
class CTrafficMemoryPage;
class CXMsgReply;
class TXMsgArgument;

// The areas the push channel reported since the last request.
struct TTrafficAreaList {
    static constexpr int32_t KCapacity = 32;
    int32_t iCount = 0;  // KCapacity + 1: overflowed
    TRect iUnion;
    TRect iRects[KCapacity];
    bool Overflowed() const { return iCount > KCapacity; }
    void Clear() { iCount = 0; iUnion = TRect(); }
};
// An area inside a listed one changes nothing; listed ones inside it go.
void AddChangedArea(TTrafficAreaList& aList, const TRect& aArea);
// The area of a push message: 4 bytes (or any length but 20 + 4n with n of
// at least 1) the whole map; else the cells of its box.
void PushMessageAreas(const uint8_t* aBytes, int32_t aLength, const TRect& aMapRect, TTrafficAreaList& aOut);

// The location text of an event: ">XxY" a point, else ";"- or " "-separated
// delta-coded TMC codes of at least 8 characters (stored as 8). 1 when read.
int32_t ParseLocationTexts(const char* aText, CTrafficEvent& aEvent, CTrafficMemoryPage* aTexts);

// The online traffic service's incidents and details.
class CKeswithTrafficReplies {
public:
    // The reply of an incidents request: with more than one argument the
    // first two are the data versions. The flags say which classes the
    // store's update replaces (a version that changed). 1 when parsed.
    int32_t ParseIncidentsReply(CXMsgReply& aReply, CTrafficMemoryPage& aEvents, CTrafficMemoryPage* aTexts,
                                int32_t& aReplaceClass1, int32_t& aReplaceClass2);
    int32_t ParseIncidentTable(TXMsgArgument& aTable, CTrafficMemoryPage& aEvents, CTrafficMemoryPage* aTexts);
    // The details of one incident into aOut (404: the record as it is).
    void ParseDetailsReply(CXMsgReply& aReply, TTrafficIncidentDetails& aOut);
    int32_t iVersion1 = 0, iVersion2 = 0;
};

// The replies the online service's requests accept.
bool VerifyIncidentsReply(CXMsgReply& aReply);
bool VerifySimpleIncidentsReply(CXMsgReply& aReply);
bool VerifyDetailsReply(CXMsgReply& aReply);

// The back end's incident messages, in sequence 1 to 511.
class CAmbroskTrafficMessages {
public:
    static constexpr int32_t KRingSize = 30;
    static constexpr uint16_t KNoSequence = 0xFFFF;
    enum TResult : int32_t { EParsed = 1, EFailed = 0, EResync = 2 };

    // One pushed or replied message: parsed into the events (EParsed, with
    // aReplaceAll), or out of sequence (EResync: not parsed), or broken.
    int32_t ParseIncidents(const COstragArg& aMessage, CTrafficMemoryPage& aEvents, CTrafficMemoryPage* aTexts,
                           int32_t& aReplaceAll);
    // The session changed: everything is replaced next, from 1.
    void OnSessionChanged() {
        iReplaceAll = 1;
        iSequence = 1;
    }
    // The queue of pushed messages waiting: 1 when taken (at most 30).
    int32_t Queue(const COstragArg* aMessage);
    const COstragArg* Oldest() const { return iCount ? iRing[iRead] : nullptr; }
    void ReleaseOldest();
    int32_t QueuedCount() const { return iCount; }
    uint16_t Sequence() const { return iSequence; }
    void ResetPending() { iReplaceAll = 0; }

private:
    uint16_t iSequence = 1;
    int32_t iReplaceAll = 0;
    const COstragArg* iRing[KRingSize] = {};
    int32_t iCount = 0, iRead = 0, iWrite = 0;
};
// The back end's replies.
bool VerifyBackendIncidents(const COstragArg& aMessage);
bool VerifyBackendDetails(const COstragArg& aMessage);
