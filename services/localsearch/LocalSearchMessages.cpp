/*
 * Turns a service call into tagged request tables, and a tagged reply into results, star counts
 * and an HTML details page. A reply goes through CheckReply first; the payload pointer it hands
 * out is what ErrorCode, ReadSearchHead and AppendDetailsSections read. A result filled by
 * ReadResult then supplies the address, rating and content provider of the page. The search
 * history and the page cache are fixed-size rings that give up their oldest entry when full.
 */
#include "services/localsearch/LocalSearchMessages.h"

#include <algorithm>

#include "foundation/stream/SerialStream.h"
#include "foundation/text/Collation.h"

namespace localsearch {

namespace {

// The back end's reply keys.
enum : uint8_t {
    // BuildArguments uses these as keys of the request's argument table; replies are read with
    // literal keys instead.
    KArgKind = 0, KArgProvider = 1, KArgText = 2, KArgCountry = 3, KArgLanguage = 4, KArgCount = 5, KArgFirst = 6,
    KArgLatitude = 7, KArgLongitude = 8, KArgFirstPage = 9, KArgNear = 10
};

// Null, a value that is no container, or an index out of range gives null, so calls can be nested
// with a single check at the end.
const COstragArg* Item(const COstragArg* aContainer, int32_t aIndex) {
    if (!aContainer || (aContainer->Type() != COstragArg::ETable && aContainer->Type() != COstragArg::EList))
        return nullptr;
    if (aIndex < 0 || aIndex >= aContainer->Count()) return nullptr;
    return aContainer->ItemAt(aIndex);
}

const COstragArg* Keyed(const COstragArg* aTable, uint8_t aKey) {
    return aTable ? aTable->FindByKey(aKey) : nullptr;
}

bool IsText(const COstragArg* aArg) { return aArg && aArg->Type() == COstragArg::EText; }
bool IsContainer(const COstragArg* aArg, uint8_t aType) { return aArg && aArg->Type() == aType; }

void TextOf(const COstragArg* aArg, Tdes& aOut) {
    aOut.SetLength(0);
    if (IsText(aArg)) aArg->GetText(aOut);
}

// A missing or non-integer value gives aDefault. A 64-bit value is clamped rather than truncated:
// 5,000,000,000 becomes 2,147,483,647.
int32_t IntOf(const COstragArg* aArg, int32_t aDefault) {
    return aArg && aArg->IsInteger() ? int32_t(std::clamp<int64_t>(aArg->Int64Value(), INT32_MIN, INT32_MAX))
                                     : aDefault;
}

// Appends aText to the page while it fits (the page is cut at its capacity).
void Put(TDetailsPage& aPage, const Tdes& aText) {
    // One character below the maximum is kept free: with 10 left, 9 can be used. A piece that is
    // cut fills the page, so no later piece can follow the gap.
    const int32_t room = aPage.MaxLength() - aPage.Length() - 1;
    if (room <= 0) return;
    if (aText.Length() <= room) {
        aPage.Append(aText);
        return;
    }
    Tptr part;
    aPage.Append(aText.Left(part, room));
}
void Put(TDetailsPage& aPage, const char* aText) { Put(aPage, Tptr(aText)); }

void Field(TDetailsPage& aPage, const Tdes& aLabel, const Tdes& aValue) {
    Put(aPage, "<b>");
    Put(aPage, aLabel);
    Put(aPage, ":</b> <x>");
    Put(aPage, aValue);
    Put(aPage, "</x><br>");
}

}  // namespace

int32_t BuildArguments(const TServiceCall& aCall, COstragArg& aTable) {
    // A details call carries only kind, provider and key text, and returns before the search-only
    // items are set.
    if (!aTable.CreateTable(aCall.iKind == TServiceCall::EKindDetails ? 3 : 11)) return 0;
    aTable.SetIntegerItem(KArgKind, aCall.iKind);
    aTable.SetIntegerItem(KArgProvider, aCall.iProviderKind);
    aTable.SetTextItem(KArgText, aCall.iText);
    if (aCall.iKind == TServiceCall::EKindDetails) return 1;
    // An empty country is left out of the table altogether, while an empty language is still sent
    // as a text.
    if (aCall.iCountry.Length() > 0) aTable.SetTextItem(KArgCountry, aCall.iCountry);
    aTable.SetTextItem(KArgLanguage, aCall.iLanguage);
    aTable.SetIntegerItem(KArgCount, aCall.iCount);
    aTable.SetIntegerItem(KArgFirst, aCall.iFirst);
    aTable.SetIntegerItem(KArgLatitude, aCall.iLatitude);
    aTable.SetIntegerItem(KArgLongitude, aCall.iLongitude);
    aTable.SetBoolItem(KArgFirstPage, aCall.iFirstPage != 0);
    // The near text goes out only when the flag is set and the provider is KProviderPlaces;
    // otherwise key 10 stays unset.
    if (aCall.iNear && aCall.iProviderKind == KProviderPlaces) aTable.SetTextItem(KArgNear, aCall.iNearText);
    return 1;
}

// For a search the result is {1: 16, 2: identity, 3: {5: 4, 16: arguments}}. The inner table is
// filled before it is set into aOut, and success needs aOut to end with exactly three items.
int32_t BuildEnvelope(int32_t aCommand, const Tdes& aIdentity, int32_t aRequestKind, const COstragArg* aArguments,
                      COstragArg& aOut) {
    COstragArg inner;
    if (!inner.CreateTable(aArguments ? 2 : 1)) return 0;
    inner.SetIntegerItem(5, aRequestKind);
    if (aArguments) inner.SetItem(16, *aArguments);
    if (!aOut.CreateTable(3)) return 0;
    aOut.SetIntegerItem(1, aCommand);
    aOut.SetTextItem(2, aIdentity);
    aOut.SetItem(3, inner);
    return aOut.Count() == 3 ? 1 : 0;
}

// Peels the reply layer by layer, testing type and count before going deeper. aPayload stays null
// until a payload is accepted, and it then points into aReply, so it is valid only while aReply
// lives unchanged.
TReplyCheck CheckReply(const COstragArg& aReply, int32_t aKind, const COstragArg*& aPayload) {
    aPayload = nullptr;
    if (aReply.Count() != 2 || IntOf(Item(&aReply, 0), -1) != KCommandSearch) return EReplyBad;
    const COstragArg* wrap = Item(&aReply, 1);
    if (!wrap || (wrap->Type() != COstragArg::ETable && wrap->Type() != COstragArg::EList) || wrap->Count() != 2 ||
        IntOf(Item(wrap, 0), -1) != KRequestKind)
        return EReplyBad;
    const COstragArg* payload = Item(wrap, 1);
    if (!payload || (payload->Type() != COstragArg::ETable && payload->Type() != COstragArg::EList)) return EReplyBad;
    // A single item can only be an error, since a good search payload has 5 items and a good
    // details payload 4. It must hold a container whose first item is an integer.
    if (payload->Count() == 1) {
        const COstragArg* first = Item(payload, 0);
        if (Item(first, 0) && Item(first, 0)->IsInteger()) {
            aPayload = payload;
            return EReplyError;
        }
        return EReplyBad;
    }
    if (aKind == TServiceCall::EKindSearch) {
        if (payload->Count() != 5) return EReplyBad;
        const COstragArg* list = Keyed(payload, 4);
        const COstragArg* count = Keyed(payload, 1);
        // The announced count must equal the real list length. The default of -1 can match no
        // list, so a count that is unreadable fails too.
        if (!Keyed(payload, 0) || !Keyed(payload, 0)->IsInteger() || !count || !count->IsInteger() ||
            !IsContainer(list, COstragArg::EList) || list->Count() != IntOf(count, -1))
            return EReplyBad;
    } else {
        if (payload->Count() != 4) return EReplyBad;
        const COstragArg* phones = Keyed(payload, 2);
        const COstragArg* sections = Keyed(payload, 3);
        // Keys 0 and 1 announce the lengths of the phone list and the section list; a missing one
        // reads as -1 and fails.
        if (!IsContainer(phones, COstragArg::EList) || !IsContainer(sections, COstragArg::EList) ||
            phones->Count() != IntOf(Keyed(payload, 0), -1) || sections->Count() != IntOf(Keyed(payload, 1), -1))
            return EReplyBad;
    }
    aPayload = payload;
    return EReplyGood;
}

// For a payload of [[5003]] this gives 5003. The nested Item calls pass null along, so a payload
// of another shape gives 0.
int32_t ErrorCode(const COstragArg& aPayload) { return IntOf(Item(Item(&aPayload, 0), 0), 0); }

int32_t ErrorTextId(int32_t aCode) {
    return aCode >= 5001 && aCode <= 50015 ? KTextError5xxx : KTextError5000;
}

// The limits are exclusive: 91 gives 5 stars, 90 gives 4, and 10 gives 0. Zero stars is still a
// rating, unlike -1.
int32_t ListStars(int32_t aRating) {
    if (aRating < 0) return -1;
    return aRating > 90 ? 5 : aRating > 70 ? 4 : aRating > 50 ? 3 : aRating > 30 ? 2 : aRating > 10 ? 1 : 0;
}

// The limits are inclusive here, so a rating of exactly 90 gives 5 stars where ListStars gives 4;
// the two are not interchangeable.
int32_t PanelStars(int32_t aRating) {
    if (aRating < 0) return -1;
    return aRating >= 90 ? 5 : aRating >= 70 ? 4 : aRating >= 50 ? 3 : aRating >= 30 ? 2 : aRating >= 10 ? 1 : 0;
}

// Fills a local item and assigns it at the end, so fields the table lacks get their defaults and
// nothing remains from an earlier use of aOut. The distance fields and iSpare are not read from
// the table.
bool ReadResult(const COstragArg& aTable, int32_t aProviderKind, TSearchResultItem& aOut) {
    if (aTable.Type() != COstragArg::ETable) return false;
    TSearchResultItem item;
    TextOf(Keyed(&aTable, 1), item.iIdentifier);
    TextOf(Keyed(&aTable, 2), item.iName);
    TextOf(Keyed(&aTable, 9), item.iPhone);
    TextOf(Keyed(&aTable, 8), item.iAddress);
    // Coordinates outside the world are taken as none given.
    item.iLongitude = std::clamp(IntOf(Keyed(&aTable, 4), 0), -18000000, 18000000);
    // A missing value reads as 0 and one beyond the range is set to the nearest limit: 9,500,000
    // becomes 9,000,000, that is 90 degrees.
    item.iLatitude = std::clamp(IntOf(Keyed(&aTable, 3), 0), -9000000, 9000000);
    const COstragArg* sponsored = Keyed(&aTable, 6);
    item.iSponsored = sponsored && sponsored->BoolValue() ? 1 : 0;
    const COstragArg* rating = Keyed(&aTable, 7);
    // Caps the rating at 100. A missing or non-integer rating becomes -1, which the star functions
    // take as no rating.
    item.iRating = rating && rating->IsInteger() ? std::min(IntOf(rating, -1), 100) : -1;
    if (aProviderKind == KProviderPlaces) {
        TextOf(Keyed(&aTable, 10), item.iProviderText);
        item.iContentProvider = IntOf(Keyed(&aTable, 11), 0);
    }
    aOut = item;
    return true;
}

// Expects a payload that CheckReply accepted for a search, as the count is not compared with the
// list again here. iResults points into aPayload and must not be used after the payload is cleared
// or changed.
void ReadSearchHead(const COstragArg& aPayload, TSearchReplyHead& aOut) {
    aOut.iTotal = std::max(0, IntOf(Keyed(&aPayload, 0), 0));
    aOut.iCount = std::max(0, IntOf(Keyed(&aPayload, 1), 0));
    TextOf(Keyed(&aPayload, 2), aOut.iKey);
    TextOf(Keyed(&aPayload, 3), aOut.iCaption);
    const COstragArg* list = Keyed(&aPayload, 4);
    aOut.iResults = IsContainer(list, COstragArg::EList) ? list : nullptr;
}

void AppendAddressSection(const TSearchResultItem& aResult, MDetailsTexts& aTexts, TDetailsPage& aPage) {
    if (aResult.iAddress.Length() == 0) return;
    Tbuf<256> label;
    aTexts.Text(KTextAddressTag, label);
    Field(aPage, label, aResult.iAddress);
}

// Appends to whatever the page already holds, so an address section written before stays in front.
// Entries that are not tables are skipped one by one without ending the page.
void AppendDetailsSections(const COstragArg& aPayload, const TSearchResultItem& aResult, int32_t aProviderKind,
                           MDetailsTexts& aTexts, TDetailsPage& aPage) {
    // Phones: labels numbered per type text, the first of a type unnumbered.
    const COstragArg* phones = Keyed(&aPayload, 2);
    // Holds the distinct type texts met so far, with their counts. After 32 types a new one is no
    // longer recorded, and its phones stay unnumbered.
    Tbuf<256> types[32];
    int32_t seen[32] = {};
    int32_t kinds = 0;
    for (int32_t i = 0; phones && i < phones->Count(); ++i) {
        const COstragArg* phone = Item(phones, i);
        if (!IsContainer(phone, COstragArg::ETable)) continue;
        Tbuf<256> type, number, label;
        TextOf(Keyed(phone, 0), type);
        TextOf(Keyed(phone, 1), number);
        // Only the label is replaced by the language's text; counting goes by the raw type. Types
        // Home, Home, Fax give the labels Home, Home2, Fax.
        if (CompareCodePoints(type, Tptr("DEFAULT_TYPE")) == 0) aTexts.Text(KTextDefaultPhone, label);
        else label = type;
        int32_t n = 0;
        for (int32_t k = 0; k < kinds; ++k)
            if (CompareCodePoints(types[k], type) == 0) n = ++seen[k];
        // n is still 0 when no recorded type matched, which makes this the first phone of its
        // type.
        if (n == 0 && kinds < 32) {
            types[kinds] = type;
            seen[kinds++] = 1;
            n = 1;
        }
        if (n > 1) label.AppendNum(n);
        Field(aPage, label, number);
    }
    // Provider sections: their tag-value pairs, then the provider's name.
    const COstragArg* sections = Keyed(&aPayload, 3);
    for (int32_t i = 0; sections && i < sections->Count(); ++i) {
        const COstragArg* section = Item(sections, i);
        if (!IsContainer(section, COstragArg::ETable)) continue;
        const COstragArg* pairs = Keyed(section, 2);
        for (int32_t j = 0; pairs && (pairs->Type() == COstragArg::EList || pairs->Type() == COstragArg::ETable) &&
                            j < pairs->Count();
             ++j) {
            const COstragArg* pair = Item(pairs, j);
            if (!IsContainer(pair, COstragArg::ETable)) continue;
            Tbuf<256> tag, value;
            TextOf(Keyed(pair, 1), tag);
            TextOf(Keyed(pair, 2), value);
            Field(aPage, tag, value);
        }
        Tbuf<256> name;
        TextOf(Keyed(section, 0), name);
        if (name.Length() > 0) {
            Tbuf<256> label;
            aTexts.Text(KTextProviderName, label);
            Put(aPage, "<br><font size='-1'><b>");
            Put(aPage, label);
            Put(aPage, ":</b> <x>");
            Put(aPage, name);
            Put(aPage, "</x></font><br>");
        }
    }
    const int32_t stars = ListStars(aResult.iRating);
    // A negative rating adds no section, but a rating of 0 to 10 does, with zero stars.
    if (stars >= 0) {
        Tbuf<256> label, text;
        aTexts.Text(KTextRatingTag, label);
        aTexts.RatingText(stars, text);
        Put(aPage, "<br><font size='-1'><b>");
        Put(aPage, label);
        Put(aPage, ":</b> <x>");
        Put(aPage, text);
        Put(aPage, "</x></font>");
    }
    Tbuf<256> provider;
    int32_t image = -1;
    // The provider kind is tested first, so the texts are asked for a content provider only for
    // KProviderPlaces. The call fills both provider and image; an image of -1 means the name is
    // shown without a picture.
    if (aProviderKind == KProviderPlaces && aTexts.ContentProvider(aResult.iContentProvider, provider, image)) {
        Tbuf<256> label;
        aTexts.Text(KTextContentProviderTag, label);
        Put(aPage, "<br><font size='-1'><b>");
        Put(aPage, label);
        Put(aPage, ":</b> ");
        Put(aPage, provider);
        Put(aPage, "</font><br>");
        if (image != -1) {
            Tbuf<64> source;
            source.Format(":<img src=\"data.chk/%d/%d\"/><br>", 435, image);
            Put(aPage, source);
        }
    }
}

// Never drops an entry to make room; that is left to Add. The cut to 64 characters happens before
// the push, so a longer text is stored shortened.
int32_t CSearchHistory::PushText(const Tdes& aText) {
    if (IsFull()) return 0;
    Tbuf<65> text;
    if (aText.Length() > 64) {
        Tptr part;
        text.Copy(aText.Left(part, 64));
    } else {
        text.Copy(aText);
    }
    Push(text);
    return 1;
}

// Moves each newer entry one place towards the oldest, which keeps the order, and then gives up
// the last slot. An index out of range changes nothing.
void CSearchHistory::RemoveAt(int32_t aIndex) {
    if (aIndex < 0 || aIndex >= iCount) return;
    for (int32_t i = aIndex; i + 1 < iCount; ++i) At(i) = At(i + 1);
    --iCount;
    // Size() is added first so that the remainder is not negative: with 11 slots, a tail of 0
    // steps back to 10.
    iTail = (iTail + Size() - 1) % Size();
}

// Takes out the first equal entry before pushing, so that repeating a search moves its text to the
// newest place instead of storing it twice.
void CSearchHistory::Add(const Tdes& aText) {
    if (aText.Length() == 0) return;
    for (int32_t i = 0; i < iCount; ++i) {
        if (EqualsFolded(At(i), aText)) {
            RemoveAt(i);
            break;
        }
    }
    // The push fails only when the ring is full and no equal entry was removed. Advancing the head
    // drops the oldest text, after which the second push has room.
    if (!PushText(aText)) {
        iHead = (iHead + 1) % Size();
        --iCount;
        PushText(aText);
    }
}

// At counts from the oldest, so the index is turned round: with 3 entries, 0 reads At(2). The
// reference points into the ring, and a later Add or RemoveAt can change the text behind it.
const Tdes& CSearchHistory::Get(int32_t aIndex) const {
    static const Tbuf<4> empty;
    if (aIndex < 0 || aIndex >= iCount) return empty;
    return At(iCount - 1 - aIndex);
}

// One routine serves both directions, so the order of marker, count and texts is the stored
// format.
void CSearchHistory::Serialize(CSerialStream& aStream) {
    int32_t marker = int32_t(KSettingsMarker);
    aStream.Int(marker);
    // A wrong marker returns before Clear, so the history in memory is kept.
    if (!aStream.IsWriting() && !aStream.Error() && marker != int32_t(KSettingsMarker)) {
        aStream.SetError(CSerialStream::KErrVersion);
        return;
    }
    int32_t count = iCount;
    aStream.Int(count);
    if (aStream.IsWriting()) {
        for (int32_t i = 0; i < iCount; ++i) aStream.Des(At(i));
        return;
    }
    Clear();
    // Texts beyond the capacity are still read, though PushText refuses them, so the stream ends
    // up behind the whole block. A negative count reads none, and a stream error stops the loop
    // with the texts read so far.
    for (int32_t i = 0; i < count && !aStream.Error(); ++i) {
        Tbuf<CSerialStream::KMaxTextLength> text;
        aStream.Des(text);
        if (!aStream.Error()) PushText(text);
    }
}

// Does not look for an equal key, so the same key can be held more than once.
void CDetailsCache::Add(const Tdes& aKey, const Tdes& aPage) {
    iScratch.iKey = aKey;
    iScratch.iPage = aPage;
    if (IsFull()) {
        TDetailsHistoryItem dropped;
        Pop(dropped);
    }
    Push(iScratch);
}

// Among equal keys the oldest page wins. The pointer leads into the ring, so use it before the
// next Add, which may overwrite that slot.
const TDetailsHistoryItem* CDetailsCache::Find(const Tdes& aKey) const {
    for (int32_t i = 0; i < iCount; ++i)
        if (EqualsFolded(At(i).iKey, aKey)) return &At(i);
    return nullptr;
}

}  // namespace localsearch
