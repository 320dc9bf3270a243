// The per-map settings file: places, lists, category visibility and
// warnings, the planned route and a few options of one map.
#include <algorithm>
#include <cstring>

#include "app/settings/GameSettings.h"
#include "app/settings/OwnerPin.h"
#include "app/settings/SettingsStreamFields.h"

using namespace settings_fields;

namespace {

// Bounds the count in both directions: a writer with 400 categories stores 338 and leaves out the
// rest, because the same limit is applied when the file is read.
constexpr int32_t KMaxCategories = 338;

// The callback and its context, passed along together.
struct TPlaces {
    // Handed to the callback unchanged as its first argument; nothing here looks inside it.
    void* iContext;
    TMapLocationCallback iCallback;
};

// One place through the environment's callback; false when it does not fit
// the loaded map (it is then emptied).
bool SerializePlace(CSerialStream& aStream, const TPlaces& aPlaces, TLocation& aPlace) {
    // Starts at 1 so that a place read without a callback, by its own Serialize, counts as
    // fitting.
    int32_t fits = 1;
    if (aPlaces.iCallback) fits = aPlaces.iCallback(aPlaces.iContext, aPlace, 1);
    else aPlace.Serialize(aStream);
    // Only an error-free read can reject a place. While writing, the callback's answer is ignored,
    // so saving does not empty a place in memory.
    if (aStream.IsWriting() || aStream.Error() || fits) return true;
    aPlace.Reset();
    return false;
}

// Reading closes gaps: a rejected place leaves its slot free for the next one. With five stored
// places of which the third is rejected, the fourth is read into slot 2, the fifth into slot 3,
// and iCount becomes 4.
void SerializeList(CSerialStream& aStream, const TPlaces& aPlaces, TLocationList& aList) {
    int32_t count = aList.iCount;
    aStream.IntInRange(count, 0, aList.iCapacity);  // a count past the list's room is corruption: stop
    // The count is still a local here, so a failed read leaves the list in memory as it was.
    if (aStream.Error()) return;
    if (aStream.IsWriting()) {
        for (int32_t i = 0; i < count; ++i) SerializePlace(aStream, aPlaces, aList.iItems[i]);
        return;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < count && !aStream.Error(); ++i) {
        if (SerializePlace(aStream, aPlaces, aList.iItems[kept])) ++kept;
    }
    // Clears up to KMaxCapacity rather than iCapacity, so no entry of the previous content stays
    // behind the new end.
    for (int32_t i = kept; i < TLocationList::KMaxCapacity; ++i) aList.iItems[i].Reset();
    aList.iCount = kept;
    aList.iLoaded = 0;  // checked against the map again on first use
}

// The flag decides the layout: the place follows in the stream only when it is set. An unset flag
// leaves aPlace untouched, so callers must test the flag before using the place.
bool FlaggedPlace(CSerialStream& aStream, const TPlaces& aPlaces, int32_t& aFlag, TLocation& aPlace) {
    aStream.Bool(aFlag);
    if (!aFlag || aStream.Error()) return true;
    if (!SerializePlace(aStream, aPlaces, aPlace)) aFlag = 0;
    return true;
}

}  // namespace

