// Local-search replies come from the back end. The input is decoded as a
// tagged value and checked as a search and as a details reply; what passes
// is read as the results list and the details page would read it.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "services/localsearch/LocalSearchMessages.h"
#include "services/tagged/OstragArg.h"

namespace {

struct TTexts : localsearch::MDetailsTexts {
    void Text(int32_t, Tdes& aOut) override { aOut.Copy(Tptr("label")); }
    void RatingText(int32_t aStars, Tdes& aOut) override {
        // Checks the caller: a star count outside 0 to 5 stops the run.
        if (aStars < 0 || aStars > 5) std::abort();
        aOut.Copy(Tptr("stars"));
    }
    bool ContentProvider(int32_t aId, Tdes& aName, int32_t& aImage) override {
        aName.Copy(Tptr("provider"));
        aImage = aId & 7;
        // Only 2 to 17 are known providers, but name and image are filled in either way.
        return aId >= 2 && aId <= 17;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    using namespace localsearch;
    // Inputs above 262144 bytes are skipped, which also keeps the size within int32_t.
    if (aSize > (1u << 18)) return 0;
    COstragArg reply;
    if (!reply.DecodeValue(aData, int32_t(aSize))) return 0;
    for (int32_t kind : {int32_t(TServiceCall::EKindSearch), int32_t(TServiceCall::EKindDetails)}) {
        const COstragArg* payload = nullptr;
        const TReplyCheck check = CheckReply(reply, kind, payload);
        // The payload must be null exactly when the reply is bad; the dereferences below rely on
        // it.
        if ((check == EReplyBad) != (payload == nullptr)) std::abort();
        if (check == EReplyError) {
            ErrorTextId(ErrorCode(*payload));
            continue;
        }
        if (check != EReplyGood) continue;
        if (kind == TServiceCall::EKindSearch) {
            TSearchReplyHead head;
            ReadSearchHead(*payload, head);
            if (!head.iResults || head.iResults->Count() != head.iCount) std::abort();
            for (int32_t i = 0; i < head.iResults->Count(); ++i) {
                TSearchResultItem item;
                // Only rows that ReadResult accepts must keep to a rating of 100 and five stars.
                if (ReadResult(*head.iResults->ItemAt(i), KProviderPlaces, item) &&
                    (item.iRating > 100 || ListStars(item.iRating) > 5))
                    std::abort();
            }
        } else {
            TTexts texts;
            TSearchResultItem item;
            // Taken from the input's size, so an input repeats alike: 115 bytes give rating 115
            // and provider 1. Ratings thus go past 100, and providers 0, 1 and 18 fall outside the
            // known range.
            item.iRating = int32_t(aSize % 120);
            item.iContentProvider = int32_t(aSize % 19);
            TDetailsPage page;
            AppendDetailsSections(*payload, item, KProviderPlaces, texts, page);
            // A page filled exactly to its maximum fails too.
            if (page.Length() >= page.MaxLength()) std::abort();
        }
    }
    return 0;
}
