// The global settings file: one routine writes and reads it, the direction
// coming from the stream, so every field is listed once.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/settings/GameSettings.h"
#include "app/settings/SettingsStreamFields.h"
#include "foundation/time/WallClock.h"

using namespace settings_fields;

namespace {

// Lower bound for the stored volume when the host lacks feature 53; with the feature on, the range
// starts at 0.
constexpr int32_t KVolumeLow = 10;
// Indexed by w[887], so index 3 gives 9600. The range given for that word and the clamp at the
// lookup must keep matching the eight entries.
constexpr int32_t KBaudRates[8] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Set-up state (word 4) as one raw byte: 2 for 0, 3 for 1, 1 for 2.
void SetupState(CSerialStream& aStream, int32_t& aState, int32_t aVersion) {
    // Files below KCompactVersion use another coding than the raw byte: 0 is stored as 1, 1 as 3,
    // and other states as 0. Reading turns 3 into 1, 0 into 2 and any other number into 0, so
    // state 2 goes out as 0 and comes back as 2. The two codings share numbers with different
    // meanings, so the version has to pick the branch.
    if (aVersion < CSerialStream::KCompactVersion) {
        int32_t stored = aState == 0 ? 1 : aState == 1 ? 3 : 0;
        Sized4(aStream, stored);
        if (!aStream.IsWriting() && !aStream.Error()) aState = stored == 3 ? 1 : stored != 0 ? 0 : 2;
        return;
    }
    uint8_t stored = aState == 0 ? 2 : aState == 1 ? 3 : 1;
    aStream.Byte(stored);
    // Bytes other than 2 and 3 fall into state 2, so an unexpected byte cannot give a state
    // outside 0 to 2. After a stream error the state stays as it was.
    if (!aStream.IsWriting() && !aStream.Error()) aState = stored == 2 ? 0 : stored == 3 ? 1 : 2;
}

// Packs the offset and a flag into one number. The low 24 bits hold the offset plus 100000, which
// keeps negative offsets positive, and bit 24 is set when the offset is not derived. An offset of
// 60 becomes 100060, or 16877276 with the flag; -300 becomes 99700.
void TimeZone(CSerialStream& aStream) {
    int32_t& stored = CGameSettings::StoredTimeZoneOffset();
    int32_t value = int32_t(uint32_t(stored + 100000) & 0xFFFFFF);
    if (!IsOffsetDerived()) value |= 0x1000000;
    aStream.Int(value);
    if (aStream.IsWriting() || aStream.Error()) return;
    // The flag is stored inverted: bit 24 set means not derived. It is taken even when the offset
    // part below is too small to be used.
    SetOffsetDerived((value & 0x1000000) ? 0 : 1);
    const int32_t low = value & 0xFFFFFF;
    // A low part of 90000 or less is not taken as a biased offset, and the current offset stays.
    if (low > 90000) {
        const int32_t offset = low - 100000;
        // Offsets from -719 to 720 are kept and others become -1500. That value survives a round
        // trip: it is stored as 98500, which passes the test above, gives -1500 again and lands in
        // the same fallback.
        stored = (offset > -720 && offset <= 720) ? offset : -1500;
    }
}

// Word 52's speaker bits: the conversion of older files' bits 0 and 1.
void RepairSpeakerBits(int32_t& aBits, int32_t aModel) {
    // Bit 0 turns into bit 4 and clears bit 3; bit 1 turns into bit 6 and clears bit 5. A value of
    // 43 (bits 0, 1, 3 and 5) becomes 50 after this line and 80 after the next.
    if (aBits & 1) aBits = (aBits & ~(1 | 8)) | 16;
    if (aBits & 2) aBits = (aBits & ~(2 | 32)) | 64;
    // Bits 5 and 6 may stand together on models 22 and 30 alone; elsewhere both are cleared, not
    // just one of them.
    if ((aBits & 0x60) == 0x60 && aModel != 22 && aModel != 30) aBits &= ~0x60;
}

// The list takes seven words: the count in aList[0], then up to six entries. Only as many entries
// as the count says are in the file, so slots beyond it keep their old values after a read.
void QuickMenuList(CSerialStream& aStream, int32_t* aList) {
    int32_t count = aList[0];
    aStream.Int(count);
    if (aStream.Error()) return;
    // The count read from the file drives the loop below, so it is checked before anything is
    // stored through it. A bad one, such as 7, leaves an empty list with all slots at -1 and fails
    // the stream.
    if (!aStream.IsWriting() && (count < 0 || count > 6)) {
        aList[0] = 0;
        for (int32_t i = 1; i <= 6; ++i) aList[i] = -1;
        aStream.SetError(CSerialStream::KErrVersion);
        return;
    }
    aList[0] = count;
    for (int32_t i = 0; i < count; ++i) aStream.Int(aList[1 + i]);
}

}  // namespace

