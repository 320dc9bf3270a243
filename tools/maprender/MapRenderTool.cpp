// maprender MAP --center X,Y --scale S --rotation R [--perspective]
//           [--night] [--route X1,Y1:X2,Y2] --size WxH [--labels DATA [--driving]] --out FILE.png
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/canvas/Canvas.h"
#include "render/renderer/MapRenderer.h"
#include "tools/mapdump/MapDump.h"
#include "tools/maprender/MapRenderSession.h"
#include "tools/pngwriter/PngWriter.h"

namespace {

// The limits named here are those MapRenderMain checks, so the two have to change together.
const char* const KUsage =
    "usage: maprender MAP [--center X,Y] [--scale S] [--rotation R] [--perspective] [--night]\n"
    "                 [--route X1,Y1:X2,Y2] [--size WxH] [--labels DATA [--driving]] --out FILE.png\n"
    "  MAP       a map folder (as mapc writes it)\n"
    "  DATA      a data folder with the main pack data.chk: street names, road numbers and places\n"
    "            are written on the map in its fonts; --driving: labels as the driving view chooses them\n"
    "  --night   the night colours: the night scheme of the main pack of DATA, or of the map\n"
    "            folder's parent folder without --labels\n"
    "  X,Y       the view's centre (longitude, latitude) in degrees with a decimal point, else in\n"
    "            1/100,000 degree; default the map's centre\n"
    "  S         effective scale: world units per pixel x 4, 1 to 65535 (default 16, about 4.4 m a pixel)\n"
    "  R         rotation in hundredths of a degree (default 0)\n"
    "  WxH       picture size, 1 to 2047 each (default 800x480)\n"
    "  --route   a route from X1,Y1 to X2,Y2 (points as for --center), drawn with its manoeuvre arrows\n";

// Takes a whole decimal number with an optional sign; "12x" and an empty text are refused, and
// aOut is then left alone. Null is refused as well, which is how an option given last without its
// value fails. The argument count tells this apart from the ParseInt of MapDump.h.
bool ParseInt(const char* aText, int32_t& aOut) {
    if (!aText || !*aText) return false;
    char* end = nullptr;
    const long value = std::strtol(aText, &end, 10);
    if (*end || value < INT32_MIN || value > INT32_MAX) return false;
    aOut = int32_t(value);
    return true;
}

// Splits at the first separator, so "800x480" gives 800 and 480, while "800x" fails on its empty
// second part. aA may already be written when the second number is refused, so the results count
// only on true.
bool ParsePair(const char* aText, char aSeparator, int32_t& aA, int32_t& aB) {
    if (!aText) return false;
    const char* sep = std::strchr(aText, aSeparator);
    if (!sep) return false;
    const std::string first(aText, size_t(sep - aText));
    return ParseInt(first.c_str(), aA) && ParseInt(sep + 1, aB);
}

}  // namespace

