// The local-search exchange with the back end: the argument tables of a
// search and of a details request, the envelope that carries them, the
// check of a reply, the results read from it, the star counts of a rating,
// the details page built from a details reply, the history of search texts
// and the cache of details pages. Everything here reads a peer's answer and
// so takes nothing on trust: a wrong type or a count that does not match is
// a failed check, never a crash.
#pragma once
#include <cstdint>

#include "foundation/containers/QuickQueue.h"
#include "foundation/text/Tdes.h"
#include "services/tagged/OstragArg.h"

class CSerialStream;

namespace localsearch {

// The back end's numbers of local search.
constexpr int32_t KService = 32;        // the directory's LOCALSEARCH
constexpr int32_t KCommandSearch = 16;  // local search
constexpr int32_t KCommandMessage = 9;  // the message service
constexpr int32_t KRequestKind = 4;
constexpr int32_t KProviderPlaces = 2;  // the one provider built in

// Text numbers of the exchange.
constexpr int32_t KTextError5xxx = 673;          // StrPlimseySearchErrorMessage5xxx
constexpr int32_t KTextError5000 = 674;          // StrPlimseySearchErrorMessage5000
constexpr int32_t KTextAddressTag = 677;         // StrPlimseyDetailAddressTag
constexpr int32_t KTextProviderName = 678;       // StrPlimseyDetailProviderName
constexpr int32_t KTextDefaultPhone = 680;       // StrPlimseyDetailDefaultPhone
constexpr int32_t KTextRatingTag = 684;          // StrPlimseyDetailRatingTag
constexpr int32_t KTextRatingText = 685;         // StrPlimseyDetailRatingText
constexpr int32_t KTextContentProviderTag = 686; // StrPlimseyContentProviderTag

// What one request asks for (the caller's record of a service call).
struct TServiceCall {
    enum : int32_t { EKindSearch = 1, EKindDetails = 2 };
    int32_t iKind = EKindSearch;
    int32_t iProviderKind = KProviderPlaces;
    Tbuf<501> iText;        // the search text (64 characters) or the details key
    Tbuf<9> iCountry;       // ISO 3166 alpha-3
    Tbuf<11> iLanguage;     // two-letter code
    int32_t iLongitude = 0; // 1/100,000 degree
    int32_t iLatitude = 0;
    int32_t iCount = 0;
    int32_t iFirst = 0;
    int32_t iFirstPage = 0;
    int32_t iNear = 0;
    Tbuf<257> iNearText;
};

// The argument table of the call (11 items for a search, 3 for details);
// integers in their narrowest type. 0 when memory ran out.
int32_t BuildArguments(const TServiceCall& aCall, COstragArg& aTable);
// The back-end request: {1: command, 2: identity, 3: {5: kind, 16: args}};
// without arguments the inner table holds the kind only.
int32_t BuildEnvelope(int32_t aCommand, const Tdes& aIdentity, int32_t aRequestKind, const COstragArg* aArguments,
                      COstragArg& aOut);

// The check of a reply: its payload is found inside [16, [4, payload]].
enum TReplyCheck : int32_t { EReplyBad = 0, EReplyGood = 1, EReplyError = 2 };
// aPayload points into aReply: the checked payload (EReplyGood), the error
// payload (EReplyError) or null (EReplyBad).
TReplyCheck CheckReply(const COstragArg& aReply, int32_t aKind, const COstragArg*& aPayload);
// The code of an error payload (its first item's first item), 0 when none.
int32_t ErrorCode(const COstragArg& aPayload);
// The message of the error query for a code.
int32_t ErrorTextId(int32_t aCode);

// Stars of a rating: in the list and the details page (above 90 -> 5, ...),
// in the panel (90 or more -> 5, ...); -1 for no rating (negative).
int32_t ListStars(int32_t aRating);
int32_t PanelStars(int32_t aRating);

// One result of a search.
struct TSearchResultItem {
    Tbuf<100> iIdentifier;
    Tbuf<300> iName;
    Tbuf<30> iPhone;
    Tbuf<200> iAddress;
    Tbuf<100> iSpare;
    int32_t iLongitude = 0;
    int32_t iLatitude = 0;
    int32_t iSponsored = 0;
    int32_t iRating = -1;
    int32_t iDistance = 0;
    Tbuf<200> iProviderText;
    int32_t iContentProvider = 0;
    int32_t iDistanceKind = 4;
};
// Fills aOut from one result table; false (aOut untouched) when the item is
// not a table.
bool ReadResult(const COstragArg& aTable, int32_t aProviderKind, TSearchResultItem& aOut);

// The heading of a checked search payload.
struct TSearchReplyHead {
    int32_t iTotal = 0;
    int32_t iCount = 0;
    Tbuf<400> iKey;
    Tbuf<200> iCaption;
    const COstragArg* iResults = nullptr;  // the list, inside the payload
};
void ReadSearchHead(const COstragArg& aPayload, TSearchReplyHead& aOut);

// Texts the details page takes from the language; the default gives the
// numbers in brackets, for tests and tools.
class MDetailsTexts {
public:
    virtual ~MDetailsTexts() = default;
    virtual void Text(int32_t aTextId, Tdes& aOut) = 0;
    // The rating text with the star count.
    virtual void RatingText(int32_t aStars, Tdes& aOut) = 0;
    // The content provider's name and image index (-1 none), for ids that
    // are content providers; false for others.
    virtual bool ContentProvider(int32_t aId, Tdes& aName, int32_t& aImage) = 0;
};

constexpr int32_t KPageSize = 4096;
using TDetailsPage = Tbuf<KPageSize>;
// The address section only (shown before the reply is in).
void AppendAddressSection(const TSearchResultItem& aResult, MDetailsTexts& aTexts, TDetailsPage& aPage);
// The phone, provider, rating and content-provider sections of a checked
// details payload; the page is cut at its capacity.
void AppendDetailsSections(const COstragArg& aPayload, const TSearchResultItem& aResult, int32_t aProviderKind,
                           MDetailsTexts& aTexts, TDetailsPage& aPage);

// The search texts typed, the newest last; 11 kept.
class CSearchHistory : public QuickQueue<Tbuf<65>, 11> {
public:
    static constexpr uint32_t KSettingsMarker = 7602;
    // 0 when full; else the text (cut to 64 characters) stored, 1.
    int32_t PushText(const Tdes& aText);
    // Removes the aIndex-th entry counted from the oldest.
    void RemoveAt(int32_t aIndex);
    // Moves an equal entry (case and accents aside) to the newest place, or
    // adds the text, dropping the oldest when full. Empty texts are ignored.
    void Add(const Tdes& aText);
    // Entry aIndex counted from the newest (0 the most recent).
    const Tdes& Get(int32_t aIndex) const;
    // The settings' block: the marker, a count, the texts from the oldest.
    // Reading keeps the first 11 texts; a wrong marker is format error 9.
    void Serialize(CSerialStream& aStream);
};

// The details pages shown lately, by the key they were asked for.
struct TDetailsHistoryItem {
    Tbuf<500> iKey;
    TDetailsPage iPage;
};
class CDetailsCache : public QuickQueue<TDetailsHistoryItem, 6> {
public:
    // Drops the oldest when 6 are held.
    void Add(const Tdes& aKey, const Tdes& aPage);
    // The first equal key (case and accents aside) from the oldest; null.
    const TDetailsHistoryItem* Find(const Tdes& aKey) const;

private:
    TDetailsHistoryItem iScratch;
};

}  // namespace localsearch