// Handles the fields that come before the numbered blocks, then hands over to
// SerializeGlobalBlocks. Statement order is the file layout, so moving a line shifts the fields
// after it. Values are read straight into the words in many places, so a failed read leaves the
// settings partly changed.
void CGameSettings::SerializeGlobal(CSerialStream& aStream, int32_t aVariant) {
    const int32_t model = iHost->ModelId();
    const int32_t version = SettingsHeader(aStream);
    const bool reading = !aStream.IsWriting();
    if (reading && !aStream.Error() && version != aStream.Version()) aStream.SetError(CSerialStream::KErrVersion);
    int32_t* w = iWords;
    MSettingsHost& host = *iHost;

    // ---- base part
    Range(aStream, w[2], 0, 30);
    // w[2] is an index that the host knows as 2041 plus the index, so 5 is asked for as 2046. A
    // file may come from an installation with other languages; index 0 is the fallback.
    if (reading && !aStream.Error() && !host.LanguageAvailable(2041 + w[2])) w[2] = 0;
    if (!aStream.Error()) SetupState(aStream, w[4], version);
    aStream.Bool(w[675]);
    // Goes through a local so that a value read takes effect through SetMetricUnits and not by a
    // bare store.
    int32_t metric = w[812];
    aStream.Bool(metric);
    if (reading && !aStream.Error()) SetMetricUnits(metric);
    Range(aStream, w[805], 0, 2);
    aStream.Bool(w[872]);
    // The flag keeps its place in the file but has no say: 1 is written, and whatever is read is
    // replaced by 1.
    w[873] = 1;
    aStream.Bool(w[873]);
    if (reading) w[873] = 1;
    int32_t volume = StoredVolume();
    Range(aStream, volume, host.FeatureOn(53) ? 0 : KVolumeLow, 100);
    if (reading && !aStream.Error()) {
        StoredVolume() = volume;
        // A successful load also puts w[800] at 100; this word has no field of its own here.
        w[800] = 100;
    }
    Range(aStream, w[801], 0, 100);
    // On model 43 the stored level is read, to keep the stream in step, and then replaced by the
    // host's default.
    if (reading && !aStream.Error() && model == 43) w[801] = host.DefaultBacklightLevel();
    Range(aStream, w[802], 0, 100);
    if (!aStream.Error()) TimeZone(aStream);
    aStream.Bool(w[384]);
    aStream.Bool(w[385]);
    aStream.Bool(w[386]);
    Range(aStream, w[395], 0, 14);
    Range(aStream, w[396], 0, 14);
    aStream.Bool(w[657]);
    aStream.Bool(w[659]);
    aStream.Bool(w[665]);
    Range(aStream, w[798], -806, 806);
    // Derived, not stored: 1 for a positive w[798], otherwise 2 if w[657] is set, otherwise 0.
    // With w[798] at -200 and w[657] set, the result is 2. w[657] has to be read before this
    // point.
    if (reading && !aStream.Error()) w[799] = w[798] > 0 ? 1 : w[657] ? 2 : 0;
    Range(aStream, w[807], 0, 6);
    aStream.Bool(w[874]);
    // No settings word stands behind this flag; the call keeps the fields after it in their
    // places.
    DroppedBool(aStream, 1);
    aStream.Bool(w[883]);
    aStream.Bool(w[884]);
    aStream.Bool(w[885]);
    Sized4(aStream, w[886]);
    Range(aStream, w[887], 0, 7);
    // The rate itself is not in the file. It is looked up from w[887] on each load, and the clamp
    // keeps the index inside the table whatever that word holds.
    if (reading && !aStream.Error()) w[888] = KBaudRates[std::clamp(w[887], 0, 7)];
    // The accepted range is checked after the common base fields and before the ones that depend
    // on the version.
    if (!aStream.Error() && (version < 3818 || version > CSerialStream::KVersion))
        aStream.SetError(CSerialStream::KErrVersion);
    // These three fields joined the base part one by one: version 4050 has the first two, 4061 has
    // all of them. Block 4100 carries the same words again and, coming later, has the last say.
    if (version > 4000) aStream.Bool(w[804]);
    if (version > 4001) aStream.Bool(w[8]);
    if (version > 4060) Voice(aStream, host, w[674]);

    SerializeGlobalBlocks(aStream, aVariant, model);
}

