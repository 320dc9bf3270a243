// The user's point files are the user's own text. The input is such a file;
// its points are read against a map rectangle, and every point read must
// write back as a line that reads as the same point.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "poi/UserPoiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    std::vector<TUserPoi> points;
    TUserPoiFileReport report;
    const TRect area(700000, 4300000, 780000, 4400000);
    ParseUserPoiBytes(aData, int64_t(aSize), area, points, report);
    if (report.iRefused < 0 || int64_t(points.size()) + report.iRefused > report.iLines) std::abort();
    for (const TUserPoi& p : points) {
        const size_t cut = p.iText.find('>');
        const std::string name = p.iText.substr(0, cut);
        const std::string phone = cut == std::string::npos ? std::string() : p.iText.substr(cut + 1);
        const std::string line = UserPoiLine(p.iPosition, name, phone.empty() || phone[0] == '+' ? phone.substr(phone.empty() ? 0 : 1) : "+" + phone);
        std::vector<TUserPoi> again;
        TUserPoiFileReport second;
        ParseUserPoiBytes(reinterpret_cast<const uint8_t*>(line.data()), int64_t(line.size()), TRect(1, 1, 0, 0), again,
                          second);
        if (again.size() != 1 || again[0].iPosition != p.iPosition || again[0].iText.substr(0, again[0].iText.find('>')) != name)
            std::abort();
    }
    return 0;
}
