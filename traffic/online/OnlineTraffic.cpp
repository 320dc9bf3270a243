/*
 * Turns the messages of two online sources, XMsg tables and tagged tables, into events held in
 * page pools, and merges pushed areas into a bounded list. The Verify functions check the shape of
 * a message; the parsers fill an event page and a second page for location codes, and reset both
 * before filling, so the events of an earlier parse are gone by then. ParseLocationTexts serves
 * both sources. The held data versions of one source and the message sequence of the other decide
 * which stored events the caller is told to replace.
 */
#include "traffic/online/OnlineTraffic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "services/tagged/OstragArg.h"
#include "services/xmsg/XMsgArgument.h"
#include "services/xmsg/XMsgReply.h"
#include "traffic/store/TrafficMemoryPage.h"

namespace {

// Sits above the 24-bit incident number like the two class values, so an id without a known class
// still has its own range: number 0x1234 becomes 0x06001234.
constexpr uint32_t KNoClass = 0x06000000;
// One more than KCodeLength: a nine-character token is accepted, its ninth character is not
// stored, but it still counts when the next short token is merged into it.
constexpr int32_t KMaxToken = 9;
constexpr int32_t KCodeLength = 8;
constexpr int32_t KMaxLocationTexts = 64;

bool Inside(const TRect& aInner, const TRect& aOuter) {
    return aInner.left >= aOuter.left && aInner.right <= aOuter.right && aInner.top >= aOuter.top &&
           aInner.bottom <= aOuter.bottom;
}

TRect Union(const TRect& aA, const TRect& aB) {
    return TRect(std::min(aA.left, aB.left), std::min(aA.top, aB.top), std::max(aA.right, aB.right),
                 std::max(aA.bottom, aB.bottom));
}

int32_t GetLe32(const uint8_t* aIn) {
    // Each byte is widened to unsigned before the shift, because shifting a promoted int into its
    // sign bit would not be well defined.
    return int32_t(uint32_t(aIn[0]) | uint32_t(aIn[1]) << 8 | uint32_t(aIn[2]) << 16 | uint32_t(aIn[3]) << 24);
}

// Kinds outside 1 to 10 become 0, so a new or broken kind from a service never reaches the event.
int32_t KindOf(int32_t aKind) { return aKind >= 1 && aKind <= 10 ? aKind : 0; }

// The sign of the received speed is a flag, not a direction: -30 is stored as 30 with
// iAbsoluteSpeed 0, while 30 and also 0 are stored with iAbsoluteSpeed 1.
void SetSpeed(CTrafficEvent& aEvent, int32_t aSpeed) {
    aEvent.iAbsoluteSpeed = aSpeed < 0 ? 0 : 1;
    aEvent.iSpeed = uint16_t(aSpeed < 0 ? -aSpeed : aSpeed);
}

std::string Cell(TXMsgArgument& aTable, int32_t aRow, int32_t aColumn) {
    Tbuf<512> text;
    aTable.GetTableCell(text, aRow, aColumn);
    return std::string(text.PtrZ());
}

// strtol gives 0 for an empty or non-numeric cell, so a missing number can't be told from a real
// 0.
int32_t CellInt(TXMsgArgument& aTable, int32_t aRow, int32_t aColumn) {
    return int32_t(std::strtol(Cell(aTable, aRow, aColumn).c_str(), nullptr, 10));
}

}  // namespace

// ---- changed areas --------------------------------------------------------------------------

void AddChangedArea(TTrafficAreaList& aList, const TRect& aArea) {
    // Taken before the list is compacted below: iCount may drop to 0 there although iUnion already
    // holds something.
    const bool first = aList.iCount == 0;
    // Once the list has overflowed, its rectangles are no longer maintained and only iUnion grows,
    // until Clear() resets the count.
    if (!aList.Overflowed()) {
        for (int32_t i = 0; i < aList.iCount; ++i)
            if (Inside(aArea, aList.iRects[i])) return;
        // Compacts in place: kept never runs ahead of i, so no rectangle is overwritten before it
        // has been looked at.
        int32_t kept = 0;
        for (int32_t i = 0; i < aList.iCount; ++i)
            if (!Inside(aList.iRects[i], aArea)) aList.iRects[kept++] = aList.iRects[i];
        aList.iCount = kept;
        // With 32 separate areas listed, one more sets iCount to 33, which is what Overflowed()
        // tests; the new area then lives on in iUnion alone.
        if (aList.iCount < TTrafficAreaList::KCapacity) aList.iRects[aList.iCount++] = aArea;
        else aList.iCount = TTrafficAreaList::KCapacity + 1;
    }
    // The first area replaces the union instead of joining it, since joining would stretch it to
    // the empty rectangle left by Clear().
    aList.iUnion = first ? aArea : Union(aList.iUnion, aArea);
}

