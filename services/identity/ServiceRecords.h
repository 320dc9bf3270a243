// The small records the identity manager keeps for the online services:
// the session key that signs requests, the push-channel identity, the
// client record sent at logon, and the traffic service's directory names.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class CSerialStream;

// The session key the logon service handed out (at most 64 characters),
// and a second text saved and cleared with it.
class CSessionKey {
public:
    static constexpr int32_t KMaxLength = 64;
    // The key for a service (one key serves them all).
    const Tdes& Get(int32_t /*aService*/) const { return iKey; }
    void Set(const Tdes& aKey) { iKey.Copy(aKey); }
    void Clear() {
        iKey.SetLength(0);
        iSecond.SetLength(0);
    }
    void Serialize(CSerialStream& aStream);

private:
    Tbuf<KMaxLength + 1> iKey;
    Tbuf<KMaxLength + 1> iSecond;
};

class CPushChannelData {
public:
    void Clear() {
        iPushId = 0;
        iInterval = 0;
    }
    int32_t iPushId = 0;
    int32_t iInterval = 0;  // seconds
};

// The 17-byte client record: 1, 0, 0, eight bytes derived from the MUID
// text (the first eight bytes of its MD5 digest), 0, 0, 1, 0, 9, 0.
class CClientIDData {
public:
    static constexpr int32_t KRecordSize = 17;
    void Build(const Tdes& aMuid);
    const uint8_t* Record() const { return iRecord; }
    void GetText(Tdes& aOut) const { aOut.Copy(iText); }

private:
    uint8_t iRecord[KRecordSize] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 9, 0};
    Tbuf<32> iText;
};

// The traffic service's directory name and key: the first two lines of
// "traffic.dat" (file 52), both empty unless both lines are there.
class CTrafficData {
public:
    static constexpr int32_t KFile = 52;
    void Load();
    const Tdes& Name() const { return iName; }
    const Tdes& Key() const { return iKey; }

private:
    Tbuf<33> iName;
    Tbuf<33> iKey;
};
