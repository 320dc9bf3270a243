// The navigator's ends of the Settings and Setting interfaces: another
// process reads and changes the user settings by number, and hears when
// they are reset. Both services share one table (CSettingsTable); they
// differ in how a text value is held and in setting 32 (the car symbol),
// which only the Setting service has.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "reflection/interfaces/Generated.h"
#include "reflection/services/ServicesHost.h"

namespace reflection {

// A value as the table sees it: the type (0 none, 1 bool, 2 integer,
// 3 text), the 32-bit value, or the text.
struct TSettingHeld {
    int32_t iType = 0;
    int32_t iValue = 0;
    std::string iText;
};

class CSettingsTable {
public:
    enum : int32_t { ENoValue = 0, EBool = 1, EInteger = 2, EText = 3 };
    static constexpr uint32_t KCarSymbol = 32;
    static constexpr int32_t KSaveMinutes = 3;

    CSettingsTable(MReflectionServicesHost& aHost, bool aWithCarSymbol) : iHost(aHost), iWithCarSymbol(aWithCarSymbol) {}

    // What a get answers: type 0 for a number the table does not have.
    TSettingHeld Get(uint32_t aSetting);
    // Carries out a set and answers: the value as received when it was
    // accepted, the current value when refused, type 0 for an unknown
    // number. Requests the settings save whatever the outcome.
    TSettingHeld Set(uint32_t aSetting, const TSettingHeld& aValue);

    static int32_t LanguageIndexOfNumber(int32_t aNumber);
    static int32_t LanguageNumberOfIndex(int32_t aIndex);  // 0 for none
    static int32_t SpeakerChoiceOfNumber(int32_t aNumber);  // both ways

private:
    bool Apply(uint32_t aSetting, const TSettingHeld& aValue);

    MReflectionServicesHost& iHost;
    bool iWithCarSymbol;
};

// The registered Males of one service, told of a reset.
template <class TMale> class TMaleList {
public:
    void Add(TMale* aMale) { iMales.push_back(aMale); }
    bool Remove(TMale* aMale) {
        for (auto at = iMales.begin(); at != iMales.end(); ++at)
            if (*at == aMale) {
                iMales.erase(at);
                return true;
            }
        return false;
    }
    const std::vector<TMale*>& Males() const { return iMales; }

private:
    std::vector<TMale*> iMales;  // registration order; the same Male may be there twice
};

class CSettingsFemale : public CBase, public ISettingsFemale, public MSettingsResetObserver {
public:
    explicit CSettingsFemale(MReflectionServicesHost& aHost);
    ~CSettingsFemale() override;

    int32_t RegisterPeer(ISettingsMale* aPeer) override;
    int32_t UnregisterPeer(ISettingsMale* aPeer) override;
    int32_t SetSetting(ISettingsMale* aCaller, uint8_t aRequest, uint32_t aSetting, const TSettingsValue* aValue) override;
    int32_t GetSetting(ISettingsMale* aCaller, uint8_t aRequest, uint32_t aSetting) override;
    void SettingsReset() override;
    void MarkReady() { iReady = 1; }
    int32_t Ready() const { return iReady; }

private:
    int32_t Answer(ISettingsMale* aMale, const TSettingHeld& aValue);

    MReflectionServicesHost& iHost;
    CSettingsTable iTable;
    uint8_t iRequest = 0;
    ISettingsMale* iRequester = nullptr;
    uint32_t iSetting = 0;
    int32_t iReady = 0;
    TMaleList<ISettingsMale> iMales;
};

class CSettingFemale : public CBase, public ISettingFemale, public MSettingsResetObserver {
public:
    explicit CSettingFemale(MReflectionServicesHost& aHost);
    ~CSettingFemale() override;

    int32_t RegisterPeer(ISettingMale* aPeer) override;
    int32_t UnregisterPeer(ISettingMale* aPeer) override;
    int32_t SetSetting(ISettingMale* aCaller, uint8_t aRequest, uint32_t aSetting, const TSettingValue* aValue) override;
    int32_t GetSetting(ISettingMale* aCaller, uint8_t aRequest, uint32_t aSetting) override;
    void SettingsReset() override;
    void MarkReady() { iReady = 1; }
    int32_t Ready() const { return iReady; }

private:
    int32_t Answer(ISettingMale* aMale, const TSettingHeld& aValue);

    MReflectionServicesHost& iHost;
    CSettingsTable iTable;
    uint8_t iRequest = 0;
    ISettingMale* iRequester = nullptr;
    uint32_t iSetting = 0;
    int32_t iReady = 0;
    TMaleList<ISettingMale> iMales;
};

} // namespace reflection
