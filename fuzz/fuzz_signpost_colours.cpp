// The signpost colour table of the complex-junction view ("signpost_li.txt",
// one country a line in double-quoted fields): read from its file or from
// its text, every country's colours chosen by its code and every slot read,
// and a code taken from the input chosen too. The input damages a valid
// table, or is the table itself.
// fuzz-runs: 5000
#include <cstdint>
#include <string>

#include "foundation/text/Tdes.h"
#include "fuzz/FuzzFiles.h"
#include "guidance/lanes/Signpost.h"

namespace {

const char KBase[] =
    "\"COUNTRY_NAME\";\"CODE\";\"BOARD\"\n"
    "; a comment\n"
    "\"United Kingdom\";\"GBR\";\"GREEN\";\"WHITE\";\"BLACK\";\"YELLOW\";\"BLACK\";\"WHITE\";\"GREEN\";\"WHITE\";"
    "\"WHITE\";\"1\";\"0\"\r\n"
    "\"Two letters\";\"DE\";\"BLUE\"\n"
    "\"Reds\";\"RRR\";\"255,0,0\";\"255,0\";\"GREEN \";\"\";\"grey\";\"orange\"\n"
    "\t\"Late\";\"LTE\";\"blue\";\"0\";\"a\";\"b\";\"c\";\"d\";\"e\";\"f\";\"g\";\"Yes\";\"BLACK\"\n";

// Every row's country chosen and its colours read: the rows.
int32_t ReadAll(CSignpost& aSignpost, const std::string& aCode) {
    int32_t sum = 0;
    for (const TSignpostColor& row : aSignpost.Table()) {
        if (aSignpost.SetCountry(row.iCode) != 1) __builtin_trap();
        for (int32_t slot = 0; slot < ESignSlotCount; ++slot) sum += aSignpost.Colour(slot);
        sum += aSignpost.UpperCase();
    }
    aSignpost.SetCountry(aCode.c_str());
    for (int32_t slot = 0; slot < ESignSlotCount; ++slot) sum += aSignpost.Colour(slot);
    aSignpost.SetCountry(nullptr);
    return sum >= 0 ? int32_t(aSignpost.Table().size()) : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const std::string path = fuzz::ScratchPath("signpost_li.txt");
    static const bool based = [] {
        CSignpost signpost;
        fuzz::WriteFile(path, std::string(KBase));
        fuzz::ExpectBase(signpost.LoadColourTable(Tbuf<256>(path.c_str())) == 0 && ReadAll(signpost, "GBR") == 3,
                         "signpost colour table: three countries");
        return true;
    }();
    (void)based;
    const uint8_t choice = aSize > 0 ? aData[0] : 0;
    const std::string text = choice & 1 ? std::string(reinterpret_cast<const char*>(aData), aSize)
                                        : fuzz::Damaged(std::string(KBase), aData, aSize);
    const std::string code = aSize >= 4 ? std::string(reinterpret_cast<const char*>(aData + 1), 3) : "GBR";
    CSignpost signpost;
    if (choice & 2) {
        fuzz::WriteFile(path, text);
        if (signpost.LoadColourTable(Tbuf<256>(path.c_str())) != 0) __builtin_trap();
    } else {
        signpost.ParseColourTable(text);
    }
    ReadAll(signpost, code);
    return 0;
}
