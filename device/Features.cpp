#include "device/Features.h"

#include <cstring>

#include "device/files/FileManager.h"
#include "foundation/files/DebugSettings.h"
#include "foundation/text/HeapString.h"

namespace {

// Index n holds feature n's name; the end marker follows.
const char* const KFeatureNames[KFeatureCount + 1] = {
#include "device/FeatureNames.inc"
};

// The debug settings keep at most this many characters of a key: a longer
// name is looked up cut the same way, or it could never match.
constexpr size_t KMaxSettingsKey = 32;

bool LookupOverride(const char* aKey, int32_t* aValue) {
    char key[KMaxSettingsKey + 1];
    std::strncpy(key, aKey, KMaxSettingsKey);
    key[KMaxSettingsKey] = 0;
    return CDebugSettings::GetBoolAsLoaded("Features", key, aValue) != 0;
}

bool IsValid(int32_t aFeature) { return aFeature >= 0 && aFeature < KFeatureCount; }

} // namespace

// ---- observers -------------------------------------------------------------------

int32_t CFeatureSubject::Attach(CFeatureObserver* aObserver) {
    for (CFeatureObserver* observer : iObservers)
        if (observer == aObserver) return 0;
    return iObservers.Append(aObserver) == KErrNone ? 1 : 0;
}

void CFeatureSubject::Detach(CFeatureObserver* aObserver) {
    for (int32_t i = 0; i < iObservers.Count(); ++i) {
        if (iObservers[i] == aObserver) {
            iObservers.DeleteRange(i, 1);
            return;
        }
    }
}

void CFeatureSubject::NotifyAll(int32_t aFeature, int32_t aValue) {
    for (int32_t i = 0; i < iObservers.Count(); ++i) NotifyOne(iObservers[i], aFeature, aValue);
}

void CPNDFeatures::NotifyOne(CFeatureObserver* aObserver, int32_t aFeature, int32_t aValue) {
    aObserver->OnFeatureChanged(aFeature, aValue);
}

// ---- values ----------------------------------------------------------------------

CPNDFeatures::CPNDFeatures() { ComputeForModel(); }

void CPNDFeatures::Init(MFeatureEnvironment* aEnvironment) {
    iEnvironment = aEnvironment;
    std::memset(iValues, 0, sizeof(iValues));
    Reload();
}

void CPNDFeatures::Reload() {
    ComputeForModel();
    ApplyOverrides();
}

void CPNDFeatures::ApplyOverrides() {
    // The file's time once for the pass: asked at each of its lookups (one
    // or two a feature, three passes a start) it was most of a start's
    // looks at the file system.
    CDebugSettings::Refresh();
    for (int32_t n = 0; n < KFeatureCount; ++n) {
        const char* name = KFeatureNames[n];
        if (!*name) continue;
        int32_t value = 0;
        if (LookupOverride(name, &value) ||
            (name[0] == '-' && std::strlen(name) > KFeatureNamePrefixLength &&
             LookupOverride(name + KFeatureNamePrefixLength, &value)))
            iValues[n] = value;
    }
}

int32_t CPNDFeatures::Value(int32_t aFeature) const { return IsValid(aFeature) ? iValues[aFeature] : 0; }

void CPNDFeatures::SetFeature(int32_t aFeature, int32_t aValue) {
    if (!IsValid(aFeature)) return;
    iValues[aFeature] = aValue;
    NotifyAll(aFeature, aValue);
}

int32_t CPNDFeatures::IsEnabled(int32_t aFeature) {
    if (!IsValid(aFeature) || iValues[aFeature] == 0) return 0;
    const int32_t condition = Condition(aFeature);
    return condition < 0 ? iValues[aFeature] : condition;
}

int32_t CPNDFeatures::Usable(EFeatureService aService, int32_t aNumber) {
    return iEnvironment->ServiceAvailability(aService, aNumber) == 4 ? 1 : 0;
}