void PushMessageAreas(const uint8_t* aBytes, int32_t aLength, const TRect& aMapRect, TTrafficAreaList& aOut) {
    // The fixed part takes 20 bytes and each cell 4, so 24 bytes hold one cell and 28 hold two. A
    // null message or any other length marks the whole map as changed, which asks for too much
    // rather than missing a change.
    if (!aBytes || aLength < 24 || (aLength - 20) % 4 != 0) {
        AddChangedArea(aOut, aMapRect);
        return;
    }
    const int32_t left = GetLe32(aBytes + 4), top = GetLe32(aBytes + 8);
    const int32_t right = GetLe32(aBytes + 12), bottom = GetLe32(aBytes + 16);
    // Cell corners are bytes that divide the box into 255 steps. With left 1000 and right 3550 a
    // step is 10, so the bytes 10 and 20 give 1100 and 1200. Working in double keeps right minus
    // left from overflowing for a very wide box.
    const double dx = (double(right) - left) / 255.0, dy = (double(bottom) - top) / 255.0;
    for (int32_t at = 20; at + 4 <= aLength; at += 4) {
        const uint8_t* c = aBytes + at;
        AddChangedArea(aOut, TRect(int32_t(left + c[0] * dx), int32_t(top + c[1] * dy), int32_t(left + c[2] * dx),
                                   int32_t(top + c[3] * dy)));
    }
}

// ---- location texts -------------------------------------------------------------------------

int32_t ParseLocationTexts(const char* aText, CTrafficEvent& aEvent, CTrafficMemoryPage* aTexts) {
    if (!aText) return 0;
    if (aText[0] == '>') {
        // A point such as ">1200x-340" gives (1200, -340); without the 'x' the text is refused and
        // the event keeps its point.
        const char* x = std::strchr(aText + 1, 'x');
        if (!x) return 0;
        aEvent.iPoint = TPoint(int32_t(std::strtol(aText + 1, nullptr, 10)), int32_t(std::strtol(x + 1, nullptr, 10)));
        return 1;
    }
    std::vector<std::string> tokens;
    std::string token;
    // The terminating zero is handled as a separator before the loop ends, so the last token is
    // stored without a separator after it. Repeated separators yield no empty tokens.
    for (const char* p = aText;; ++p) {
        if (*p == ';' || *p == ' ' || *p == 0) {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
            if (*p == 0) break;
            continue;
        }
        token += *p;
        if (int32_t(token.size()) > KMaxToken) return 0;
    }
    // Text without any token is valid and leaves the event without locations; only from here on is
    // a page for the codes needed.
    if (tokens.empty()) return 1;
    if (int32_t(tokens.size()) > KMaxLocationTexts || !aTexts) return 0;
    auto* texts = aTexts->AllocateArrayOf<TLocationText>(int32_t(tokens.size()));
    if (!texts) return 0;
    std::string previous;
    int32_t count = 0;
    // With "ABCDEFGH" before it, the token "XY" becomes "ABCDEFXY". A token at least as long as
    // the code before stands on its own, and so does the first one, since there is nothing to
    // complete it from.
    for (const std::string& t : tokens) {
        // A shorter token replaces as many characters at the end of the code before.
        std::string code = t.size() < previous.size() ? previous.substr(0, previous.size() - t.size()) + t : t;
        // Only a token standing on its own can fail here, because a completed code is as long as
        // the previous one, which has passed this test.
        if (int32_t(code.size()) < KCodeLength) return 0;
        std::memset(texts[count].iText, 0, sizeof texts[count].iText);
        std::memcpy(texts[count].iText, code.data(), KCodeLength);
        ++count;
        previous = code;
    }
    // The event is linked to the codes only after all of them were read, so a failure midway
    // leaves no half-filled list attached to it.
    aEvent.iLocationTexts = texts;
    aEvent.iLocationTextCount = count;
    return 1;
}

