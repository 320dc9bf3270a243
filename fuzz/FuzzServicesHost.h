// What the online layer's fuzz targets run its readers in: a host that
// answers with fixed values (a scheduler of its own, an identity with a
// service key, a message box), shows nothing and reaches no network.
#pragma once
#include <cstring>

#include "foundation/active/Active.h"
#include "services/common/ServicesHost.h"
#include "services/identity/RuzevuManager.h"
#include "services/messages/MessageBox.h"

namespace fuzz {

class TServicesHost : public MServicesHost {
public:
    // Runs in the body, when the scheduler, identity and message box are all constructed, so the
    // host can already answer whatever Init asks of it.
    TServicesHost() { iIdentity.Init(*this); }
    // Stops the identity while the members it can reach through this host still exist.
    ~TServicesHost() override { iIdentity.Stop(); }

    COSALActiveScheduler* Scheduler() override { return &iScheduler; }
    CPXRuzevuManager* Identity() override { return &iIdentity; }
    CInternetConnectionManager* ConnectionManager() override { return nullptr; }
    // Features 22 and 115 are on and every other number is off.
    int32_t IsFeatureEnabled(int32_t aFeature) override { return aFeature == 22 || aFeature == 115 ? 1 : 0; }
    const char* LanguageText(int32_t) override { return "text"; }
    void LanguageCode(Tdes& aOut) override { aOut.CopyZ("en"); }
    void ProductText(Tdes& aOut) override { aOut.CopyZ("Navigator"); }
    bool MapArea(TRect& aOut) override {
        // CurrentPosition below lies inside this area, so the two answers agree with each other.
        aOut = TRect(741000, 4373000, 743000, 4376000);
        return true;
    }
    bool IsNorthAmericanMap() override { return false; }
    // Matches IsNorthAmericanMap: no point is placed in a North American country.
    int32_t NorthAmericanCountryOf(const TPoint&) override { return ENotNorthAmerica; }
    bool CurrentPosition(TPoint& aOut) override {
        aOut = TPoint(742000, 4373500);
        return true;
    }
    bool ConnectionsBlocked() override { return false; }
    bool OnlineServicesUsable() override { return true; }
    void ModemValue(int32_t, Tdes& aOut) override { aOut.CopyZ("111111111111111"); }
    void NotifyDataUse(int32_t) override {}
    void ProvisionedServiceKey(Tdes& aOut) override { aOut.CopyZ("K3yOf8Ch"); }
    void ProvisionedKey(int32_t aWhich, Tdes& aOut) override {
        // Two kinds of key have a fixed text of their own; any other kind gives an empty one.
        aOut.CopyZ(aWhich == EKeyBackEndToken ? "T0kenK3y" : aWhich == EKeyBackEndPreLogin ? "Pr3L0gin" : "");
    }
    bool ErrorScreensSuppressed() override { return true; }
    void ShowFlashMessage(const Tdes&, int32_t, int32_t, int32_t) override {}
    void ShowRequestError(int32_t, const Tdes&, const Tdes&, bool) override {}
    CMessageBox* MessageBox() override { return &iMessageBox; }

    // Declared before the identity and therefore destroyed after it. Keep this order, as
    // Scheduler() hands out a pointer to this member.
    COSALActiveScheduler iScheduler;
    CPXRuzevuManager iIdentity;
    CMessageBox iMessageBox;
};

} // namespace fuzz