// One code path reads and writes, so the order of the calls is the file format. Moving, adding or
// removing one shifts every field after it.
void CGameSettings::SerializeMap(CSerialStream& aStream, void* aContext, TMapLocationCallback aLocations) {
    const bool reading = !aStream.IsWriting();
    int32_t* w = iWords;
    MSettingsHost& host = *iHost;

    const TPlaces places{aContext, aLocations};
    const int32_t version = SettingsHeader(aStream);

    FlaggedPlace(aStream, places, w[933], iHome);
    SerializeList(aStream, places, iFavourites);
    SerializeList(aStream, places, iRecentDestinations);
    SerializeList(aStream, places, iRecentAddresses);
    // A range of a single value works as a marker: a reader that has lost step with the layout
    // stops here instead of filling later words with shifted data.
    aStream.IntInRange(w[3], KSentinel, KSentinel);
    aStream.Bool(w[372]);
    // Present only in files below the current version; reading it from a current file would
    // consume the next field.
    if (version < CSerialStream::KVersion) Voice(aStream, host, w[674]);
    aStream.IntInRange(w[809], KSentinel, KSentinel);
    Sized4(aStream, w[810]);
    aStream.IntArray(w + 919, 5, 4);
    aStream.IntArray(w + 924, 5, 4);
    aStream.Bool(w[929]);
    DroppedBool(aStream, w[5]);
    // Versions from 3818 to KVersion pass. The fields above are already taken over when this
    // refuses a file, but the error keeps the categories and the route from being read.
    if (!aStream.Error() && (version < 3818 || version > CSerialStream::KVersion))
        aStream.SetError(CSerialStream::KErrVersion);

    // category visibility
    if (!aStream.Error()) {
        int32_t count = reading ? 0 : std::min(host.CategoryCount(), KMaxCategories);
        aStream.IntInRange(count, 0, KMaxCategories);
        const int32_t listCount = host.CategoryCount();
        for (int32_t j = 0; j < count && !aStream.Error(); ++j) {
            int32_t number = reading ? 0 : host.CategoryNumber(j);
            int32_t shown = reading ? 0 : host.CategoryShown(j);
            aStream.Int(number);
            aStream.Bool(shown);
            // The pair has to be read even when the open map has no such category, or the next
            // pair would start at the wrong place.
            if (!reading || aStream.Error()) continue;
            // The same index is tried first, since a file saved with an unchanged category list
            // matches there at once. Otherwise the whole list is searched by number; at stays -1
            // for a number the map lacks, and its value is dropped.
            int32_t at = j < listCount && host.CategoryNumber(j) == number ? j : -1;
            for (int32_t i = 0; at < 0 && i < listCount; ++i) {
                if (host.CategoryNumber(i) == number) at = i;
            }
            if (at >= 0) host.SetCategoryShown(at, shown);
        }
    }

    // planned route: the saved-route record; a route read back is rebuilt
    // when there is none yet
    if (!aStream.Error()) {
        // Runs in both directions. A result of -1 means no route, which leaves the words below
        // alone.
        const int32_t type = host.SerializeRoute(aStream);
        if (reading && !aStream.Error() && type >= 0 && host.NeedsRouteRestore()) {
            w[786] = w[787] = type;
            w[791] = w[790];
            host.RestoreRoute(type, w[790]);
        }
    }

    SerializeMapBlocks(aStream, aContext, aLocations);
    // Must follow the blocks, because block 5550 puts 0 here when the file records no PIN, and
    // that becomes -1.
    if (w[688] < 1000 || w[688] > 9999) w[688] = -1;
}

// Reads entries chained by a flag: a 1 announces another entry, a 0 ends the list. aNumber is the
// block's number and selects which fields an entry has.
void CGameSettings::ReadWarningBlock(CSerialStream& aStream, int32_t aNumber) {
    MSettingsHost& host = *iHost;
    int32_t more = 0;
    aStream.Bool(more);
    TCategoryWarning entry;
    // Defaults for fields that the older layouts lack: iValue is stored only above 4329, the text
    // only from 4310.
    entry.iValue = 0;
    entry.iText.CopyZ(" ");
    while (more == 1 && !aStream.Error()) {
        int32_t number = 0, distance = 0;
        aStream.Int(number);
        aStream.Int(distance);
        // Blocks up to 4310 store a tenth of the distance: 250 in the file becomes 2500.
        if (aNumber <= 4310) distance *= 10;
        if (aNumber > 4329) aStream.Int(entry.iValue);
        Sound(aStream, host, entry.iSound);
        aStream.Bool(entry.iFlag);
        if (aNumber >= 4310) {
            aStream.Int(entry.iKind);
            aStream.Des(entry.iText);
        } else {
            entry.iKind = 2;
        }
        aStream.Bool(more);
        // The flag of the next entry is read before this one is applied, so an entry cut off at
        // that point is not used.
        if (aStream.Error()) break;
        for (int32_t i = 0; i < host.CategoryCount(); ++i) {
            if (host.CategoryNumber(i) != number) continue;
            TCategoryWarning set = entry;
            // The sign carries the on state: 500 is on at 500, -500 is off but keeps the distance
            // 500, and 0 is off.
            set.iOn = distance > 0 ? 1 : 0;
            set.iDistance = distance < 0 ? -distance : distance;
            host.SetCategoryWarning(i, set);
            break;
        }
    }
}