// Reads all arguments before touching the map, then opens, loads fonts and colours, plans, sets
// the view, draws and writes. Each failure puts one message in aErr and returns 1.
int32_t MapRenderMain(int32_t aArgc, const char* const* aArgv, std::string& aOut, std::string& aErr) {
    TMapViewRequest request;
    std::string map, out, data;
    bool withRoute = false;
    TPoint routeFrom, routeTo;
    const std::vector<std::string> args(aArgv, aArgv + aArgc);
    for (int32_t i = 1; i < aArgc; ++i) {
        const int32_t at = i;
        const std::string arg = aArgv[i];
        // Looks one argument ahead and is null at the end. Options that take a value step over it
        // with a further ++i, even when it is absent, because the error return below comes before
        // i is used again.
        const char* value = i + 1 < aArgc ? aArgv[i + 1] : nullptr;
        bool ok = true;
        if (arg == "--center" || arg == "--centre") {
            ok = value && ParsePoint(value, request.iCentre);
            ++i;
        } else if (arg == "--scale") {
            ok = ParseInt(value, request.iScale) && request.iScale >= 1 && request.iScale <= 65535;
            ++i;
        } else if (arg == "--rotation") {
            ok = ParseInt(value, request.iRotation);
            ++i;
        } else if (arg == "--size") {
            ok = ParsePair(value, 'x', request.iWidth, request.iHeight) && request.iWidth >= 1 &&
                 request.iHeight >= 1 && request.iWidth <= 2047 && request.iHeight <= 2047;
            ++i;
        } else if (arg == "--out") {
            ok = value != nullptr;
            if (ok) out = value;
            ++i;
        } else if (arg == "--labels") {
            ok = value != nullptr;
            if (ok) data = value;
            request.iLabels = 1;
            ++i;
        } else if (arg == "--route") {
            // The colon parts the two points, as in "8.5,47.3:8.6,47.4". Without a value or a
            // colon the test stops before either point is read.
            const char* colon = value ? std::strchr(value, ':') : nullptr;
            ok = colon != nullptr && ParsePoint(std::string(value, size_t(colon - value)), routeFrom) &&
                 ParsePoint(colon + 1, routeTo);
            withRoute = ok;
            ++i;
        } else if (arg == "--perspective") {
            request.iPerspective = 1;
        } else if (arg == "--night") {
            request.iNight = 1;
        } else if (arg == "--driving") {
            // The first word without a dash is the map folder; a second one finds map filled and
            // is refused.
            request.iDrivingView = 1;
        } else if (!arg.empty() && arg[0] != '-' && map.empty()) {
            map = arg;
        } else {
            ok = false;
        }
        if (!ok) {
            // The message is built from at, since i may already have moved on to the option's
            // value.
            aErr = "maprender: " +
                   RefusedArgument(args, size_t(at), {"--center", "--centre", "--scale", "--rotation", "--size", "--out",
                                                      "--labels", "--route"}) +
                   "\n" + KUsage;
            return 1;
        }
    }
    if (map.empty() || out.empty()) {
        aErr = KUsage;
        return 1;
    }
    CMapRenderSession session;
    std::string error;
    if (!session.Open(map, error)) {
        aErr = "maprender: " + error + "\n";
        return 1;
    }
    // This opens the pack of the data folder, so the night scheme below comes from the same pack.
    if (!data.empty() && !session.UseFonts(data, error)) {
        aErr = "maprender: " + error + "\n";
        return 1;
    }
    if (request.iNight) {
        // The night colours are a scheme table of the main pack, as the
        // environment loads it; the night flag only swaps texts and sky.
        std::string folder = data;
        // Without --labels the pack is looked for beside the map: "maps/city/" loses its last
        // slash and gives "maps/", while a bare "city" gives the current directory.
        if (folder.empty()) {
            std::string path = map;
            while (path.size() > 1 && path.back() == '/') path.pop_back();
            const size_t slash = path.find_last_of('/');
            folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        }
        // The scheme is loaded into the renderer, so this has to follow Open.
        if (!session.UseColourScheme(folder, CMapRenderSession::KNightSchemeItem, error)) {
            aErr = "maprender: --night: " + error + "\n";
            return 1;
        }
    }
    // Planned before SetView, which copies the route's generation into the drawing options.
    if (withRoute && !session.PlanRoute(routeFrom, routeTo, error)) {
        aErr = "maprender: " + error + "\n";
        return 1;
    }
    // The size was checked while parsing, so what is left to fail here is making the canvas.
    if (!session.SetView(request)) {
        aErr = "maprender: cannot make a picture of that size\n";
        return 1;
    }
    const int32_t phase = session.Render();
    // Any phase but the complete one means a partial picture, and no file is written for it.
    if (phase != CMapRenderer::KPhaseComplete) {
        aErr = "maprender: the drawing pass ended in phase " + std::to_string(phase) + "\n";
        return 1;
    }
    const CCanvas& target = session.Target();
    // Stride counts bytes and the writer takes pixels of two bytes each, so 1600 bytes make 800.
    if (!WriteRgb565Png(out, session.Pixels(), target.Stride() / 2, session.Width(), session.Height(), 1)) {
        aErr = "maprender: cannot write " + out + "\n";
        return 1;
    }
    aOut = "wrote " + out + " (" + std::to_string(session.Width()) + "x" + std::to_string(session.Height()) + ")\n";
    if (!session.Attribution().empty()) aOut += session.Attribution() + "\n";
    return 0;
}
