#include "traffic/sources/TrafficTexts.h"

#include <vector>

std::string FormatTrafficText(const std::string& aFormat, std::initializer_list<TTrafficTextArg> aArgs) {
    const std::vector<TTrafficTextArg> args(aArgs);
    size_t next = 0;
    std::string out;
    for (size_t i = 0; i < aFormat.size(); ++i) {
        const char c = aFormat[i];
        if (c != '%') {
            out += c;
            continue;
        }
        size_t k = i + 1;
        if (k < aFormat.size() && aFormat[k] == '%') {
            out += '%';
            i = k;
            continue;
        }
        bool zero = false;
        int width = 0;
        if (k < aFormat.size() && aFormat[k] == '0') zero = true, ++k;
        while (k < aFormat.size() && aFormat[k] >= '0' && aFormat[k] <= '9' && width < 100)
            width = width * 10 + (aFormat[k++] - '0');
        if (k >= aFormat.size()) break;
        const char conversion = aFormat[k];
        if (conversion != 'd' && conversion != 'i' && conversion != 's' && conversion != 'u') {
            out.append(aFormat, i, k - i + 1);  // not ours: kept as written
            i = k;
            continue;
        }
        std::string piece;
        if (next < args.size()) {
            const TTrafficTextArg& a = args[next++];
            piece = a.iIsText ? a.iText : std::to_string(a.iNumber);
        }
        const bool negative = !piece.empty() && piece[0] == '-';
        while (int(piece.size()) < width) {
            if (zero && conversion != 's') piece.insert(negative ? 1 : 0, 1, '0');
            else piece.insert(0, 1, ' ');
        }
        out += piece;
        i = k;
    }
    return out;
}