// Gives all categories that share a warning the same one. The first pass picks the source: the
// first sharing category that differs from the default, or else the first one with the kind and
// text of the last. The second pass writes the result to each of them.
void CGameSettings::UniformSharedWarnings() {
    MSettingsHost& host = *iHost;
    const int32_t count = host.CategoryCount();
    int32_t first = -1, last = -1, special = -1;
    // The result is on if this word was 1 or if at least one sharing category is on.
    int32_t on = iWords[332] == 1 ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!host.CategorySharesWarning(i)) continue;
        if (first < 0) first = i;
        last = i;
        TCategoryWarning wn;
        host.GetCategoryWarning(i, wn);
        if (wn.iOn) on = 1;
        // Only distance, value, sound and kind are compared. A category at 3000 counts as special;
        // one that differs only in text, flag or on state does not.
        const bool isDefault =
            wn.iDistance == 5000 && wn.iValue == 15 && wn.iSound == host.SoundId(14) && wn.iKind == 2;
        if (!isDefault && special < 0) special = i;
    }
    iWords[332] = first >= 0 && on ? 1 : 0;
    if (first < 0) return;
    TCategoryWarning common, lastWarning;
    host.GetCategoryWarning(special >= 0 ? special : first, common);
    host.GetCategoryWarning(last, lastWarning);
    if (special < 0) {
        common.iKind = lastWarning.iKind;
        common.iText.Copy(lastWarning.iText);
    }
    if (common.iText.ByteLength() > 128) common.iText.SetLength(128);
    // The flag comes from the last sharing category even when a special one supplied the rest.
    common.iFlag = lastWarning.iFlag;
    common.iOn = on;
    for (int32_t i = 0; i < count; ++i) {
        if (host.CategorySharesWarning(i)) host.SetCategoryWarning(i, common);
    }
}