// ---- the online service's replies -----------------------------------------------------------

bool VerifyIncidentsReply(CXMsgReply& aReply) {
    if ((aReply.GetStatus() != 200 && aReply.GetStatus() != 0) || aReply.GetArgumentCount() < 3) return false;
    TXMsgArgument* v1 = aReply.GetArgument(0);
    TXMsgArgument* v2 = aReply.GetArgument(1);
    TXMsgArgument* table = aReply.GetArgument(2);
    if (!v1 || !v2 || !table || v1->GetType() != TXMsgArgument::EInteger || v2->GetType() != TXMsgArgument::EInteger ||
        table->GetType() != TXMsgArgument::ETable)
        return false;
    // Eight columns are full incidents and two are class and number only. An empty table is
    // accepted whatever its column count, since it has no row to read.
    return table->Rows() == 0 || table->Columns() == 8 || table->Columns() == 2;
}

bool VerifySimpleIncidentsReply(CXMsgReply& aReply) {
    if ((aReply.GetStatus() != 200 && aReply.GetStatus() != 0) || aReply.GetArgumentCount() < 1) return false;
    TXMsgArgument* table = aReply.GetArgument(0);
    if (!table || table->GetType() != TXMsgArgument::ETable) return false;
    // The same two layouts as in VerifyIncidentsReply, each without the leading class column.
    return table->Rows() == 0 || table->Columns() == 7 || table->Columns() == 1;
}

bool VerifyDetailsReply(CXMsgReply& aReply) {
    // A 404 is accepted because ParseDetailsReply handles it by leaving the record alone.
    if (aReply.GetStatus() == 404) return true;
    if ((aReply.GetStatus() != 200 && aReply.GetStatus() != 0) || aReply.GetArgumentCount() < 1) return false;
    TXMsgArgument* table = aReply.GetArgument(0);
    return table && table->GetType() == TXMsgArgument::ETable && table->Columns() > 5 && table->Rows() == 1;
}

int32_t CKeswithTrafficReplies::ParseIncidentTable(TXMsgArgument& aTable, CTrafficMemoryPage& aEvents,
                                                   CTrafficMemoryPage* aTexts) {
    // Both pages are emptied even if the table then turns out to be unusable; a return of 0 can
    // also leave the rows read so far in aEvents, so the caller must not use them.
    aEvents.Reset();
    if (aTexts) aTexts->Reset();
    if (aTable.GetType() != TXMsgArgument::ETable) return 0;
    const int32_t columns = aTable.Columns();
    for (int32_t row = 0; row < aTable.Rows(); ++row) {
        auto* event = aEvents.AllocateAs<CTrafficEvent>();
        if (!event) return 0;
        // A running column index lets one loop read both layouts: the optional class column moves
        // all later cells by one.
        int32_t at = 0;
        uint32_t cls = KNoClass;
        if (columns == 8 || columns == 2) cls = Cell(aTable, row, at++) == "1" ? KIncidentClass2 : KIncidentClass1;
        event->iId = cls | (uint32_t(CellInt(aTable, row, at++)) & 0xFFFFFF);
        if (columns <= 2) continue;
        const std::string direction = Cell(aTable, row, at++);
        // A '+' wins if both signs occur, and a cell with neither gives direction 0.
        event->iDirection = direction.find('+') != std::string::npos ? 1 : direction.find('-') != std::string::npos ? -1 : 0;
        if (!ParseLocationTexts(Cell(aTable, row, at++).c_str(), *event, aTexts)) return 0;
        event->iKind = KindOf(CellInt(aTable, row, at++));
        SetSpeed(*event, CellInt(aTable, row, at++));
        event->iOffset = uint16_t(CellInt(aTable, row, at++));
        event->iLength = CellInt(aTable, row, at++);
        event->iDelay = 0;
    }
    return 1;
}

