// The fuel prices of a category (docs/formats/fuel-prices.md): the prices
// of its points by record, the fuel type, the area and the times of the
// updates, and the store that takes a new file in place of the old.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/active/Base.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

class CPoiFuelPrices : public CBase {
public:
    static constexpr int32_t KHeaderBytes = 40;
    static constexpr int32_t KSecondsPerDay = 86400;

    // 0; -1 when the file is missing; -20 when the format refuses it.
    int32_t Open(const Tdes& aPath);
    int32_t OpenBytes(const uint8_t* aBytes, int32_t aCount);
    bool IsOpen() const { return iOpen; }
    int32_t Version() const { return iVersion; }  // 0 "FPF0" undated, 1 "FPF1" dated
    int32_t Product() const { return iFuelType; }  // the fuel type, 1 to 14
    const TRect& Area() const { return iArea; }
    uint32_t AreaUpdateTime() const { return iAreaTime; }
    uint32_t MapUpdateTime() const { return iMapTime; }
    uint32_t ReferenceTime() const { return iReferenceTime; }
    int32_t RecordCount() const { return iCount; }
    // The price of record aRecord in hundredths (0 none) and its age in
    // days (0 in undated files): 1, or 0 for a record beyond the file.
    int32_t Price(uint32_t aRecord, int32_t& aPrice, int32_t& aAgeDays) const;
    // Seconds since 1970 at which the price of aRecord was valid; 0 for an
    // undated file (a record beyond the file counts as age 0).
    uint32_t PriceTime(uint32_t aRecord) const;

    // Whether aBytes form a file the reader takes: 0, or -20.
    static int32_t Check(const uint8_t* aBytes, int32_t aCount, int32_t* aFuelType = nullptr);

private:
    bool iOpen = false;
    int32_t iVersion = 0;
    int32_t iFuelType = 0;
    TRect iArea;
    uint32_t iAreaTime = 0, iMapTime = 0, iReferenceTime = 0;
    int32_t iCount = 0;
    std::vector<uint8_t> iRecords;
};

// Where a category's fuel prices are kept and updated.
class CFuelPriceStore : public CBase {
public:
    enum EAreaKind { EWholeMap = 0, EArea = 1 };
    // aPath: the category's file.
    explicit CFuelPriceStore(const Tdes& aPath);
    // Reads the file when there is one: 0, -1 none, -20 refused.
    int32_t Load();
    // 0 when the update (a whole file) was accepted and stored, its times
    // set from aClockSeconds (the area's for an area update, the map's for
    // a whole one) and its area from aArea for an area update; -2 when its
    // mark, size or fuel type does not fit (aFuelType, 1 to 14), -23 when
    // it cannot be written (the old file is kept then). aLink: the update
    // came over the device's own connection (kept for reports only).
    int32_t ApplyUpdate(const uint8_t* aBytes, int32_t aCount, int32_t aFuelType, int32_t aAreaKind,
                        const TRect& aArea, int64_t aClockSeconds, int32_t aLink);
    CPoiFuelPrices& Prices() { return iPrices; }
    const CPoiFuelPrices& Prices() const { return iPrices; }
    int32_t LastLink() const { return iLastLink; }

private:
    Tbuf<512> iPath;
    CPoiFuelPrices iPrices;
    int32_t iLastLink = 0;
};