// The run-time condition of a feature (0 or 1), or -1 when it has none.
// Without an environment every condition that reads it is false.
int32_t CPNDFeatures::Condition(int32_t aFeature) {
    switch (aFeature) {
    case 12: return IsEnabled(11) || IsEnabled(182) ? 1 : 0;
    case 20: case 204: case 214: return 0;
    case 62: return IsEnabled(61) ? 1 : 0;
    case 198: return IsEnabled(201) || IsEnabled(202) || IsEnabled(203) ? 1 : 0;
    case 221: return IsEnabled(219) || IsEnabled(220) ? 1 : 0;
    default: break;
    }

    const bool conditional = (aFeature >= 0 && aFeature <= 8) || aFeature == 10 || aFeature == 11 ||
                             (aFeature >= 13 && aFeature <= 19) || aFeature == 21 || aFeature == 22 ||
                             aFeature == 24 || aFeature == 29 || aFeature == 33 || aFeature == 35 ||
                             aFeature == 43 || aFeature == 54 || aFeature == 61 || aFeature == 66 ||
                             aFeature == 68 || (aFeature >= 176 && aFeature <= 180) || aFeature == 182 ||
                             aFeature == 183 || aFeature == 190 || (aFeature >= 201 && aFeature <= 203) ||
                             aFeature == 218 || aFeature == 219 || aFeature == 220 || aFeature == 263;
    if (!conditional) return -1;
    if (!iEnvironment) return 0;
    MFeatureEnvironment& env = *iEnvironment;

    if (aFeature <= 7) return Usable(EFeatureService::ERegistryClass1, aFeature + 5);
    switch (aFeature) {
    case 8: return Usable(EFeatureService::EMessageNotification, 13);
    case 10: return Usable(EFeatureService::EPushChannel, 14);
    case 11: return Usable(EFeatureService::ETraffic, 17);
    case 13: return Usable(EFeatureService::EWeather, 18);
    case 14: return Usable(EFeatureService::ESatelliteAssistance, 19);
    case 15: return Usable(EFeatureService::EFriends, 20);
    case 16: return env.SafetyCamerasDynamicAvailable() && Usable(EFeatureService::ESafetyCameras, 21) ? 1 : 0;
    case 17: return Usable(EFeatureService::ERoadConditions, 22);
    case 18: return env.SafetyCamerasStaticAnswer() ? 1 : 0;
    case 19: return Usable(EFeatureService::ERegistryNumber, 24);
    case 21: return env.TrafficServiceAvailable() ? 1 : 0;
    case 22: return env.ServicesManagerWord126() ? 1 : 0;
    case 24: return Usable(EFeatureService::ERegistryNumber, 32);
    case 29: return env.IsTripRecorderRecording() ? 1 : 0;
    case 33: {
        const bool modem = iValues[181] || (iValues[183] && env.IsExternalGprsOpen());
        return modem && env.ConnectionStatusState() == 3 ? 1 : 0;
    }
    case 35: {
        Tbuf<16> language;
        env.CurrentLanguageCode(language);
        Tbuf<64> name;
        return CFileManager::LanguageSpeechFileName(name, language) && ResolvedFileExists(1, name) ? 1 : 0;
    }
    case 43: return env.IsIpodConnected() ? 1 : 0;
    case 54: return env.MapTakesCorrections() ? 1 : 0;
    case 61: return env.SettingsWord(867) ? 1 : 0;
    case 66: case 68: return env.IsPhoneConnectedWith(aFeature) ? 1 : 0;
    case 176: case 177: case 178: case 179: case 180: return env.IsMapOpen() && env.IsChinaMap() ? 1 : 0;
    case 182: return env.IsTmcReceiverAttached() ? 1 : 0;
    case 183: return env.IsExternalGprsOpen() ? 1 : 0;
    case 190: return env.IsExternalGprsOpen() || IsEnabled(203) || IsEnabled(201) ? 1 : 0;
    case 201: case 202: case 203: return env.FleetMode() == aFeature - 200 ? 1 : 0;
    case 218: return env.IsExternalRendererActive() ? 1 : 0;
    case 219: case 220: {
        const int32_t mode = env.SettingsWord(786);
        if (!env.HasRouteSpeedData() || mode == 3 || mode == 4) return 0;
        return (aFeature == 219 ? env.SpeedDataKind1Level() > 1 : env.HasSpeedDataKind2WithCompanion() != 0) ? 1 : 0;
    }
    case 263: {
        Tbuf<8> here;
        Tbuf<8> zone;
        env.CurrentCountryCode(here);
        env.DangerZoneCountry(zone);
        return here.ByteLength() > 0 && here.ByteLength() == zone.ByteLength() &&
                       std::memcmp(here.Ptr(), zone.Ptr(), size_t(here.ByteLength())) == 0
                   ? 1
                   : 0;
    }
    default: return 0;
    }
}

// ---- routing capabilities ---------------------------------------------------------

int32_t CPNDFeatures::IsZephRoutingOn() { return IsEnabled(220) ? IsEnabled(220) : IsEnabled(219); }
int32_t CPNDFeatures::IsNolvexOn() { return IsEnabled(220); }

// ---- names -------------------------------------------------------------------------

Tptr CPNDFeatures::TableName(int32_t aFeature) {
    return IsValid(aFeature) ? Tptr(KFeatureNames[aFeature]) : Tptr();
}

Tptr CPNDFeatures::FeatureName(int32_t aFeature) {
    if (!IsValid(aFeature)) return Tptr();
    const char* name = KFeatureNames[aFeature];
    if (name[0] == '-' && std::strncmp(name, "-KFeature", KFeatureNamePrefixLength) == 0)
        name += KFeatureNamePrefixLength;
    return Tptr(name);
}

void CPNDFeatures::ListFeatures(CString& aOut, int32_t aProbe, int32_t aDisabled) {
    ComputeOnlineFeatures(aProbe);
    bool first = true;
    for (int32_t n = 0; n < KFeatureCount; ++n) {
        const char* name = KFeatureNames[n];
        // Hidden names start with "-"; numbers without a name play no part.
        if (!*name || name[0] == '-') continue;
        if ((iValues[n] != 0) == (aDisabled != 0)) continue;
        if (!first) aOut.AppendChar(',');
        aOut.AppendText(name);
        first = false;
    }
    ComputeOnlineFeatures(0);
}