int32_t CKeswithTrafficReplies::ParseIncidentsReply(CXMsgReply& aReply, CTrafficMemoryPage& aEvents,
                                                    CTrafficMemoryPage* aTexts, int32_t& aReplaceClass1,
                                                    int32_t& aReplaceClass2) {
    // Starting from the held versions means a reply with only a table reports no class as
    // replaced.
    int32_t v1 = iVersion1, v2 = iVersion2;
    TXMsgArgument* table = nullptr;
    if (aReply.GetArgumentCount() > 1) {
        TXMsgArgument* a = aReply.GetArgument(0);
        TXMsgArgument* b = aReply.GetArgument(1);
        if (a) v1 = a->GetInt();
        if (b) v2 = b->GetInt();
        table = aReply.GetArgument(2);
    } else {
        table = aReply.GetArgument(0);
    }
    if (!table || !ParseIncidentTable(*table, aEvents, aTexts)) return 0;
    // With versions 5 and 9 held, a reply carrying 6 and 9 replaces class 1 only. The comparison
    // must come before the new versions are stored, and both come after the table was parsed, so a
    // broken table leaves the held versions as they were.
    aReplaceClass1 = v1 != iVersion1 ? 1 : 0;
    aReplaceClass2 = v2 != iVersion2 ? 1 : 0;
    iVersion1 = v1;
    iVersion2 = v2;
    return 1;
}

void CKeswithTrafficReplies::ParseDetailsReply(CXMsgReply& aReply, TTrafficIncidentDetails& aOut) {
    if (aReply.GetStatus() == 404) return;
    TXMsgArgument* table = aReply.GetArgument(0);
    if (!table || table->GetType() != TXMsgArgument::ETable || table->Rows() < 1 || table->Columns() < 6) return;
    const uint32_t cls = Cell(*table, 0, 0) == "1" ? KIncidentClass2 : KIncidentClass1;
    aOut.iId = cls | (uint32_t(CellInt(*table, 0, 1)) & 0xFFFFFF);
    // The destination text comes before the origin in the row.
    aOut.iTo.CopyZ(Cell(*table, 0, 2).c_str());
    aOut.iFrom.CopyZ(Cell(*table, 0, 3).c_str());
    aOut.iDescription.CopyZ(Cell(*table, 0, 4).c_str());
    aOut.iReason.CopyZ(Cell(*table, 0, 5).c_str());
}

// ---- the back end's messages ----------------------------------------------------------------

namespace {

const COstragArg* Payload(const COstragArg& aMessage) {
    // The payload may be the message itself, a field with key 6 inside it, or, failing both, the
    // message is taken as its own payload.
    if (aMessage.Key() == 6) return &aMessage;
    const COstragArg* inner = aMessage.Type() == COstragArg::ETable ? aMessage.FindByKey(6) : nullptr;
    return inner ? inner : &aMessage;
}

const COstragArg* TableOf(const COstragArg& aMessage) {
    const COstragArg* payload = Payload(aMessage);
    const COstragArg* table = payload->Type() == COstragArg::ETable ? payload->FindByKey(16) : nullptr;
    return table && table->Type() == COstragArg::ETable ? table : nullptr;
}

std::string TextOf(const COstragArg* aArg) {
    if (!aArg || aArg->Type() != COstragArg::EText) return std::string();
    const Tptr text = aArg->TextUtf8();
    // Copied by byte length, so the text needs no terminating zero.
    return std::string(reinterpret_cast<const char*>(text.Ptr()), size_t(text.ByteLength()));
}

}  // namespace

bool VerifyBackendIncidents(const COstragArg& aMessage) {
    const COstragArg* table = TableOf(aMessage);
    const COstragArg* list = table ? table->FindByKey(2) : nullptr;
    if (!list || list->Type() != COstragArg::EList) return false;
    // An empty list passes; each item that is there needs an integer number and at least one field
    // besides it.
    for (int32_t i = 0; i < list->Count(); ++i) {
        const COstragArg* item = list->ItemAt(i);
        if (!item || item->Type() != COstragArg::ETable || item->Count() <= 1) return false;
        const COstragArg* number = item->FindByKey(10);
        if (!number || !number->IsInteger()) return false;
    }
    return true;
}

bool VerifyBackendDetails(const COstragArg& aMessage) {
    const COstragArg* table = TableOf(aMessage);
    const COstragArg* number = table ? table->FindByKey(10) : nullptr;
    return number && number->IsInteger() && table->Count() > 1;
}

