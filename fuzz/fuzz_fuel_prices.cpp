// Fuel-price files and updates come from the online services. The input is
// a file: read, every record's price and date asked for, and offered as an
// update, which must be refused exactly when the reader refuses it.
#include <cstdint>
#include <cstdlib>

#include "poi/FuelPrices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    if (aSize > (1u << 20)) return 0;
    CPoiFuelPrices prices;
    const int32_t opened = prices.OpenBytes(aData, int32_t(aSize));
    int32_t type = 0;
    if ((opened == 0) != (CPoiFuelPrices::Check(aData, int32_t(aSize), &type) == 0)) std::abort();
    if (opened != 0) return 0;
    for (uint32_t r = 0; r <= uint32_t(prices.RecordCount()) && r < 5000; ++r) {
        int32_t price = 0, age = 0;
        const int32_t known = prices.Price(r, price, age);
        if (known != (r < uint32_t(prices.RecordCount()) ? 1 : 0) || price < 0 || price > 65535 || age < 0) std::abort();
        prices.PriceTime(r);
    }
    if (type != prices.Product()) std::abort();
    return 0;
}