// The rest of the file is a fixed sequence of blocks, each opened by a number. Begin gets the
// number to write and a test for the numbers accepted on reading, and n then holds the block's
// revision. A new field in a block needs a higher number and a test on n, or files without the
// field would be read out of step.
void CGameSettings::SerializeGlobalBlocks(CSerialStream& aStream, int32_t aVariant, int32_t aModel) {
    const bool reading = !aStream.IsWriting();
    int32_t* w = iWords;
    MSettingsHost& host = *iHost;
    int32_t n = 0;
    auto ok = [&]() { return !aStream.Error(); };

    if (Begin(aStream, n, 4100, [](int32_t v) { return v == 4100; })) {
        aStream.Bool(w[804]);
        aStream.Bool(w[8]);
        Voice(aStream, host, w[674]);
    }
    if (Begin(aStream, n, 4104, [](int32_t v) { return v >= 4101 && v <= 4104; })) {
        // The order in such lists is the order in the file, not a numeric one; sorting them would
        // swap settings between words.
        for (int32_t word : {5, 676, 373, 374, 667}) aStream.Bool(w[word]);
        DroppedBool(aStream, 1);
        // Fields added by later revisions stand behind tests on n. A block numbered 4102 has w[16]
        // but neither w[663] nor the pair w[17] and w[18].
        if (n > 4101) aStream.Bool(w[16]);
        if (n > 4102) aStream.Bool(w[663]);
        if (n > 4103) {
            aStream.Bool(w[17]);
            aStream.Int(w[18]);
        }
    }
    // 4753 and 4754 are left out of the accepted numbers because they open the two blocks that
    // follow this one.
    if (Begin(aStream, n, 4758, [](int32_t v) { return v == 4752 || (v >= 4755 && v <= 4758); })) {
        aStream.Int(w[677]);
        for (int32_t word : {668, 669, 671, 375}) aStream.Bool(w[word]);
        // The flag is read in any case to keep the stream in step, then cleared if the host lacks
        // feature 52.
        if (reading && ok() && !host.FeatureOn(52)) w[375] = 0;
        aStream.Bool(w[378]);
        aStream.Bool(w[6]);
        aStream.Int(w[351]);
        for (int32_t word : {354, 769, 770, 355}) aStream.Bool(w[word]);
        // Held in a local and put into w[788] at the end of the block, so a block that fails
        // halfway leaves the old preference in place.
        int32_t preference = w[788];
        Range(aStream, preference, 0, 6);
        Range(aStream, w[790], 40, 300);
        aStream.Bool(w[789]);
        aStream.Bool(w[7]);
        Range(aStream, w[875], 0, 3);
        aStream.Int(w[835]);
        // The low half may be 0 or 2. Anything else clears that half and keeps the upper one:
        // 0x10003 becomes 0x10000, while 0x10002 stays.
        if (reading && ok() && (w[835] & 0xFFFF) != 0 && (w[835] & 0xFFFF) != 2) w[835] &= ~0xFFFF;
        aStream.Bool(w[836]);
        aStream.Bool(w[837]);
        DroppedBool(aStream, 1);
        aStream.Bool(w[839]);
        aStream.Bool(w[840]);
        DroppedBool(aStream, 1);
        DroppedBool(aStream, 1);
        aStream.Bool(w[844]);
        aStream.Des(iHomePhone);
        Range(aStream, w[785], 0, 3);
        aStream.Des(iServices.iIdentity);
        aStream.Des(iServices.iSecondText);
        // Must come after the identity has been read, because a companion user name, when there is
        // one, takes its place.
        if (reading && ok() && iCompanionUserName.ByteLength()) iServices.AdoptIdentity(iCompanionUserName);
        aStream.Des(iText890);
        if (n > 4754) iServices.SerializeStates(aStream, n);
        if (reading && ok()) w[788] = preference;
    }
    if (Begin(aStream, n, 4753, [](int32_t v) { return v == 4753; })) {
        iServices.SerializeDirectory(aStream);
        // the session key is never kept in the settings file
        int32_t keyLength = 0;
        // The length goes out as 0. If a file does hold key bytes, they are stepped over without
        // being stored, so that the next block number is found where it belongs.
        aStream.Int(keyLength);
        if (reading && ok() && keyLength > 0) aStream.Bytes(nullptr, 0, keyLength);
    }
    if (Begin(aStream, n, 4754, [](int32_t v) { return v == 4754; })) {
        // The field is seven raw bytes with no length, so the text is made exactly that long
        // first: "ABC" gets four spaces and a longer text is cut. The copy below takes seven bytes
        // whatever the text's length.
        if (!reading) {
            while (iCode915.ByteLength() < 7) iCode915.AppendChar(' ');
            iCode915.SetLength(7);
        }
        uint8_t code[7] = {};
        std::memcpy(code, iCode915.Ptr(), 7);
        aStream.Bytes(code, 7);
        if (reading && ok()) iCode915.CopyBytes(code, 7);
    }
    if (Begin(aStream, n, 5216, [](int32_t v) { return v == 5216; })) {
        for (auto& t : iOwnerTexts) aStream.Des(t);
        aStream.Int(w[358]);
        aStream.Bool(w[359]);
        aStream.Int(w[360]);
        aStream.Bool(w[9]);
        aStream.Int(w[49]);
        aStream.Bool(w[686]);
        // With feature 73 on, the flag is forced to 1 whatever the file said.
        if (reading && ok() && host.FeatureOn(73)) w[686] = 1;
        aStream.Int(w[52]);
        // Runs in both directions. Repeating it does no harm: bits 0 and 1 are gone after the
        // first pass, so a second one changes nothing.
        if (ok()) RepairSpeakerBits(w[52], aModel);
        aStream.Int(w[331]);
        aStream.Bool(w[32]);
        // Word 42 is missing between the two loops on purpose of layout: it belongs to block 5431
        // further down. Joining the loops would add a field and shift the rest of the block.
        for (int32_t word = 34; word <= 41; ++word) aStream.Bool(w[word]);
        for (int32_t word = 43; word <= 48; ++word) aStream.Bool(w[word]);
        DroppedBool(aStream, 1);
        for (int32_t word : {50, 51, 867}) aStream.Bool(w[word]);
        for (int32_t word : {869, 871, 870}) aStream.Int(w[word]);
    }
    // Any number is let through here, and n goes on to the paired phones' own routine as the
    // revision.
    if (Begin(aStream, n, 5410, Any)) iPairedPhones.Serialize(aStream, n, iPhoneDevice);
    if (Begin(aStream, n, 5431, [](int32_t v) { return v == 5425 || v == 5430 || v == 5431; })) {
        aStream.Bool(w[12]);
        aStream.Bool(w[389]);
        // Revision 5430 alone has three more flags, which are read and dropped; 5425 has nothing
        // here, and 5431 has w[391] in their place.
        if (n == 5430) {
            for (int32_t i = 0; i < 3; ++i) DroppedBool(aStream, 0);
        }
        if (n > 5430) {
            aStream.Bool(w[391]);
            static constexpr int32_t KKeep[] = {22, 12, 13, 16, 17, 3, 2, 29, 42, 30, 9};
            // The stored choice counts on the listed models only; on others the flag is set to 1
            // after reading.
            if (reading && ok() && std::find(std::begin(KKeep), std::end(KKeep), aModel) == std::end(KKeep)) w[391] = 1;
        }
        for (int32_t word : {379, 381, 376}) aStream.Bool(w[word]);
        if (reading && ok() && !host.FeatureOn(51)) w[376] = 0;
        for (int32_t word : {361, 362, 363}) aStream.Int(w[word]);
        aStream.Bool(w[673]);
        aStream.Bool(w[42]);
        for (int32_t word : {678, 681, 679, 680}) aStream.Int(w[word]);
        // Whatever was stored, the word is 3 once the block has gone through without error, in
        // both directions.
        if (ok()) w[680] = 3;
        DroppedBool(aStream, 0);
        for (int32_t word : {38144, 38145, 38146}) aStream.Int(w[word]);
        aStream.Des(iText38013);
        aStream.Int(w[38143]);
        iDevices[2].Serialize(aStream, n);
        for (int32_t word : {15, 13, 670, 672}) aStream.Bool(w[word]);
        aStream.Des(iText32336);
        aStream.Int(w[32343]);
        aStream.Bool(w[32348]);
    }
    // The accepted numbers overlap with those of the block before, so a block is known by its
    // place in the sequence and not by its number alone.
    if (Begin(aStream, n, 5432, [](int32_t v) { return v >= 5430 && v <= 5432; })) {
        iServices.SerializeOnline(aStream);
        Tbuf<512> directory;
        host.FilePath(48, directory);
        // Records whether the directory file exists at saving time: 2 if it does, 1 if not. If the
        // answer differs at loading time, the directory is dropped. A file saved with 2 and loaded
        // where the file is absent gives 1, so what block 4753 brought in is not kept.
        const int32_t current = directory.ByteLength() && host.FileExists(directory) ? 2 : 1;
        int32_t source = current;
        aStream.Int(source);
        if (reading && ok() && source != current) {
            iServices.DropDirectory();
        }
        aStream.Int(w[823]);
        DroppedBool(aStream, 0);
        for (int32_t word : {332, 334, 333, 33, 10, 658}) aStream.Bool(w[word]);
        if (n > 5430) aStream.Bool(w[11]);
        if (n > 5431) aStream.Int(w[825]);
    }
    // The voice has no word of its own: it goes through a local that starts at -1 and is then
    // forgotten.
    if (Begin(aStream, n, 5550, Any)) {
        int32_t dropped = -1;
        Voice(aStream, host, dropped);
    }
    // One block with many revisions, each test on n adding to the fields before it. A file with
    // 5556 ends the block after w[795]; 5557 adds the seven flags from w[845] on.
    if (Begin(aStream, n, 6702, [](int32_t v) { return v >= 5551 && v <= 6702; })) {
        DroppedInt(aStream, 0);
        aStream.Bool(w[38989]);
        if (n > 5551) aStream.Int(w[826]);
        if (n > 5552) aStream.Int(w[824]);
        if (n > 5553) {
            aStream.Bool(w[683]);
            aStream.Bool(w[685]);
        }
        if (n > 5555) {
            aStream.Int(w[793]);
            // Values below 879 are replaced by 920, while 879 and above are kept: 800 becomes 920,
            // 900 stays.
            if (reading && ok() && w[793] < 879) w[793] = 920;
            aStream.Bool(w[794]);
            aStream.Bool(w[795]);
        }
        if (n > 5556) {
            for (int32_t word : {845, 846, 847, 848, 850, 851, 852}) aStream.Bool(w[word]);
            // The host is told on loading only; saving must not have side effects on the device.
            if (reading && ok()) host.PowerPreference(w[852]);
        }
        if (n > 5557) aStream.Bool(w[38147]);
        if (n > 5558) {
            aStream.Bool(w[38148]);
            aStream.Int(w[38149]);
        }
        if (n > 6699) {
            // The headset record's one word the block gives and takes.
            int32_t word = iDevices[2].PhoneOption3();
            aStream.Int(word);
            if (reading && ok()) iDevices[2].SetPhoneOption3(word);
        }
        if (n > 6701) {
            aStream.Int(w[827]);
            aStream.Int(w[687]);
            if (reading && ok()) host.BatterySaving(w[687]);
            aStream.Bool(w[792]);
        }
        // The flag keeps its place in the file but does not stay set: it is cleared after this
        // block in both directions.
        w[845] = 0;
    }
    // The number read is not compared with anything, and failing to read it is not an error.
    // Reading goes on with block 7000 from wherever the stream stands.
    if (ok()) {
        int32_t number = 6800;
        aStream.Int(number);
        if (reading && aStream.Error()) aStream.SetError(0);
    }
    if (Begin(aStream, n, 7000, [](int32_t v) { return v == 7000; })) {
        int32_t mode = GetMapCorrectionMask();
        aStream.Bool(w[38937]);
        aStream.Bool(w[38938]);
        aStream.Bool(w[38936]);
        aStream.Int(mode);
        aStream.Int(w[38935]);
        aStream.Int(w[38939]);
        if (reading && ok()) {
            SetMapCorrectionMask(mode);
            // The values are judged as a group: w[38935] must be 0 to 2, and w[38939] may use bits
            // 0, 1, 16 to 20 and 22. One bad value, such as 4 in w[38939], resets all of them,
            // including the mask set just above.
            if (w[38935] < 0 || w[38935] > 2 || (uint32_t(w[38939]) & 0xffa0fffcu)) {
                w[38937] = 0;
                w[38938] = 1;
                SetMapCorrectionMask(129);
                w[38935] = w[38936] = w[38939] = 0;
            }
        }
    }
    if (Begin(aStream, n, 7001, Any)) {
        aStream.Int(w[833]);
        uint8_t raw[20];
        // Five words, 828 to 832, travel as 20 raw bytes in memory order. The local buffer keeps
        // the words untouched if the read fails.
        std::memcpy(raw, w + 828, 20);
        aStream.Bytes(raw, 20);
        if (reading && ok()) std::memcpy(w + 828, raw, 20);
    }
    if (Begin(aStream, n, 7002, [](int32_t v) { return v == 7002; })) aStream.Bool(w[882]);
    if (Begin(aStream, n, 7003, [](int32_t v) { return v == 7003; })) {
        for (int32_t word : {843, 868, 38151, 38152, 38153}) aStream.Bool(w[word]);
    }
    if (Begin(aStream, n, 7010, [](int32_t v) { return v == 7010; })) {
        aStream.Bool(w[39005]);
        // This list fills words 38991 to 38997, and the one in block 7309 fills 38998 to 39004,
        // right before the flag w[39005]. A longer list would run into its neighbour.
        QuickMenuList(aStream, w + 38991);
    }
    // The connection record has two forms and no mark telling them apart. Form 0 is tried first;
    // if the stream runs out in it, or no number can be read after it, the record is read again
    // from its start as form 1.
    if (Begin(aStream, n, 7011, Any)) {
        const int32_t start = aStream.Position();
        iServices.SerializeConnection(aStream, 0);
        if (ok()) {
            const int32_t at = aStream.Position();
            int32_t lookAhead = 7013;
            aStream.Int(lookAhead);
            // Only the failure to read counts; the number's value is left for the next Begin to
            // judge.
            const bool ended = reading && aStream.Error() != 0;
            aStream.SetError(0);
            // Back to the end of the record, so the next block finds its number. When saving, the
            // 7013 put out as a look-ahead is written over by that block.
            aStream.Seek(at);
            if (ended) {
                aStream.Seek(start);
                iServices.SerializeConnection(aStream, 1);
            }
        } else if (reading && aStream.Error() == CSerialStream::KErrOverrun) {
            aStream.SetError(0);
            aStream.Seek(start);
            iServices.SerializeConnection(aStream, 1);
        }
    }
    if (Begin(aStream, n, 7013, Any)) {
        if (n == 7013) {
            // Saving uses form 2. The caller's variant matters on loading, where LoadOrSaveGlobal
            // tries the forms in turn.
            iServices.SerializeServices(aStream, reading ? aVariant : 2);
        } else if (n == 7012) {
            // The 7012 form is not taken over: its 1872 bytes are stepped over as a whole.
            aStream.Bytes(nullptr, 0, 1 + 1871);
        } else {
            // Begin was told to accept any number, so a wrong one has to be turned down here.
            aStream.SetError(CSerialStream::KErrBadHeader);
        }
    }
    // The same number opens a second block straight after the first; the two differ by position
    // alone.
    if (Begin(aStream, n, 7013, Any)) {
        aStream.Int(w[796]);
        aStream.Int(w[797]);
    }
    if (Begin(aStream, n, 7014, [](int32_t v) { return v == 7014; })) aStream.Des(iText19);
    if (Begin(aStream, n, 7015, Any)) aStream.Int(w[38154]);
    if (Begin(aStream, n, 7016, [](int32_t v) { return v == 7016; })) {
        aStream.Int(w[821]);
        aStream.Int(w[822]);
    }
    if (Begin(aStream, n, 7017, [](int32_t v) { return v == 7017; })) aStream.Bool(w[38933]);
    if (Begin(aStream, n, 7018, [](int32_t v) { return v == 7018; })) {
        aStream.Int(w[38155]);
        aStream.Int(w[38156]);
        Voice(aStream, host, w[41952]);
        int32_t dropped = -1;
        Voice(aStream, host, dropped);
        aStream.Bool(w[41953]);
    }
    if (Begin(aStream, n, 7019, [](int32_t v) { return v == 7019; })) {
        // Works on a copy, so that converting the path for the file leaves iCarSymbolFile as the
        // program uses it. Reading converts again before storing, and an empty path skips the
        // conversion.
        Tbuf<512> stored(iCarSymbolFile);
        if (!reading && stored.ByteLength()) host.ConvertStoredPath(stored);
        aStream.Des(stored);
        if (reading && ok()) {
            if (stored.ByteLength()) host.ConvertStoredPath(stored);
            iCarSymbolFile.Copy(stored);
        }
    }
    if (Begin(aStream, n, 7200, [](int32_t v) { return v == 7200; })) aStream.Bool(w[684]);
    if (Begin(aStream, n, 7202, [](int32_t v) { return v == 7201 || v == 7202; })) {
        Sound(aStream, host, w[38157]);
        aStream.Des(iWarningSoundTexts[0]);
        aStream.Bool(w[38288]);
        Sound(aStream, host, w[38289]);
        aStream.Des(iWarningSoundTexts[1]);
        aStream.Bool(w[38420]);
        aStream.Int(w[38421]);
        Sound(aStream, host, w[38422]);
        aStream.Des(iWarningSoundTexts[2]);
        aStream.Bool(w[38553]);
        if (n > 7201) aStream.Bool(w[38150]);
    }
    if (Begin(aStream, n, 7203, [](int32_t v) { return v == 7203; })) aStream.Int(w[38554]);
    if (Begin(aStream, n, 7300, [](int32_t v) { return v == 7300; })) aStream.Des(iText38555);
    if (Begin(aStream, n, 7301, [](int32_t v) { return v == 7301; })) aStream.Bool(w[390]);
    // Blocks 7302 to 7304 feed no settings word; they are gone through so that 7305 is found in
    // its place.
    if (Begin(aStream, n, 7302, [](int32_t v) { return v == 7302; })) DroppedBool(aStream, 0);
    if (Begin(aStream, n, 7303, [](int32_t v) { return v == 7303; })) DroppedBool(aStream, 0);
    if (Begin(aStream, n, 7304, [](int32_t v) { return v == 7304; })) DroppedInt(aStream, 0);
    if (Begin(aStream, n, 7305, [](int32_t v) { return v == 7305; })) {
        aStream.Bool(w[38574]);
        aStream.Int(w[38575]);
    }
    if (Begin(aStream, n, 7306, [](int32_t v) { return v == 7306; })) iDevices[3].Serialize(aStream, n);
    if (Begin(aStream, n, 7307, [](int32_t v) { return v == 7307; })) aStream.Int(w[38576]);
    if (Begin(aStream, n, 7308, [](int32_t v) { return v == 7308; })) aStream.Int(w[853]);
    if (Begin(aStream, n, 7309, [](int32_t v) { return v == 7309; })) QuickMenuList(aStream, w + 38998);
    // Block 7310 is entered only if the marker before it is accepted; otherwise the sequence goes
    // on with 7311.
    if (ok() && aStream.Marker(0x6C1E59F5)) {
        if (Begin(aStream, n, 7310, [](int32_t v) { return v == 7310; })) aStream.Int(w[854]);
    }
    if (Begin(aStream, n, 7311, [](int32_t v) { return v == 7311; })) aStream.Bool(w[834]);
    if (Begin(aStream, n, 7312, [](int32_t v) { return v == 7312; })) aStream.Bool(w[39880]);
    if (Begin(aStream, n, 7315, [](int32_t v) { return v == 7315; })) {
        aStream.DateTime(iDates[3]);
        aStream.DateTime(iDates[4]);
    }
    if (ok()) {
        // The group may open with 7320 or, when the dates and their inner blocks are absent,
        // directly with 7355. In the first case 7355 is looked for again after the inner blocks.
        // Either way w[38988] is taken once.
        const int32_t first = NumberOrZero(aStream, 7320);
        int32_t second = 0;
        if (first == 7320) {
            aStream.DateTime(iDates[5]);
            aStream.DateTime(iDates[6]);
            if (Begin(aStream, n, 7330, [](int32_t v) { return v == 7330; })) {
                aStream.Int(w[38976]);
                aStream.Int(w[38977]);
            }
            if (Begin(aStream, n, 7335, [](int32_t v) { return v == 7335; })) {
                aStream.Bool(w[38958]);
                aStream.Bool(w[38957]);
            }
            if (Begin(aStream, n, 7340, [](int32_t v) { return v == 7340; })) {
                aStream.Des(iText38978);
                for (int32_t word : {38985, 38986, 38987}) aStream.Bool(w[word]);
            }
            if (Begin(aStream, n, 7350, [](int32_t v) { return v == 7350; })) {
                aStream.Bool(w[45077]);
                aStream.DateTime(iDates[9]);
            }
            second = NumberOrZero(aStream, 7355);
        }
        if (first == 7355 || second == 7355) aStream.Int(w[38988]);
    }
    if (ok()) {
        // Same pattern as the group above: 7357 brings a flag and may be followed by 7359, or 7359
        // comes first by itself.
        const int32_t first = NumberOrZero(aStream, 7357);
        int32_t second = 0;
        if (first == 7357) {
            aStream.Bool(w[38959]);
            second = NumberOrZero(aStream, 7359);
        }
        if (first == 7359 || second == 7359) aStream.Int(w[876]);
    }
    if (ok()) {
        int32_t number = 7361;
        const int32_t at = aStream.Position();
        aStream.Int(number);
        // A file that ends here is complete, not broken: the error is cleared and the position put
        // back.
        if (reading && aStream.Error() == CSerialStream::KErrOverrun) {
            aStream.SetError(0);
            aStream.Seek(at);
        } else if (ok()) {
            // One unknown number with a single integer after it is tolerated before 7361. If the
            // number after those is not 7361 either, the stream fails with a version error.
            if (number != 7361) {
                DroppedInt(aStream, 0);
                aStream.Int(number);
            }
            if (ok() && number == 7361) aStream.Int(w[767]);
            else if (ok()) aStream.SetError(CSerialStream::KErrVersion);
        }
    }
    if (Begin(aStream, n, 7365, [](int32_t v) { return v == 7365; })) aStream.Bool(w[660]);
    if (Begin(aStream, n, 7370, [](int32_t v) { return v == 7370; })) {
        aStream.DateTime(iDates[2]);
        for (int32_t word : {38849, 38850, 38851, 38852}) aStream.Bool(w[word]);
    }
    if (Begin(aStream, n, 7375, [](int32_t v) { return v == 7375; })) {
        for (int32_t word : {777, 778, 775, 776}) aStream.Bool(w[word]);
    }
    if (Begin(aStream, n, 7380, [](int32_t v) { return v == 7380; })) aStream.Int(w[38956]);
    if (Begin(aStream, n, 7381, [](int32_t v) { return v == 7381; })) {
        aStream.Bool(w[781]);
        aStream.Bool(w[782]);
    }
    if (Begin(aStream, n, 7491, [](int32_t v) { return v == 7491; })) {
        // The back end's records go in only while its services run (feature
        // 22); a reader takes them by what the file holds, since a file
        // written with them is read before the back end is known again.
        bool withBackEnd = host.FeatureOn(22) != 0;
        if (!aStream.IsWriting()) {
            // The client parameters' block starts with its own marker where
            // the other form has its eight raw bytes (which need not read as
            // a number at all): look, then go back.
            const int32_t at = aStream.Position();
            int32_t first = 0, second = 0;
            aStream.Int(first);
            aStream.Int(second);
            // The first number is 7491 in both forms, so the second decides: the client parameters
            // open with 7491 again, while the raw bytes are written as zeros. A failed look counts
            // as the short form, and its error is cleared before going back.
            withBackEnd = aStream.Error() == 0 && second == 7491;
            aStream.SetError(0);
            aStream.Seek(at);
        }
        if (withBackEnd) {
            DroppedInt(aStream, 7491);
            iServices.SerializeClientParameters(aStream, 7491);
        }
        DroppedInt(aStream, 7491);
        uint8_t zeros[8] = {};
        aStream.Bytes(zeros, 8);
        DroppedInt(aStream, 0);
        DroppedText(aStream);
        DroppedText(aStream);
    }
    if (Begin(aStream, n, 7492, [](int32_t v) { return v == 7492; })) aStream.Int(w[682]);
    if (Begin(aStream, n, 7493, [](int32_t v) { return v == 7493; })) aStream.Int(w[32378]);
    if (Begin(aStream, n, 7500, [](int32_t v) { return v == 7500; })) {
        // Goes through a local that is not copied back, so loaded route settings are stepped over
        // and do not reach iPeers.
        int32_t record[7];
        std::memcpy(record, iPeers.iRouteSettings, sizeof(record));
        for (auto& v : record) aStream.Int(v);
    }
    if (Begin(aStream, n, 7501, [](int32_t v) { return v == 7501; })) {
        Range(aStream, iPeers.iProfileCount, 0, TPeerRecords::KProfiles);
        for (int32_t i = 0; i < iPeers.iProfileCount && ok(); ++i) {
            for (auto& v : iPeers.iProfiles[i]) aStream.Int(v);
        }
    }
    // The route settings and vehicle profiles have moved out of the settings.
    std::memset(iPeers.iRouteSettings, 0, sizeof(iPeers.iRouteSettings));
    // Cleared after both blocks have passed, in both directions. Doing it before them would write
    // empty records; doing it here means that profiles read from a file are not kept either.
    iPeers.iProfileCount = 0;
    if (Begin(aStream, n, 7510, [](int32_t v) { return v == 7510; })) aStream.Bool(w[45477]);
    if (Begin(aStream, n, 7512, [](int32_t v) { return v == 7512; })) aStream.Int(w[39006]);
    if (Begin(aStream, n, 7513, [](int32_t v) { return v == 7513; })) aStream.Bool(w[67]);
    if (Begin(aStream, n, 7515, [](int32_t v) { return v == 7515; })) aStream.Bool(w[849]);
    if (Begin(aStream, n, 7520, [](int32_t v) { return v == 7520; })) aStream.Int(w[39007]);
    if (Begin(aStream, n, 7525, [](int32_t v) { return v == 7525; })) aStream.Bool(w[666]);
    if (Begin(aStream, n, 7530, [](int32_t v) { return v == 7530; })) {
        for (int32_t i = 0; i < 9; ++i) {
            // Names and words are paired by index: name 0 goes with w[39602], name 8 with
            // w[39610].
            aStream.Des(iFrequentNames[i]);
            aStream.Int(w[39602 + i]);
        }
        aStream.Bool(w[39622]);
    }
    if (Begin(aStream, n, 7535, [](int32_t v) { return v == 7535; })) iPeers.SerializeMarks(aStream);
    if (Begin(aStream, n, 7540, [](int32_t v) { return v == 7540; })) {
        for (auto& t : iVehicleTexts) aStream.Des(t);
    }
    if (ok()) {
        // Decides between two numberings of the same group by its first number, 7550 or 7541. The
        // position is remembered because the number may belong to a later block, and reading must
        // then start from it again.
        const int32_t at = aStream.Position();
        int32_t number = 7550;
        aStream.Int(number);
        if (reading && aStream.Error() == CSerialStream::KErrOverrun) {
            aStream.SetError(0);
            aStream.Seek(at);
        } else if (number == 7550) {
            for (auto& t : iSkinTexts) aStream.Des(t);
            if (Begin(aStream, n, 7560, [](int32_t v) { return v == 7560; })) {
                // The flag is trusted from writers above version 9029; from others it is read and
                // dropped, leaving w[41916] as it was.
                if (!reading || aStream.WriterVersion() > 9029) aStream.Bool(w[41916]);
                else DroppedBool(aStream, 0);
            }
            if (Begin(aStream, n, 7561, [](int32_t v) { return v == 7561; })) aStream.Int(w[768]);
            if (Begin(aStream, n, 7565, [](int32_t v) { return v == 7565; })) aStream.Bool(w[661]);
        } else if (number == 7541 && reading) {
            // In this numbering the same numbers mean other things: 7550 holds w[768] and 7560
            // holds w[14], where the branch above has the skin texts and w[41916]. Saving uses the
            // branch above.
            aStream.Bool(w[41916]);
            if (Begin(aStream, n, 7550, [](int32_t v) { return v == 7550; })) aStream.Int(w[768]);
            if (Begin(aStream, n, 7555, [](int32_t v) { return v == 7555; })) aStream.Bool(w[661]);
            if (Begin(aStream, n, 7560, [](int32_t v) { return v == 7560; })) aStream.Bool(w[14]);
        } else if (reading) {
            aStream.Seek(at);  // nothing of this group; the number belongs to what follows
        }
    }
    if (Begin(aStream, n, 7570, [](int32_t v) { return v == 7570; })) aStream.Int(w[38990]);
    if (Begin(aStream, n, 7571, [](int32_t v) { return v == 7571; })) aStream.Int(w[73]);
    if (Begin(aStream, n, 7572, [](int32_t v) { return v == 7572; })) {
        aStream.Int(w[877]);
        aStream.Int(w[878]);
    }
    bool schemeNamesRead = false;
    // Stores the chosen schemes by name besides the indexes in the base part, so a choice can be
    // found again if the order of schemes changes. Scheme i has language string 165 + i, so index
    // 3 is string 168. An index outside 0 to 14 or a missing string leaves the name empty.
    if (Begin(aStream, n, 7590, [](int32_t v) { return v == 7590; })) {
        Tbuf<132> day, night;
        auto nameOf = [&](int32_t aScheme, Tdes& aOut) {
            const char* s = aScheme >= 0 && aScheme < 15 ? host.LanguageString(165 + aScheme) : nullptr;
            if (s) aOut.CopyZ(s);
        };
        if (!reading) {
            nameOf(w[395], day);
            nameOf(w[396], night);
        }
        aStream.Des(day);
        aStream.Des(night);
        if (reading && ok()) {
            // Set once names were read, even if none of them matches; the indexes from the base
            // part then stand.
            schemeNamesRead = true;
            // There is no early exit, so if two schemes share a name the later index wins. Empty
            // names match nothing.
            for (int32_t i = 0; i < 15; ++i) {
                const char* s = host.LanguageString(165 + i);
                if (!s) continue;
                Tptr name(s);
                if (day.ByteLength() && day.ByteLength() == name.ByteLength() &&
                    std::memcmp(day.Ptr(), name.Ptr(), size_t(day.ByteLength())) == 0) {
                    w[395] = i;
                }
                if (night.ByteLength() && night.ByteLength() == name.ByteLength() &&
                    std::memcmp(night.Ptr(), name.Ptr(), size_t(night.ByteLength())) == 0) {
                    w[396] = i;
                }
            }
        }
    }
    // Stands outside the block so that it also covers files that end before 7590. Names that were
    // read make the repair by writer version unnecessary.
    if (reading && !schemeNamesRead) RepairColourSchemes(aStream.WriterVersion());
    if (Begin(aStream, n, 7595, [](int32_t v) { return v == 7595; })) aStream.Int(w[930]);
    if (Begin(aStream, n, 7596, [](int32_t v) { return v == 7596; })) {
        Tbuf<512> day, night;
        auto fileName = [](const Tdes& aPath, Tdes& aOut) {
            // The later of the two kinds of separator counts, so "a/b\c.x" gives "c.x". Storing
            // the bare name keeps the file independent of where the folder lies.
            const int32_t slash = std::max(aPath.LocateReverse('/'), aPath.LocateReverse('\\'));
            Tptr name;
            aPath.Mid(name, slash + 1);
            aOut.Copy(name);
        };
        if (!reading) {
            fileName(iDayCustomScheme, day);
            fileName(iNightCustomScheme, night);
        }
        aStream.Des(day);
        aStream.Des(night);
        if (reading && ok()) {
            // An empty name means no choice was stored, and the current path stays; otherwise the
            // name is looked up in folder 7.
            if (day.ByteLength()) ResolveInFolder(day, 7, iDayCustomScheme);
            if (night.ByteLength()) ResolveInFolder(night, 7, iNightCustomScheme);
        }
    }
    // Comes after the scheme names, the repair and the custom files, since these would otherwise
    // overwrite what it sets.
    if (reading) ApplyCompanionColourChoices();
    if (Begin(aStream, n, 7597, [](int32_t v) { return v == 7597; })) aStream.Int(w[357]);
    if (Begin(aStream, n, 7598, [](int32_t v) { return v == 7598; })) aStream.Int(w[664]);
    if (Begin(aStream, n, 7599, [](int32_t v) { return v == 7599; })) aStream.Int(w[377]);
    // The number 7599 is used twice in a row: the first block holds the integer w[377], this one
    // the flag w[382]. Their order must stay.
    if (Begin(aStream, n, 7599, [](int32_t v) { return v == 7599; })) aStream.Bool(w[382]);
    if (Begin(aStream, n, 7600, [](int32_t v) { return v == 7600; })) {
        aStream.Bool(w[41917]);
        aStream.Int(w[41918]);
        aStream.Des(iText41919);
        aStream.DateTime(iDates[7]);
        aStream.DateTime(iDates[8]);
        aStream.Int(w[41946]);
        aStream.Bool(w[388]);
    }
    if (Begin(aStream, n, 7601, [](int32_t v) { return v == 7601; })) aStream.Des(iText32344);
    if (Begin(aStream, n, 7602, [](int32_t v) { return v == 7602; })) {
        int32_t count = iServices.iHistoryCount;
        Range(aStream, count, 0, TServicesRecords::KHistory);
        // The count restarts at 0 and grows after each text that was read whole, so a file broken
        // in the middle leaves a count that matches the valid entries.
        if (reading) iServices.iHistoryCount = 0;
        for (int32_t i = 0; i < count && ok(); ++i) {
            aStream.Des(iServices.iHistory[i]);
            if (reading && ok()) iServices.iHistoryCount = i + 1;
        }
    }

    // ---- kept tail
    if (!ok()) return;
    // Bytes after the last known block are kept as they are and written back on saving, so blocks
    // this code does not know survive a load and save. w[41954] is their length, clamped to the
    // buffer size before use. An error earlier on returns before the tail is touched.
    if (!reading) {
        aStream.Bytes(iGlobalTail, std::clamp(w[41954], 0, KTailMax));
    } else {
        w[41954] = aStream.Remaining(iGlobalTail, KTailMax);
    }
}

// Loading tries the services block in form 2, then 0, then 1, each from the same start. No error,
// an overrun and KErrCannotRead end the search; an overrun is what a file ending before the last
// blocks gives, so another form would not help. It is still returned, and the caller has to expect
// it.
int32_t CGameSettings::LoadOrSaveGlobal(CSerialStream& aStream) {
    const int32_t start = aStream.Position();
    auto final = [](int32_t aError) {
        return aError == 0 || aError == CSerialStream::KErrOverrun || aError == CSerialStream::KErrCannotRead;
    };
    SerializeGlobal(aStream, 2);
    // Saving makes a single pass whatever the outcome; going round again would write the file anew
    // in the middle of a failure.
    if (final(aStream.Error()) || aStream.IsWriting()) return aStream.Error();
    // The failed pass may have filled part of the services record, so it is reset before the next
    // form is read over it.
    iServices.ResetServicesRecord();
    aStream.SetError(0);
    aStream.Seek(start);
    SerializeGlobal(aStream, 0);
    if (final(aStream.Error())) return aStream.Error();
    aStream.SetError(0);
    aStream.Seek(start);
    // The last form left to try, so its error is returned as it is.
    SerializeGlobal(aStream, 1);
    return aStream.Error();
}
