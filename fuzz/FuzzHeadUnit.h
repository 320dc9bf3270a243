// What the two head-unit targets share: a channel that hands out the
// input in pieces (the first byte chooses their size) and takes every
// write, a host with a driving side, and a sink for the reports.
#pragma once
#include <cstddef>
#include <cstdint>

#include "phone/headunit/WirelessUnit.h"

namespace fuzz {

class TPiecesChannel : public bluetooth_interface::CWirelessUnitChannel {
public:
    TPiecesChannel(const uint8_t* aData, size_t aSize) : iData(aData), iSize(aSize) {
        iPiece = aSize ? size_t(aData[0] % 130) + 1 : 1;
        iAt = aSize ? 1 : 0;
    }
    int32_t Attach(bluetooth_interface::MHeadUnitHost*) override { return 1; }
    int32_t Open() override { return 1; }
    // The prefix first (the unit's call), then the input; a byte 0xFD of
    // the input stands for a discard, 0xFC for a failed connection.
    int32_t Read(uint8_t* aBuffer, int32_t aMax) override {
        if (iPrefix && *iPrefix) {
            int32_t n = 0;
            while (n < aMax && iPrefix[n]) {
                aBuffer[n] = uint8_t(iPrefix[n]);
                ++n;
            }
            iPrefix += n;
            return n;
        }
        if (iAt >= iSize) return 0;
        if (iData[iAt] == 0xFD || iData[iAt] == 0xFC) {
            const bool discard = iData[iAt++] == 0xFD;
            return discard ? KErrChannelDiscard : KErrChannelFailed;
        }
        size_t n = iPiece < size_t(aMax) ? iPiece : size_t(aMax);
        if (n > iSize - iAt) n = iSize - iAt;
        for (size_t i = 0; i < n; ++i) aBuffer[i] = iData[iAt + i];
        iAt += n;
        return int32_t(n);
    }
    int32_t Write(const uint8_t* aBytes, int32_t aLength) override {
        // Every other write takes nothing, so that output piles up.
        iTakes = !iTakes;
        for (int32_t i = 0; i < aLength; ++i) iSum += aBytes[i];
        return iTakes ? aLength : 0;
    }
    void Close() override {}
    bool Done() const { return iAt >= iSize && (!iPrefix || !*iPrefix); }

    const char* iPrefix = nullptr;
    uint32_t iSum = 0;

private:
    const uint8_t* iData;
    size_t iSize;
    size_t iPiece = 1;
    size_t iAt = 0;
    bool iTakes = false;
};

class TSink : public bluetooth_interface::MCallbackBase {
public:
    void OnLinkEvent(int32_t aEvent, const uint8_t* aText, int32_t aLength) override {
        for (int32_t i = 0; aText && i < aLength; ++i) iSum += aText[i];
    }
    void OnUnitValue(int32_t aKind, int32_t aService, const uint8_t* aText, int32_t aLength) override {
        for (int32_t i = 0; aText && i < aLength; ++i) iSum += aText[i];
    }
    uint32_t iSum = 0;
};

}  // namespace fuzz