int32_t CAmbroskTrafficMessages::ParseIncidents(const COstragArg& aMessage, CTrafficMemoryPage& aEvents,
                                                CTrafficMemoryPage* aTexts, int32_t& aReplaceAll) {
    const COstragArg* table = TableOf(aMessage);
    if (!table) return EFailed;
    if (const COstragArg* sequence = table->FindByKey(1); sequence && sequence->IsInteger()) {
        // After an unnumbered message, or a run of them, counting starts again at 1 and the next
        // update replaces everything.
        if (iSequence == KNoSequence) {
            iReplaceAll = 1;
            iSequence = 1;
        }
        // Checked before the pages are reset, so a message out of sequence leaves the events of
        // the previous parse intact.
        if (sequence->IntValue() != iSequence) return EResync;
        // Numbers run from 1 to 511 and then return to 1; 0 is not used. The step is taken before
        // the list is read, so a message that fails further down has still used its number.
        iSequence = iSequence >= 511 ? 1 : uint16_t(iSequence + 1);
    } else {
        iSequence = KNoSequence;
    }
    const COstragArg* list = table->FindByKey(2);
    if (!list || list->Type() != COstragArg::EList) return EFailed;
    aEvents.Reset();
    if (aTexts) aTexts->Reset();
    for (int32_t i = 0; i < list->Count(); ++i) {
        const COstragArg* item = list->ItemAt(i);
        auto* event = aEvents.AllocateAs<CTrafficEvent>();
        if (!event || !item || item->Type() != COstragArg::ETable) return EFailed;
        const COstragArg* number = item->FindByKey(10);
        const COstragArg* cls = item->FindByKey(11);
        uint32_t id = cls && cls->Type() == COstragArg::EBool ? (cls->BoolValue() ? KIncidentClass2 : KIncidentClass1)
                                                              : KNoClass;
        event->iId = id | (uint32_t(number ? number->IntValue() : 0) & 0xFFFFFF);
        const COstragArg* deleted = item->FindByKey(22);
        // A deleted incident stays in the batch as an event with its id only; the remaining fields
        // are not read.
        if (deleted && deleted->Type() == COstragArg::EBool && deleted->BoolValue()) continue;
        if (const COstragArg* d = item->FindByKey(12); d && d->Type() == COstragArg::EBool)
            event->iDirection = d->BoolValue() ? 1 : -1;
        if (const COstragArg* text = item->FindByKey(13))
            if (!ParseLocationTexts(TextOf(text).c_str(), *event, aTexts)) return EFailed;
        if (const COstragArg* k = item->FindByKey(14)) event->iKind = KindOf(k->IntValue());
        if (const COstragArg* s = item->FindByKey(16)) SetSpeed(*event, s->IntValue());
        if (const COstragArg* o = item->FindByKey(15)) event->iOffset = uint16_t(o->IntValue());
        if (const COstragArg* l = item->FindByKey(17)) event->iLength = l->IntValue();
        // A reference that is too long for the event's buffer is left out and the incident itself
        // is kept.
        if (const COstragArg* ref = item->FindByKey(23);
            ref && ref->Type() == COstragArg::EBuffer && ref->Count() <= KMaxPxlrBytes && ref->Data()) {
            std::memcpy(event->iPxlr, ref->Data(), size_t(ref->Count()));
            event->iPxlrLength = int8_t(ref->Count());
        }
    }
    // The flag is only reported here. It stays set across messages until ResetPending() clears it.
    aReplaceAll = iReplaceAll;
    return EParsed;
}

int32_t CAmbroskTrafficMessages::Queue(const COstragArg* aMessage) {
    if (!aMessage || iCount >= KRingSize || !VerifyBackendIncidents(*aMessage)) return 0;
    // The ring stores the pointer and not a copy, so the message must live until ReleaseOldest()
    // has dropped it.
    iRing[iWrite] = aMessage;
    iWrite = (iWrite + 1) % KRingSize;
    ++iCount;
    return 1;
}

void CAmbroskTrafficMessages::ReleaseOldest() {
    if (!iCount) return;
    // Only the slot is cleared; the message isn't deleted, and freeing it is left to its owner.
    // iCount has to be kept because iRead equals iWrite both when the ring is empty and when it is
    // full.
    iRing[iRead] = nullptr;
    iRead = (iRead + 1) % KRingSize;
    --iCount;
}
