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

// Held values of the two services' records: the Settings record keeps a
// text as its length byte and bytes, the Setting record as a pointer.
TSettingHeld HeldOf(const TSettingsValue& aValue);
TSettingHeld HeldOf(const TSettingValue& aValue);
// aText must outlive aOut (the Setting record points into it).
void RecordOf(const TSettingHeld& aHeld, TSettingsValue& aOut);
void RecordOf(const TSettingHeld& aHeld, TSettingValue& aOut);

// One settings service: the Female of interface TFemale with Males TMale,
// whose values are TRecord.
template <class TFemale, class TMale, class TRecord>
class CSettingsEnd : public CBase, public TFemale, public MSettingsResetObserver {
public:
    CSettingsEnd(MReflectionServicesHost& aHost, bool aWithCarSymbol) : iHost(aHost), iTable(aHost, aWithCarSymbol) {
        iHost.AddSettingsObserver(this);
    }
    ~CSettingsEnd() override { iHost.RemoveSettingsObserver(this); }

    int32_t RegisterPeer(TMale* aPeer) override {
        iMales.Add(aPeer);
        return 0;
    }
    int32_t UnregisterPeer(TMale* aPeer) override { return iMales.Remove(aPeer) ? 1 : 0; }
    int32_t SetSetting(TMale* aCaller, uint8_t aRequest, uint32_t aSetting, const TRecord* aValue) override {
        iRequest = aRequest;
        iRequester = aCaller;
        iSetting = aSetting;
        return Answer(aCaller, iTable.Set(aSetting, aValue ? HeldOf(*aValue) : TSettingHeld()));
    }
    int32_t GetSetting(TMale* aCaller, uint8_t aRequest, uint32_t aSetting) override {
        iRequest = aRequest;
        iSetting = aSetting;
        return Answer(aCaller, iTable.Get(aSetting));
    }
    void SettingsReset() override {
        const std::vector<TMale*> males = iMales.Males();
        for (TMale* male : males) male->SettingsChanged(this);
    }
    void MarkReady() { iReady = 1; }
    int32_t Ready() const { return iReady; }

private:
    int32_t Answer(TMale* aMale, const TSettingHeld& aValue) {
        TRecord record;
        RecordOf(aValue, record);
        return aMale->SettingValue(this, iRequest, iSetting, &record);
    }

    MReflectionServicesHost& iHost;
    CSettingsTable iTable;
    uint8_t iRequest = 0;
    TMale* iRequester = nullptr;
    uint32_t iSetting = 0;
    int32_t iReady = 0;
    TMaleList<TMale> iMales;
};

// The Settings service (40): texts held as their length byte and bytes.
class CSettingsFemale : public CSettingsEnd<ISettingsFemale, ISettingsMale, TSettingsValue> {
public:
    explicit CSettingsFemale(MReflectionServicesHost& aHost) : CSettingsEnd(aHost, false) {}
};

// The Setting service (80): texts by pointer, and the car symbol.
class CSettingFemale : public CSettingsEnd<ISettingFemale, ISettingMale, TSettingValue> {
public:
    explicit CSettingFemale(MReflectionServicesHost& aHost) : CSettingsEnd(aHost, true) {}
};

} // namespace reflection