// Goes through the numbered blocks in file order. Each Begin gives the number to write and a test
// for the numbers accepted; n then holds the number of the block at hand, which selects between
// layouts.
void CGameSettings::SerializeMapBlocks(CSerialStream& aStream, void* aContext, TMapLocationCallback aLocations) {
    const TPlaces places{aContext, aLocations};
    const bool reading = !aStream.IsWriting();
    int32_t* w = iWords;
    MSettingsHost& host = *iHost;
    int32_t n = 0;
    auto ok = [&]() { return !aStream.Error(); };

    if (Begin(aStream, n, 4370, [](int32_t v) { return v >= 4300 && v <= 4370 && v % 10 == 0; })) {
        if (reading) {
            ReadWarningBlock(aStream, n);
        } else {
            for (int32_t i = 0; i < host.CategoryCount() && ok(); ++i) {
                // Default warnings are left out, so a category missing from the file keeps
                // whatever the host already has for it.
                if (host.CategoryWarningIsDefault(i)) continue;
                TCategoryWarning wn;
                host.GetCategoryWarning(i, wn);
                int32_t more = 1, number = host.CategoryNumber(i);
                // The counterpart of the sign rule in ReadWarningBlock.
                int32_t distance = wn.iOn ? wn.iDistance : -wn.iDistance;
                aStream.Bool(more);
                aStream.Int(number);
                aStream.Int(distance);
                aStream.Int(wn.iValue);
                Sound(aStream, host, wn.iSound);
                aStream.Bool(wn.iFlag);
                aStream.Int(wn.iKind);
                aStream.Des(wn.iText);
            }
            // The 0 flag that ends the chain of entries.
            DroppedBool(aStream, 0);
        }
        if (n > 4339) {
            int32_t records = 1;
            aStream.Bool(records);
            if (records == 1 && ok()) {
                // The last case, 7, is block 4340, the only other accepted number above 4339.
                const int32_t count = n == 4370 ? 13 : n == 4360 ? 12 : n == 4350 ? 6 : 7;
                for (int32_t r = 0; r < count && ok(); ++r) {
                    int32_t target = r;
                    // Block 4340 has an extra record at position 4. It is read into scratch and
                    // dropped, and records 5 and 6 move down to targets 4 and 5.
                    if (n == 4340) target = r == 4 ? -1 : r >= 5 ? r - 1 : r;
                    int32_t scratch[KWarningStride] = {};
                    Tbuf<512> scratchText;
                    int32_t* rec = target >= 0 ? GetWarningCategory(target) : scratch;
                    Tdes& text = target >= 0 ? WarningCategoryText(target) : scratchText;
                    aStream.Bool(rec[134]);
                    aStream.Int(rec[0]);
                    aStream.Int(rec[1]);
                    aStream.Int(rec[2]);
                    if (n == 4370) aStream.Bool(rec[135]);
                    Sound(aStream, host, rec[3]);
                    aStream.Des(text);
                    if (reading && ok() && rec[2] == 0) {
                        rec[2] = 2;
                        rec[3] = 0;
                    }
                }
            }
        }
        // Has to wait until all single entries are applied, since it derives the shared warning
        // from them.
        if (reading && ok()) UniformSharedWarnings();
    }
    if (Begin(aStream, n, 4300, [](int32_t v) { return v == 4300; })) {
        for (int32_t word : {72, 813, 814, 815, 816}) aStream.Bool(w[word]);
        // With feature 145 on, the stored value of this word is overridden after reading.
        if (reading && ok() && host.FeatureOn(145)) w[813] = 0;
        // Two words in one number: state 1 with value 40 is stored as 40, state 0 as -40.
        int32_t signedValue = w[817] ? w[818] : -w[818];
        aStream.Int(signedValue);
        if (reading && ok()) {
            w[817] = signedValue < 0 ? 0 : 1;
            w[818] = signedValue < 0 ? -signedValue : signedValue;
        }
        DroppedText(aStream);
        DroppedText(aStream);
    }
    // Nothing read here is kept; the calls only hold the block's layout.
    if (Begin(aStream, n, 4300, [](int32_t v) { return v == 4300; })) {
        for (int32_t i = 0; i < 7; ++i) DroppedText(aStream);
        DroppedInt(aStream, 0);
        DroppedText(aStream);
        DroppedInt(aStream, 0);
        for (int32_t i = 0; i < 5; ++i) DroppedText(aStream);
        uint8_t rect[16] = {};
        aStream.Block(rect, 16);
    }
    if (Begin(aStream, n, 4400, [](int32_t v) { return v == 4400; })) {
        uint8_t zeros[28] = {};
        aStream.Block(zeros, 28);
    }
    if (Begin(aStream, n, 4508, Any) && n == 4508) {
        int32_t dropped = 0;
        Range(aStream, dropped, 0, 14);
        dropped = 0;
        Range(aStream, dropped, 0, 14);
        Tbuf<512> day, night;
        aStream.Des(day);
        aStream.Des(night);
        if (reading && ok()) {
            // An empty name leaves the custom scheme unchanged.
            if (day.ByteLength()) ResolveInFolder(day, 7, iDayCustomScheme);
            if (night.ByteLength()) ResolveInFolder(night, 7, iNightCustomScheme);
        }
        aStream.Bool(w[387]);
    }
    if (Begin(aStream, n, 4607, Any) && reading && n < 4607) {
        // An older file kept the phone here; it joins the paired phones.
        iPhoneDevice.Serialize(aStream, n);
        if (!aStream.Error() && iPhoneDevice.IsValid()) iPairedPhones.Add(iPhoneDevice);
    }
    if (Begin(aStream, n, 4603, [](int32_t v) { return v == 4603; })) {
        for (int32_t i = 0; i < 3; ++i) DroppedText(aStream);
        DroppedInt(aStream, 0);
        aStream.Int(iServices.iCountry[0]);
        aStream.Int(iServices.iCountry[1]);
    }
    // Refreshes the position just before it is written; without a known one the previous words are
    // saved again.
    if (!reading) {
        int32_t x = 0, y = 0;
        if (host.LastKnownPosition(x, y)) {
            w[765] = x;
            w[766] = y;
        }
    }
    if (Begin(aStream, n, 5100, [](int32_t v) { return v == 5100; })) {
        aStream.Int(w[765]);
        aStream.Int(w[766]);
    }
    if (Begin(aStream, n, 5000, Any)) iDevices[0].Serialize(aStream, n);
    if (Begin(aStream, n, 5500, [](int32_t v) { return v == 5500; })) aStream.Int(w[36972]);
    if (Begin(aStream, n, 5550, [](int32_t v) { return v == 5550; })) {
        // The file receives only whether a PIN exists, as 1 or 0.
        int32_t set = w[688] >= 1000 && w[688] <= 9999 ? 1 : 0;
        aStream.Int(set);
        if (reading && ok()) {
            // The word now holds a placeholder, and iPinFromFile makes IsOwnerPin turn to the
            // verifier file.
            w[688] = set ? KPinPlaceholder : 0;
            // Storing only after a change matters: otherwise a save after a load would replace the
            // real PIN's digest with that of the placeholder.
            iPinFromFile = set;
        } else if (!reading && PinChanged()) {
            // The PIN never reaches a file in the clear: only its salted
            // digest is kept, for CheckOwnerPin.
            Tbuf<512> path;
            host.SettingsFolder(path);
            path.Append(Tptr("nvideo.gsd"));
            StoreOwnerPinVerifier(path, set ? w[688] : -1);
            PinChanged() = 0;
            iPinFromFile = 0;
        }
    }
    if (Begin(aStream, n, 6500, [](int32_t v) { return v == 6500; })) {
        aStream.Int(w[931]);
        aStream.Bool(w[932]);
        aStream.Int(w[394]);
        aStream.Int(w[392]);
        aStream.Int(w[393]);
    }
    if (ok()) NumberOrZero(aStream, 6800);
    if (Begin(aStream, n, 7000, [](int32_t v) { return v == 7000; })) SerializePlace(aStream, places, iPlace1190);
    if (Begin(aStream, n, 7001, [](int32_t v) { return v == 7001; })) {
        SerializePlace(aStream, places, iPlace28332);
        SerializePlace(aStream, places, iPlace28588);
    }
    if (Begin(aStream, n, 7002, [](int32_t v) { return v == 7002; })) SerializePlace(aStream, places, iPlace1446);
    if (Begin(aStream, n, 7003, [](int32_t v) { return v == 7003; })) {
        // The mode belongs to the host's route, not to the settings words, so it is fetched for
        // writing and handed back after reading.
        int32_t mode = reading ? 0 : host.RoutePlanningMode();
        Range(aStream, mode, 0, 3);
        if (reading && ok()) host.SetRoutePlanningMode(mode);
    }
    // Shares number 7003 with the block before it; only the order tells the two apart.
    if (Begin(aStream, n, 7003, [](int32_t v) { return v == 7003; })) FlaggedPlace(aStream, places, w[330], iPlace74);
    if (Begin(aStream, n, 7100, [](int32_t v) { return v == 7100; })) {
        DroppedText(aStream);
        DroppedText(aStream);
    }
    if (Begin(aStream, n, 7110, [](int32_t v) { return v == 7110; })) {
        FlaggedPlace(aStream, places, w[28844], iPlace28845);
    }
    if (Begin(aStream, n, 7111, [](int32_t v) { return v == 7111; })) aStream.Int(w[73]);
    if (Begin(aStream, n, 7112, [](int32_t v) { return v == 7112; })) {
        aStream.DateTime(iDates[0]);
        aStream.DateTime(iDates[1]);
    }
    if (Begin(aStream, n, 7113, [](int32_t v) { return v == 7113; })) aStream.Bool(w[14]);

    if (!ok()) return;
    // Bytes after the last known block are kept raw and written back, up to KTailMax, so that
    // loading and saving does not lose them.
    if (!reading) aStream.Bytes(iMapTail, std::clamp(w[42955], 0, KTailMax));
    else w[42955] = aStream.Remaining(iMapTail, KTailMax);
}

// A PIN entered since the last load is in the word and is compared directly. One that came from a
// file is known only by its digest, so the candidate goes to CheckOwnerPin. Numbers outside 1000
// to 9999 on either side give 0.
int32_t CGameSettings::IsOwnerPin(int32_t aPin) {
    const int32_t pin = iWords[688];
    if (pin < 1000 || pin > 9999 || aPin < 1000 || aPin > 9999) return 0;
    if (!iPinFromFile || PinChanged()) return aPin == pin ? 1 : 0;
    Tbuf<512> path;
    iHost->SettingsFolder(path);
    path.Append(Tptr("nvideo.gsd"));
    return CheckOwnerPin(path, aPin);
}
