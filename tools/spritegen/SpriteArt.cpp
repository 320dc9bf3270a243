/*
 * Draws catalogue pictures into 16-bit canvases and builds raw colour tables, all chosen by name.
 * CanDraw checks an item's motif and argument against the name lists; DrawPicture and MakeRawItem
 * call it first and throw its reason, so the drawing functions may assume a known name.
 * DrawPicture fills the canvas with paper or the transparent key, hands it to one drawing function
 * by motif and copies the pixels out. Many shapes go through TPainter, which turns percent units
 * into pixel spans; TFlagPainter adds a square measure on top. A name list and the branches that
 * draw its names have to change together.
 */
#include "tools/spritegen/SpriteArt.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "render/renderer/MapColourScheme.h"
#include "tools/spritegen/PixelFont.h"
#include "tools/spritegen/SoundArt.h"

namespace spritegen {

namespace {

constexpr double KPi = 3.14159265358979323846;

// The themes' colours: paper, ink, accent, second accent, frame.
struct TNamedScheme {
    // The name as catalogue items give it; FindScheme compares it whole and with its case.
    const char* iName;
    TScheme iScheme;
};
// The names matter beyond the lookup: IsNightScheme takes a scheme whose name contains "night" as
// dark, so a new dark scheme needs that word to get black ink on badges and tiles and the night
// colours of the scenes.
constexpr TNamedScheme KSchemes[] = {
    {"day", {0xF0F0F0, 0x003366, 0x336699, 0x669933, 0x003366}},
    {"night", {0x2D2D2D, 0xFFFFFF, 0x0064C8, 0xFCB202, 0xA6A39C}},
    {"ostev", {0xFFFFFF, 0x000066, 0x3366CC, 0xCCFF00, 0x333399}},
    {"morvintal", {0xFFFFFF, 0x000066, 0x6699CC, 0x0066CC, 0x336699}},
    {"pashet", {0xFFFFFF, 0x000000, 0xFF8000, 0x736458, 0x333399}},
    {"dunvek", {0xEAEAEA, 0x333333, 0x0064C8, 0x003070, 0x333333}},
    {"dunvek-night", {0x2D2D2D, 0xFFFFFF, 0xFCB202, 0xA6A39C, 0xCCCCCC}},
    {"lorvit", {0xEAEAEA, 0x333333, 0x3A5176, 0x0064C8, 0x333333}},
};

// Colours that read as themselves (pure red is the transparent key and is
// never drawn).
constexpr uint32_t KWhite = 0xFFFFFF, KBlack = 0x000000, KRed = 0xCC0000, KGreen = 0x009900, KYellow = 0xFFCC00,
                   KBlue = 0x0066CC, KGrey = 0x999999, KOrange = 0xFF6600, KBrown = 0x996633;

// Halves the three channels in one shift; the mask drops the bit that falls from one channel into
// the next. 0x336699 becomes 0x19334C.
uint32_t Darker(uint32_t aRgb) {
    return ((aRgb >> 1) & 0x7F7F7F);
}

// Drawing in a unit square of 100 x 100 laid centred over the picture with
// a margin; coordinates may be fractional.
class TPainter {
public:
    // The square takes its side from the shorter edge and is centred on the longer one. A 48 x 32
    // picture with margin 0.08 gives a side of 26.88 pixels, 0.2688 pixels a unit, starting at x
    // 10.56 and y 2.56.
    TPainter(CCanvas& aCanvas, int32_t aWidth, int32_t aHeight, double aMargin = 0.08)
        : iCanvas(aCanvas), iWidth(aWidth), iHeight(aHeight) {
        const double side = std::min(aWidth, aHeight) * (1 - 2 * aMargin);
        iScale = side / 100.0;
        iLeft = (aWidth - side) / 2;
        iTop = (aHeight - side) / 2;
    }
    // A painter whose units are the picture's pixels.
    static TPainter Pixels(CCanvas& aCanvas, int32_t aWidth, int32_t aHeight) {
        // The constructor's centring is undone here: without resetting iLeft and iTop, a picture
        // wider than high would start its units in the middle.
        TPainter painter(aCanvas, aWidth, aHeight, 0);
        painter.iLeft = 0;
        painter.iTop = 0;
        painter.iScale = 1;
        painter.iScaleY = 1;
        return painter;
    }
    // A painter over the whole picture, stretched (frame pieces, bars).
    static TPainter Stretched(CCanvas& aCanvas, int32_t aWidth, int32_t aHeight) {
        // With iScaleY set, a unit across and a unit down may differ in pixels, so discs become
        // ellipses and slanted lines change their thickness with the picture's proportions.
        TPainter painter(aCanvas, aWidth, aHeight, 0);
        painter.iLeft = 0;
        painter.iTop = 0;
        painter.iScale = aWidth / 100.0;
        painter.iScaleY = aHeight / 100.0;
        return painter;
    }

    // The colour behind the picture: drawing in it erases.
    uint32_t Back() const { return iBack; }
    // Paints nothing; it tells the pictograms which colour to erase with. Call it before drawing
    // whenever the ground is not the transparent key, or the erased parts show up in the key
    // colour.
    void SetBack(uint32_t aRgb) { iBack = aRgb; }

    double X(double aU) const { return iLeft + aU * iScale; }
    // A zero iScaleY stands for "same as across", the state the constructor leaves.
    double Y(double aV) const { return iTop + aV * (iScaleY > 0 ? iScaleY : iScale); }
    double Unit() const { return iScale; }
    int32_t Width() const { return iWidth; }
    int32_t Height() const { return iHeight; }
    CCanvas& Canvas() { return iCanvas; }

    // Covers the whole picture, margin included, unlike the unit square's own 0 to 100.
    void Fill(uint32_t aRgb) { iCanvas.FillRectRgb(TRect(0, 0, iWidth, iHeight), aRgb, 0); }
    // The edges are rounded one by one, not the width, so two rectangles that share a coordinate
    // meet without a gap or an overlap. A very thin one can round to no width. aCorner goes to the
    // canvas as it is, not scaled by the units.
    void Rect(double aU0, double aV0, double aU1, double aV1, uint32_t aRgb, int32_t aCorner = 0) {
        iCanvas.FillRectRgb(TRect(Round(X(aU0)), Round(Y(aV0)), Round(X(aU1)), Round(Y(aV1))), aRgb, aCorner);
    }
    // Even-odd scanline fill of a polygon given in units.
    void Poly(const std::vector<std::pair<double, double>>& aPoints, uint32_t aRgb) {
        // Points are turned into fractional pixels and left unrounded; FillPixels alone decides
        // which pixel centres lie inside.
        std::vector<std::pair<double, double>> p;
        for (const auto& point : aPoints) p.emplace_back(X(point.first), Y(point.second));
        FillPixels(p, aRgb);
    }
    // A polygon of 48 corners, so it follows the painter's stretching like any other outline.
    void Disc(double aU, double aV, double aR, uint32_t aRgb) { Poly(Circle(aU, aV, aR), aRgb); }
    void Ring(double aU, double aV, double aR, double aThick, uint32_t aRgb) {
        // One outline holds both circles: the outer one closed on itself, then the inner one
        // backwards, also closed. The seam between them is walked once in and once out, so under
        // the even-odd rule its two crossings cancel and the hole stays open.
        std::vector<std::pair<double, double>> p;
        for (const auto& point : Circle(aU, aV, aR)) p.emplace_back(X(point.first), Y(point.second));
        auto inner = Circle(aU, aV, aR - aThick);
        std::reverse(inner.begin(), inner.end());
        // Returns to the outer circle's start before crossing to the inner one; without it the
        // last outer side would be missing from the outline.
        p.emplace_back(p.front());
        for (const auto& point : inner) p.emplace_back(X(point.first), Y(point.second));
        p.emplace_back(X(inner.front().first), Y(inner.front().second));
        FillPixels(p, aRgb);
    }
    void Line(double aU0, double aV0, double aU1, double aV1, double aThick, uint32_t aRgb) {
        const double du = aU1 - aU0, dv = aV1 - aV0, length = std::hypot(du, dv);
        // A line without length draws nothing, not even its round ends; this also avoids dividing
        // by zero below.
        if (length <= 0) return;
        // Half the thickness at right angles to the line. From (10, 50) to (90, 50) with thickness
        // 8 the offset is (0, 4), so the bar runs from v 46 to 54.
        const double nu = -dv / length * aThick / 2, nv = du / length * aThick / 2;
        Poly({{aU0 + nu, aV0 + nv}, {aU1 + nu, aV1 + nv}, {aU1 - nu, aV1 - nv}, {aU0 - nu, aV0 - nv}}, aRgb);
        // Round ends reach half the thickness past both points; in a Polyline they also fill the
        // wedge that would open at a bend.
        Disc(aU0, aV0, aThick / 2, aRgb);
        Disc(aU1, aV1, aThick / 2, aRgb);
    }
    void Polyline(const std::vector<std::pair<double, double>>& aPoints, double aThick, uint32_t aRgb) {
        // Fewer than two points draw nothing, and a repeated point is skipped by Line.
        for (size_t i = 1; i < aPoints.size(); ++i) {
            Line(aPoints[i - 1].first, aPoints[i - 1].second, aPoints[i].first, aPoints[i].second, aThick, aRgb);
        }
    }
    // An arrow head pointing along (aDU, aDV) with its tip at (aU, aV).
    void Head(double aU, double aV, double aDU, double aDV, double aSize, uint32_t aRgb) {
        // The direction need not have length 1, but it must not be zero, since it is divided by
        // its length.
        const double length = std::hypot(aDU, aDV);
        const double ux = aDU / length, uy = aDV / length;
        // The base lies aSize behind the tip and reaches 0.8 aSize to either side. A tip at (50,
        // 6) pointing up with size 16 has its base corners at (62.8, 22) and (37.2, 22).
        Poly({{aU, aV},
              {aU - ux * aSize - uy * aSize * 0.8, aV - uy * aSize + ux * aSize * 0.8},
              {aU - ux * aSize + uy * aSize * 0.8, aV - uy * aSize - ux * aSize * 0.8}},
             aRgb);
    }
    // Centred text at the largest integer scale that fits the box in units.
    void Text(const std::string& aText, double aU, double aV, double aBoxU, double aBoxV, uint32_t aRgb) {
        if (aText.empty()) return;
        const double boxW = aBoxU * iScale, boxH = aBoxV * (iScaleY > 0 ? iScaleY : iScale);
        // Scale 1 is used without a test, so a text too large for its box is still drawn, at the
        // smallest size. The loop stops at the first scale whose width or height no longer fits.
        int32_t scale = 1;
        while (PixelTextWidth(aText, scale + 1) <= boxW && KPixelFontHeight * (scale + 1) <= boxH) ++scale;
        const int32_t width = PixelTextWidth(aText, scale), height = KPixelFontHeight * scale;
        // The text's middle is put on (aU, aV) and the corner rounded once, after half the size is
        // taken off, so an odd width stays centred to within half a pixel.
        DrawPixelText(iCanvas, Round(X(aU) - width / 2.0), Round(Y(aV) - height / 2.0), aText, aRgb, scale);
    }

private:
    // Halves go up for negative values too: 2.5 gives 3 and -0.5 gives 0, so a shape keeps its
    // size when it is moved across zero.
    static int32_t Round(double aValue) { return int32_t(std::floor(aValue + 0.5)); }
    static std::vector<std::pair<double, double>> Circle(double aU, double aV, double aR) {
        std::vector<std::pair<double, double>> points;
        // Starts at the right-hand end of the circle and goes clockwise on the screen, as y grows
        // downwards. Ring relies on both its circles having the same starting direction.
        for (int32_t i = 0; i < 48; ++i) {
            const double a = 2 * KPi * i / 48;
            points.emplace_back(aU + aR * std::cos(a), aV + aR * std::sin(a));
        }
        return points;
    }
    // Fills row by row: for the middle line of a pixel row it gathers the crossings with the
    // outline's sides, sorts them and fills between the first and second, the third and fourth and
    // so on. The outline is closed from its last point to its first.
    void FillPixels(const std::vector<std::pair<double, double>>& aPoints, uint32_t aRgb) {
        if (aPoints.size() < 3) return;
        double top = aPoints[0].second, bottom = top;
        for (const auto& p : aPoints) {
            top = std::min(top, p.second);
            bottom = std::max(bottom, p.second);
        }
        // Rows outside the canvas are left out here, so an outline may reach above or below the
        // picture, as some arrow tips and flag bands do.
        const int32_t first = std::max(0, int32_t(std::floor(top))), last = std::min(iHeight - 1, int32_t(std::ceil(bottom)));
        std::vector<double> xs;
        for (int32_t y = first; y <= last; ++y) {
            // A row is judged at its middle, half a pixel below its top edge.
            const double cy = y + 0.5;
            xs.clear();
            for (size_t i = 0; i < aPoints.size(); ++i) {
                const auto& a = aPoints[i];
                const auto& b = aPoints[(i + 1) % aPoints.size()];
                // Counting a point exactly on the line as above it makes a corner belong to one of
                // its two sides, so crossings come in pairs. A level side has both ends on the
                // same side of the test and is passed over, which keeps the division below from
                // meeting zero.
                if ((a.second <= cy) != (b.second <= cy)) {
                    xs.push_back(a.first + (cy - a.second) * (b.first - a.first) / (b.second - a.second));
                }
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                // A pixel belongs to the span if its centre does. A span from 2.3 to 5.6 gives x0
                // = 2 and x1 = 6, pixels 2 to 5. Shapes that share an edge therefore neither
                // overlap nor leave a gap, and a span that holds no centre draws nothing.
                const int32_t x0 = int32_t(std::ceil(xs[i] - 0.5)), x1 = int32_t(std::ceil(xs[i + 1] - 0.5));
                if (x1 > x0) iCanvas.FillRectRgb(TRect(x0, y, x1, y + 1), aRgb, 0);
            }
        }
    }

    // A reference: the canvas has to outlive the painter and its copies.
    CCanvas& iCanvas;
    int32_t iWidth, iHeight;
    // iScaleY of 0 means one scale for both directions; Stretched and Pixels set it.
    double iScale = 1, iScaleY = 0, iLeft = 0, iTop = 0;
    uint32_t iBack = 0xFF0000;  // the transparent key
};

// A five-pointed star's outline (y stretched by aYScale).
std::vector<std::pair<double, double>> StarPoints(double aU, double aV, double aOuter, double aInner, double aYScale = 1) {
    // Ten corners 36 degrees apart, outer and inner in turn, the first one straight up. The result
    // goes to Poly, which closes the outline.
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 10; ++i) {
        // Even corners lie on the outer radius, odd ones on the inner; a smaller inner radius
        // gives sharper points.
        const double r = i % 2 ? aInner : aOuter, a = -KPi / 2 + i * KPi / 5;
        points.emplace_back(aU + r * std::cos(a), aV + aYScale * r * std::sin(a));
    }
    return points;
}

// A plain function each: the drawings keep nothing, and a table of
// function pointers instantiates no wrapper type per drawing.
using TPictogram = void (*)(TPainter&, uint32_t aInk, uint32_t aAccent);
using P = TPainter;

// One row of the drawing table below; the name is what a catalogue item gives as its argument.
struct TPictogramEntry {
    const char* iName;
    TPictogram iDraw;
};

// Pictograms in the unit square, drawn in one ink with touches of an accent.
const std::map<std::string, TPictogram>& Pictograms() {
    // Lambdas turn into plain function pointers only while they capture nothing, so a drawing has
    // to work from its painter and two colours. Within a drawing later shapes cover earlier ones,
    // so the order of the calls is part of the picture.
    static const TPictogramEntry entries[] = {
        {"home", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{50, 12}, {90, 48}, {78, 48}, {78, 88}, {22, 88}, {22, 48}, {10, 48}}, c);
             // The door is half the ink's brightness with a floor of 0x40 in each channel, so it
             // shows on any ink: black gives 0x404040, white 0x7F7F7F.
             p.Rect(42, 60, 58, 88, Darker(c) | 0x404040);
         }},
        {"star", [](P& p, uint32_t c, uint32_t) { p.Poly(StarPoints(50, 54, 42, 18), c); }},
        {"heart", [](P& p, uint32_t c, uint32_t) {
             // Two discs make the lobes and a triangle the point; the triangle starts at v 45,
             // inside the discs, so no notch opens at the sides.
             p.Disc(34, 38, 20, c);
             p.Disc(66, 38, 20, c);
             p.Poly({{15, 45}, {85, 45}, {50, 88}}, c);
         }},
        {"flag", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(22, 10, 30, 92, c);
             p.Poly({{30, 12}, {84, 26}, {30, 42}}, a);
         }},
        {"finish", [](P& p, uint32_t c, uint32_t) {
             p.Rect(20, 8, 28, 92, c);
             // Neighbouring squares share their coordinates and Rect rounds these alike, so the
             // chequers close up at any size. They run from u 28 to 88 and v 12 to 48.
             for (int y = 0; y < 4; ++y)
                 for (int x = 0; x < 6; ++x)
                     p.Rect(28 + x * 10, 12 + y * 9, 38 + x * 10, 21 + y * 9, (x + y) % 2 ? KWhite : KBlack);
         }},
        {"pin", [](P& p, uint32_t c, uint32_t a) {
             p.Disc(50, 38, 28, c);
             // The triangle starts 2 units inside the disc on both sides, so that disc and point
             // join without a step.
             p.Poly({{26, 50}, {74, 50}, {50, 94}}, c);
             p.Disc(50, 38, 11, a);
         }},
        {"person", [](P& p, uint32_t c, uint32_t) {
             p.Disc(50, 26, 16, c);
             p.Poly({{20, 92}, {24, 56}, {38, 46}, {62, 46}, {76, 56}, {80, 92}}, c);
         }},
        {"woman", [](P& p, uint32_t c, uint32_t) {
             p.Disc(50, 24, 15, c);
             p.Poly({{40, 42}, {60, 42}, {84, 92}, {16, 92}}, c);
         }},
        {"people", [](P& p, uint32_t c, uint32_t a) {
             // The person behind is drawn first in the accent; the one in front covers part of it
             // in the ink.
             p.Disc(34, 30, 13, a);
             p.Poly({{12, 86}, {15, 56}, {26, 48}, {44, 48}, {54, 56}, {56, 86}}, a);
             p.Disc(64, 34, 14, c);
             p.Poly({{40, 92}, {43, 62}, {54, 52}, {74, 52}, {86, 62}, {88, 92}}, c);
         }},
        {"car", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{8, 62}, {16, 44}, {30, 28}, {70, 28}, {84, 44}, {92, 62}, {92, 76}, {8, 76}}, c);
             p.Poly({{30, 34}, {68, 34}, {78, 46}, {22, 46}}, a);
             p.Disc(27, 78, 10, KBlack);
             p.Disc(73, 78, 10, KBlack);
         }},
        // A car seen from behind, as the 3D view shows the vehicle: body,
        // rear window, tail lights, bumper and the two rear wheels.
        {"car-rear", [](P& p, uint32_t c, uint32_t a) {
             // The wheels come first: the body drawn next covers them down to v 84 and leaves 10
             // units of tyre showing.
             p.Rect(10, 70, 28, 94, KBlack, 2);
             p.Rect(72, 70, 90, 94, KBlack, 2);
             p.Poly({{4, 50}, {14, 40}, {24, 14}, {76, 14}, {86, 40}, {96, 50}, {96, 84}, {4, 84}}, a);
             p.Poly({{28, 20}, {72, 20}, {80, 42}, {20, 42}}, 0x203040);
             p.Rect(8, 52, 24, 62, KRed, 2);
             p.Rect(76, 52, 92, 62, KRed, 2);
             p.Rect(34, 58, 66, 66, KWhite);
             p.Rect(4, 74, 96, 84, 0x666666);
             (void)c;
         }},
        {"truck", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(6, 22, 62, 72, c);
             p.Poly({{62, 38}, {82, 38}, {94, 54}, {94, 72}, {62, 72}}, a);
             p.Disc(22, 76, 9, KBlack);
             p.Disc(78, 76, 9, KBlack);
         }},
        {"bike", [](P& p, uint32_t c, uint32_t) {
             p.Ring(24, 66, 18, 6, c);
             p.Ring(76, 66, 18, 6, c);
             // The frame goes over the wheels, with its lower ends on the hubs at (24, 66) and
             // (76, 66).
             p.Polyline({{24, 66}, {42, 36}, {66, 36}, {76, 66}}, 6, c);
             p.Polyline({{42, 36}, {52, 66}, {66, 36}}, 6, c);
         }},
        {"walk", [](P& p, uint32_t c, uint32_t) {
             p.Disc(54, 14, 10, c);
             p.Polyline({{52, 28}, {46, 58}, {30, 90}}, 10, c);
             p.Polyline({{46, 58}, {64, 72}, {64, 92}}, 10, c);
             p.Polyline({{28, 48}, {50, 34}, {70, 48}}, 8, c);
         }},
        {"plane", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{46, 6}, {54, 6}, {56, 40}, {92, 60}, {92, 68}, {56, 56}, {56, 80}, {68, 90}, {32, 90}, {44, 80},
                     {44, 56}, {8, 68}, {8, 60}, {44, 40}},
                    c);
         }},
        {"train", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(22, 8, 78, 78, c, 4);
             p.Rect(30, 16, 70, 42, a);
             p.Disc(34, 62, 6, KWhite);
             p.Disc(66, 62, 6, KWhite);
             p.Polyline({{30, 80}, {18, 94}}, 6, c);
             p.Polyline({{70, 80}, {82, 94}}, 6, c);
         }},
        {"ship", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{6, 56}, {94, 56}, {80, 80}, {20, 80}}, c);
             p.Rect(30, 32, 66, 56, a);
             p.Rect(44, 14, 52, 32, c);
             p.Polyline({{6, 90}, {28, 86}, {50, 90}, {72, 86}, {94, 90}}, 4, c);
         }},
        {"gear", [](P& p, uint32_t c, uint32_t a) {
             // Eight teeth 45 degrees apart, as thick lines from radius 26 to 42. Their inner ends
             // lie inside the disc of radius 30 drawn next, so the teeth grow out of the wheel.
             for (int i = 0; i < 8; ++i) {
                 const double ang = i * KPi / 4;
                 p.Line(50 + 26 * std::cos(ang), 50 + 26 * std::sin(ang), 50 + 42 * std::cos(ang),
                        50 + 42 * std::sin(ang), 14, c);
             }
             p.Disc(50, 50, 30, c);
             p.Disc(50, 50, 12, a);
         }},
        {"speaker", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{10, 38}, {28, 38}, {50, 16}, {50, 84}, {28, 62}, {10, 62}}, c);
             p.Ring(50, 50, 26, 7, c);
             p.Ring(50, 50, 42, 7, c);
             p.Rect(0, 0, 52, 100, p.Back());  // clears the rings' back halves
             // The clearing rectangle has also taken the horn drawn first, so it is drawn again.
             p.Poly({{10, 38}, {28, 38}, {50, 16}, {50, 84}, {28, 62}, {10, 62}}, c);
         }},
        {"mute", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{8, 38}, {26, 38}, {48, 16}, {48, 84}, {26, 62}, {8, 62}}, c);
             // The cross is red whatever ink is asked for, so that it stands out from the
             // loudspeaker.
             p.Line(60, 34, 90, 66, 9, KRed);
             p.Line(90, 34, 60, 66, 9, KRed);
         }},
        {"sun", [](P& p, uint32_t, uint32_t) {
             for (int i = 0; i < 8; ++i) {
                 const double ang = i * KPi / 4;
                 p.Line(50 + 30 * std::cos(ang), 50 + 30 * std::sin(ang), 50 + 44 * std::cos(ang),
                        50 + 44 * std::sin(ang), 7, KYellow);
             }
             p.Disc(50, 50, 22, KYellow);
         }},
        {"moon", [](P& p, uint32_t c, uint32_t) {
             p.Disc(46, 52, 36, KYellow);
             // A disc in the background colour bites the crescent out of the yellow one, so the
             // result depends on SetBack having been given the real ground.
             p.Disc(64, 40, 30, p.Back());
             (void)c;
         }},
        {"brightness", [](P& p, uint32_t c, uint32_t) {
             for (int i = 0; i < 8; ++i) {
                 const double ang = i * KPi / 4;
                 p.Line(50 + 30 * std::cos(ang), 50 + 30 * std::sin(ang), 50 + 42 * std::cos(ang),
                        50 + 42 * std::sin(ang), 7, c);
             }
             p.Disc(50, 50, 22, c);
             // A white triangle over the left half of the disc marks the bright side.
             p.Poly({{50, 28}, {50, 72}, {28, 50}}, KWhite);
         }},
        {"clock", [](P& p, uint32_t c, uint32_t a) {
             p.Disc(50, 50, 44, c);
             // The white face leaves 8 units of the ink's disc as a rim, and the hands are drawn
             // over it.
             p.Disc(50, 50, 36, KWhite);
             p.Line(50, 50, 50, 22, 7, a);
             p.Line(50, 50, 70, 58, 7, a);
         }},
        {"phone", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{18, 10}, {36, 10}, {42, 32}, {32, 40}, {60, 68}, {68, 58}, {90, 64}, {90, 82}, {78, 90}, {10, 22}},
                    c);
         }},
        {"envelope", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(8, 22, 92, 78, c);
             p.Polyline({{10, 24}, {50, 56}, {90, 24}}, 6, a);
         }},
        {"folder", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{8, 20}, {38, 20}, {46, 30}, {92, 30}, {92, 84}, {8, 84}}, a);
             // The front covers the lower part of the accent shape, leaving its tab and a strip
             // along the top to show as the back.
             p.Rect(8, 38, 92, 84, c);
         }},
        {"folder-up", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{8, 20}, {38, 20}, {46, 30}, {92, 30}, {92, 84}, {8, 84}}, a);
             p.Rect(8, 38, 92, 84, c);
             p.Poly({{50, 44}, {70, 64}, {58, 64}, {58, 78}, {42, 78}, {42, 64}, {30, 64}}, KWhite);
         }},
        {"document", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{20, 6}, {64, 6}, {82, 24}, {82, 94}, {20, 94}}, c);
             for (int i = 0; i < 4; ++i) p.Rect(30, 34 + i * 14, 72, 40 + i * 14, a);
         }},
        {"web", [](P& p, uint32_t c, uint32_t a) {
             p.Disc(50, 50, 42, c);
             p.Ring(50, 50, 42, 5, a);
             p.Rect(10, 47, 90, 53, a);
             p.Rect(47, 10, 53, 90, a);
             p.Ring(50, 50, 22, 5, a);
         }},
        {"camera", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(8, 28, 92, 84, c, 3);
             p.Rect(34, 16, 66, 30, c);
             p.Disc(50, 56, 20, KWhite);
             p.Disc(50, 56, 12, a);
         }},
        {"speedcam", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(14, 24, 74, 62, c, 3);
             p.Disc(40, 43, 12, a);
             p.Rect(40, 62, 50, 92, c);
             p.Poly({{74, 34}, {92, 26}, {92, 60}, {74, 52}}, c);
         }},
        // Speed-limit sign blanks: the status bar writes the limit into them.
        // Round (white disc, red ring) and the North American white panel with
        // "SPEED LIMIT" above the number; the camera-enforced ones carry a small
        // camera under the number.
        {"limitsign", [](P& p, uint32_t, uint32_t) {
             p.Disc(50, 50, 46, 0xFFFFFF);
             // The ring is cut from the same radius as the disc, so it lies on the outer 10 units
             // and leaves white to radius 36 for the number.
             p.Ring(50, 50, 46, 10, KRed);
         }},
        {"limitsign-cam", [](P& p, uint32_t, uint32_t) {
             p.Disc(50, 50, 46, 0xFFFFFF);
             p.Ring(50, 50, 46, 10, KRed);
             // Body and lens below the middle, small enough to lie within the white, which ends at
             // radius 36.
             p.Rect(42, 74, 54, 81, 0x202020, 1);
             p.Poly({{54, 75}, {59, 72}, {59, 83}, {54, 80}}, 0x202020);
         }},
        // (The panel's two words are too small to read at a sign's size:
        // two black lines stand for them above the number.)
        {"limitsign-na", [](P& p, uint32_t, uint32_t) {
             // Black plate first, white one inside it: what remains visible of the first is the
             // border.
             p.Rect(8, 2, 92, 98, 0x000000, 2);
             p.Rect(14, 7, 86, 93, 0xFFFFFF, 2);
             p.Rect(24, 16, 76, 22, 0x000000);
             p.Rect(28, 30, 72, 36, 0x000000);
         }},
        {"limitsign-na-cam", [](P& p, uint32_t, uint32_t) {
             p.Rect(8, 2, 92, 98, 0x000000, 2);
             p.Rect(14, 7, 86, 93, 0xFFFFFF, 2);
             // The two lines are shorter here than on the plain sign, ending at u 58, to make room
             // for the camera at the upper right.
             p.Rect(22, 16, 58, 22, 0x000000);
             p.Rect(22, 30, 58, 36, 0x000000);
             p.Rect(62, 18, 74, 30, 0x202020, 1);
             p.Poly({{74, 20}, {80, 16}, {80, 32}, {74, 28}}, 0x202020);
         }},
        {"fuel", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(16, 14, 62, 90, c, 2);
             p.Rect(24, 22, 54, 44, a);
             p.Polyline({{62, 40}, {78, 40}, {84, 50}, {84, 80}}, 6, c);
         }},
        {"map", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{6, 20}, {34, 10}, {66, 20}, {94, 10}, {94, 80}, {66, 90}, {34, 80}, {6, 90}}, c);
             p.Polyline({{34, 14}, {34, 82}}, 4, a);
             p.Polyline({{66, 18}, {66, 86}}, 4, a);
             p.Polyline({{14, 60}, {40, 40}, {60, 56}, {86, 30}}, 6, KRed);
         }},
        {"globe", [](P& p, uint32_t c, uint32_t a) {
             p.Disc(50, 50, 42, KBlue);
             // The land is drawn over the sea, in fixed colours that the theme does not change.
             p.Poly({{30, 20}, {52, 26}, {48, 46}, {30, 56}, {20, 40}}, KGreen);
             p.Poly({{58, 52}, {80, 46}, {76, 74}, {60, 80}}, KGreen);
             (void)c;
             (void)a;
         }},
        {"magnifier", [](P& p, uint32_t c, uint32_t) {
             p.Ring(40, 40, 30, 10, c);
             p.Line(62, 62, 88, 88, 14, c);
         }},
        {"info", [](P& p, uint32_t c, uint32_t) {
             // the letter in the colour behind, so that it shows on a white or a coloured disc
             const uint32_t letter = p.Back() == 0xFF0000 ? KWhite : p.Back();
             p.Disc(50, 50, 44, c);
             p.Disc(50, 28, 7, letter);
             p.Rect(43, 42, 57, 78, letter);
         }},
        {"question", [](P& p, uint32_t c, uint32_t) {
             p.Disc(50, 50, 44, c);
             p.Text("?", 50, 50, 60, 60, p.Back() == 0xFF0000 ? KWhite : p.Back());
         }},
        {"warning", [](P& p, uint32_t, uint32_t) {
             p.Poly({{50, 6}, {96, 90}, {4, 90}}, KRed);
             // A smaller white triangle on the red one leaves the red border; the bar and dot of
             // the exclamation mark go on top.
             p.Poly({{50, 22}, {84, 82}, {16, 82}}, KWhite);
             p.Rect(46, 38, 54, 66, KBlack);
             p.Rect(46, 70, 54, 78, KBlack);
         }},
        {"lock", [](P& p, uint32_t c, uint32_t a) {
             p.Ring(50, 40, 24, 8, c);
             // The body starts at v 42, just below the ring's middle, and hides its lower half,
             // which leaves the shackle.
             p.Rect(20, 42, 80, 90, c, 3);
             p.Disc(50, 62, 7, a);
         }},
        {"music", [](P& p, uint32_t c, uint32_t) {
             p.Disc(28, 76, 14, c);
             p.Disc(72, 66, 14, c);
             p.Rect(36, 16, 42, 76, c);
             p.Rect(80, 8, 86, 66, c);
             p.Poly({{36, 16}, {86, 6}, {86, 20}, {36, 30}}, c);
         }},
        // The music library's kinds: one note a song, a list with a note a
        // playlist, a folder with a note a folder of songs, a disc an album,
        // a singer at the microphone an artist, a guitar a genre, notes on
        // a staff a composer, a book under headphones an audio book. What
        // tells them apart is in the ink: list rows draw small.
        {"song", [](P& p, uint32_t c, uint32_t) {
             p.Disc(38, 74, 17, c);
             p.Rect(47, 12, 56, 74, c);
             // The flag of the note starts at the stem's left edge, so it joins the stem without a
             // gap.
             p.Poly({{47, 12}, {84, 30}, {84, 48}, {56, 34}}, c);
         }},
        {"playlist", [](P& p, uint32_t c, uint32_t) {
             p.Rect(4, 14, 58, 26, c);
             p.Rect(4, 38, 58, 50, c);
             p.Rect(4, 62, 42, 74, c);
             p.Disc(64, 80, 14, c);
             p.Rect(70, 16, 78, 80, c);
             p.Poly({{70, 16}, {96, 28}, {96, 42}, {78, 34}}, c);
         }},
        {"song-folder", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{6, 16}, {38, 16}, {46, 26}, {94, 26}, {94, 88}, {6, 88}}, c);
             // The note is cut out of the folder in the ground colour instead of being drawn in
             // the accent, so it shows however close accent and ink are.
             p.Disc(44, 70, 10, p.Back());
             p.Rect(48, 38, 54, 70, p.Back());
             p.Poly({{48, 38}, {70, 48}, {70, 58}, {54, 50}}, p.Back());
         }},
        {"album", [](P& p, uint32_t c, uint32_t a) {
             p.Disc(50, 50, 44, c);
             p.Ring(50, 50, 32, 5, a);
             // The hole is made in two steps: ground colour to radius 14, then the ink again to
             // radius 6, which leaves a ring of ground between.
             p.Disc(50, 50, 14, p.Back());
             p.Disc(50, 50, 6, c);
         }},
        {"artist", [](P& p, uint32_t c, uint32_t) {
             p.Disc(38, 26, 16, c);
             p.Poly({{6, 94}, {10, 58}, {24, 46}, {52, 46}, {66, 58}, {68, 94}}, c);
             p.Line(70, 90, 80, 48, 7, c);
             p.Disc(82, 38, 12, c);
         }},
        {"genre", [](P& p, uint32_t c, uint32_t) {
             p.Disc(34, 70, 24, c);
             p.Disc(52, 50, 17, c);
             p.Disc(38, 66, 8, p.Back());
             p.Line(52, 50, 84, 16, 9, c);
             p.Rect(80, 4, 96, 20, c, 2);
         }},
        {"composer", [](P& p, uint32_t c, uint32_t) {
             for (int i = 0; i < 3; ++i) p.Rect(2, 40 + i * 22, 98, 44 + i * 22, c);
             p.Disc(30, 76, 11, c);
             p.Rect(35, 16, 41, 76, c);
             p.Disc(66, 54, 11, c);
             p.Rect(71, 4, 77, 54, c);
             p.Poly({{35, 16}, {77, 4}, {77, 14}, {35, 26}}, c);
         }},
        {"audiobook", [](P& p, uint32_t c, uint32_t a) {
             p.Ring(50, 48, 40, 7, c);
             // Clears the lower half of the ring so that a headband remains. The ear pads and the
             // book have to follow it, as they lie in the cleared area.
             p.Rect(0, 48, 100, 100, p.Back());
             p.Rect(6, 44, 22, 74, c, 2);
             p.Rect(78, 44, 94, 74, c, 2);
             p.Rect(28, 46, 48, 92, c);
             p.Rect(52, 46, 72, 92, c);
             for (int i = 0; i < 3; ++i) {
                 p.Rect(32, 56 + i * 11, 45, 59 + i * 11, a);
                 p.Rect(55, 56 + i * 11, 68, 59 + i * 11, a);
             }
         }},
        {"bluetooth", [](P& p, uint32_t c, uint32_t) {
             // The whole sign is one stroke through six points, so the bends are rounded by the
             // line ends.
             p.Polyline({{28, 30}, {72, 70}, {50, 90}, {50, 10}, {72, 30}, {28, 70}}, 8, c);
         }},
        {"trash", [](P& p, uint32_t c, uint32_t) {
             p.Rect(16, 16, 84, 26, c);
             p.Rect(40, 6, 60, 16, c);
             p.Poly({{22, 30}, {78, 30}, {72, 92}, {28, 92}}, c);
         }},
        {"pencil", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{70, 8}, {92, 30}, {34, 88}, {12, 66}}, c);
             p.Poly({{12, 66}, {34, 88}, {6, 94}}, a);
         }},
        {"list", [](P& p, uint32_t c, uint32_t a) {
             for (int i = 0; i < 4; ++i) {
                 p.Rect(10, 14 + i * 20, 22, 26 + i * 20, a);
                 p.Rect(30, 14 + i * 20, 90, 26 + i * 20, c);
             }
         }},
        {"menu", [](P& p, uint32_t c, uint32_t) {
             for (int i = 0; i < 3; ++i) p.Rect(12, 20 + i * 26, 88, 32 + i * 26, c, 2);
         }},
        {"keyboard", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(4, 24, 96, 80, c, 3);
             // Three rows of seven keys, 8 units wide at a step of 12; the space bar follows below
             // them.
             for (int r = 0; r < 3; ++r)
                 for (int k = 0; k < 7; ++k) p.Rect(10 + k * 12, 30 + r * 14, 18 + k * 12, 38 + r * 14, a);
             p.Rect(26, 72, 74, 76, a);
         }},
        {"compass", [](P& p, uint32_t c, uint32_t) {
             p.Ring(50, 50, 44, 6, c);
             // Only the half of the needle pointing up is red; the other half takes the ink.
             p.Poly({{50, 12}, {60, 50}, {40, 50}}, KRed);
             p.Poly({{50, 88}, {60, 50}, {40, 50}}, c);
         }},
        {"thermometer", [](P& p, uint32_t c, uint32_t) {
             p.Rect(42, 8, 58, 70, c, 3);
             p.Disc(50, 76, 16, KRed);
             // The red column reaches down to v 72, into the bulb, so that the two join.
             p.Rect(46, 30, 54, 72, KRed);
         }},
        {"cloud", [](P& p, uint32_t c, uint32_t) {
             p.Disc(34, 56, 20, c);
             p.Disc(56, 44, 26, c);
             p.Disc(74, 60, 16, c);
             p.Rect(20, 60, 80, 76, c);
         }},
        {"rain", [](P& p, uint32_t c, uint32_t) {
             p.Disc(34, 42, 18, c);
             p.Disc(56, 32, 22, c);
             p.Disc(74, 46, 14, c);
             p.Rect(20, 44, 80, 58, c);
             // Four drops slanting to the left: each ends 6 units left of and 20 below its start.
             for (int i = 0; i < 4; ++i) p.Line(28 + i * 15, 68, 22 + i * 15, 88, 5, KBlue);
         }},
        {"snow", [](P& p, uint32_t c, uint32_t) {
             for (int i = 0; i < 3; ++i) {
                 // Three lines through the centre, 60 degrees apart, make six arms.
                 const double ang = i * KPi / 3;
                 p.Line(50 - 40 * std::cos(ang), 50 - 40 * std::sin(ang), 50 + 40 * std::cos(ang),
                        50 + 40 * std::sin(ang), 7, c);
             }
         }},
        {"storm", [](P& p, uint32_t c, uint32_t) {
             p.Disc(34, 38, 18, c);
             p.Disc(56, 30, 22, c);
             p.Rect(20, 40, 80, 54, c);
             p.Poly({{52, 56}, {36, 78}, {50, 78}, {42, 98}, {66, 70}, {52, 70}, {60, 56}}, KYellow);
         }},
        {"fog", [](P& p, uint32_t c, uint32_t) {
             // Every second bar is moved 8 units to the right, which keeps the picture from
             // reading as the menu's plain bars.
             for (int i = 0; i < 4; ++i) p.Rect(10 + (i % 2) * 8, 20 + i * 18, 84 + (i % 2) * 8, 30 + i * 18, c, 2);
         }},
        {"traffic", [](P& p, uint32_t c, uint32_t) {
             p.Rect(30, 4, 70, 96, c, 4);
             p.Disc(50, 22, 11, KRed);
             p.Disc(50, 50, 11, KYellow);
             p.Disc(50, 78, 11, KGreen);
         }},
        {"jam", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{50, 4}, {96, 88}, {4, 88}}, KRed);
             p.Poly({{50, 20}, {82, 80}, {18, 80}}, KWhite);
             p.Rect(30, 56, 46, 70, c, 2);
             p.Rect(54, 56, 70, 70, c, 2);
             p.Rect(42, 40, 58, 54, c, 2);
         }},
        {"roadworks", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{50, 4}, {96, 88}, {4, 88}}, KRed);
             p.Poly({{50, 20}, {82, 80}, {18, 80}}, KWhite);
             p.Disc(44, 42, 6, c);
             p.Polyline({{44, 50}, {50, 66}, {40, 78}}, 6, c);
             p.Line(50, 58, 64, 70, 5, c);
         }},
        {"closed", [](P& p, uint32_t, uint32_t) {
             p.Disc(50, 50, 44, KRed);
             p.Rect(18, 42, 82, 58, KWhite);
         }},
        {"route", [](P& p, uint32_t c, uint32_t a) {
             p.Disc(20, 80, 10, KGreen);
             p.Polyline({{20, 80}, {40, 50}, {64, 62}, {80, 22}}, 7, c);
             p.Poly({{80, 8}, {90, 30}, {70, 30}}, a);
         }},
        {"detour", [](P& p, uint32_t c, uint32_t a) {
             p.Polyline({{20, 92}, {20, 60}, {50, 40}, {50, 20}}, 9, c);
             // The head's base lies at v 22, below the end of the stroke at v 20, so shaft and
             // head overlap.
             p.Head(50, 6, 0, -1, 16, c);
             p.Line(80, 92, 80, 40, 7, a);
         }},
        {"target", [](P& p, uint32_t c, uint32_t a) {
             p.Ring(50, 50, 42, 8, c);
             p.Ring(50, 50, 24, 8, c);
             p.Disc(50, 50, 8, a);
         }},
        {"position", [](P& p, uint32_t c, uint32_t a) {
             p.Disc(50, 50, 40, a);
             p.Poly({{50, 14}, {78, 82}, {50, 66}, {22, 82}}, c);
         }},
        {"check", [](P& p, uint32_t c, uint32_t) { p.Polyline({{14, 52}, {38, 76}, {88, 22}}, 14, c); }},
        {"cross", [](P& p, uint32_t c, uint32_t) {
             p.Line(18, 18, 82, 82, 14, c);
             p.Line(82, 18, 18, 82, 14, c);
         }},
        {"plus", [](P& p, uint32_t c, uint32_t) {
             p.Rect(42, 12, 58, 88, c);
             p.Rect(12, 42, 88, 58, c);
         }},
        {"minus", [](P& p, uint32_t c, uint32_t) { p.Rect(12, 42, 88, 58, c); }},
        {"up", [](P& p, uint32_t c, uint32_t) { p.Poly({{50, 12}, {90, 72}, {10, 72}}, c); }},
        {"down", [](P& p, uint32_t c, uint32_t) { p.Poly({{50, 88}, {90, 28}, {10, 28}}, c); }},
        {"left", [](P& p, uint32_t c, uint32_t) { p.Poly({{12, 50}, {72, 10}, {72, 90}}, c); }},
        {"right", [](P& p, uint32_t c, uint32_t) { p.Poly({{88, 50}, {28, 10}, {28, 90}}, c); }},
        {"back", [](P& p, uint32_t c, uint32_t) {
             p.Polyline({{36, 36}, {70, 36}, {84, 52}, {70, 70}, {40, 70}}, 10, c);
             // The head's base lies at u 40 and the stroke begins at 36, so they overlap there
             // too.
             p.Poly({{8, 36}, {40, 12}, {40, 60}}, c);
         }},
        {"backspace", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{6, 50}, {32, 20}, {94, 20}, {94, 80}, {32, 80}}, c);
             p.Line(46, 36, 74, 64, 7, a);
             p.Line(74, 36, 46, 64, 7, a);
         }},
        {"shift", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{50, 8}, {92, 52}, {68, 52}, {68, 90}, {32, 90}, {32, 52}, {8, 52}}, c);
         }},
        {"play", [](P& p, uint32_t c, uint32_t) { p.Poly({{24, 12}, {86, 50}, {24, 88}}, c); }},
        {"pause", [](P& p, uint32_t c, uint32_t) {
             p.Rect(22, 14, 42, 86, c);
             p.Rect(58, 14, 78, 86, c);
         }},
        {"stop", [](P& p, uint32_t c, uint32_t) { p.Rect(18, 18, 82, 82, c); }},
        {"next", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{12, 16}, {60, 50}, {12, 84}}, c);
             p.Rect(66, 16, 82, 84, c);
         }},
        {"previous", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{88, 16}, {40, 50}, {88, 84}}, c);
             p.Rect(18, 16, 34, 84, c);
         }},
        {"record", [](P& p, uint32_t, uint32_t) { p.Disc(50, 50, 34, KRed); }},
        {"microphone", [](P& p, uint32_t c, uint32_t) {
             p.Rect(36, 6, 64, 58, c, 4);
             p.Ring(50, 44, 30, 6, c);
             // Clears the ring above v 44 to leave the holder's lower arc. The capsule lies across
             // the cleared area, which is why it is drawn a second time after this.
             p.Rect(14, 10, 86, 44, p.Back());
             p.Rect(36, 6, 64, 58, c, 4);
             p.Rect(46, 74, 54, 92, c);
             p.Rect(30, 88, 70, 94, c);
         }},
        {"battery", [](P& p, uint32_t c, uint32_t) {
             p.Rect(6, 28, 86, 72, c, 2);
             p.Rect(86, 40, 94, 60, c);
             // The inside is left white; DrawPictogram draws this outline first for
             // "battery<level>" and puts the charge bars into it.
             p.Rect(12, 34, 80, 66, KWhite);
         }},
        {"signal", [](P& p, uint32_t c, uint32_t) {
             // Plain bars with their feet at v 90 and tops at 76, 56, 36 and 16. With a number
             // after the name DrawPictogram draws five bars of its own instead.
             for (int i = 0; i < 4; ++i) p.Rect(10 + i * 22, 76 - i * 20, 26 + i * 22, 90, c);
         }},
        {"wifi", [](P& p, uint32_t c, uint32_t) {
             p.Ring(50, 86, 72, 9, c);
             p.Ring(50, 86, 48, 9, c);
             // The rings are centred on v 86; clearing from there down leaves arcs. The dot
             // follows, as its lower part lies in the cleared strip.
             p.Rect(0, 86, 100, 100, p.Back());
             p.Disc(50, 80, 10, c);
         }},
        {"satellite", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(38, 38, 62, 62, c);
             p.Poly({{6, 30}, {32, 30}, {32, 70}, {6, 70}}, a);
             p.Poly({{68, 30}, {94, 30}, {94, 70}, {68, 70}}, a);
             p.Line(50, 62, 50, 86, 5, c);
         }},
        {"speed", [](P& p, uint32_t c, uint32_t a) {
             p.Ring(50, 62, 42, 8, c);
             // Turns the ring into a dial open at the foot. Needle and hub come afterwards,
             // because the hub reaches to v 69, into the cleared area.
             p.Rect(0, 64, 100, 100, p.Back());
             p.Line(50, 62, 74, 30, 7, a);
             p.Disc(50, 62, 7, c);
         }},
        {"ruler", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(4, 34, 96, 66, c);
             // Nine marks, long and short in turn, beginning and ending with a long one.
             for (int i = 0; i < 9; ++i) p.Rect(12 + i * 10, 34, 15 + i * 10, i % 2 ? 46 : 54, a);
         }},
        {"language", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(6, 12, 94, 70, c, 4);
             p.Poly({{24, 66}, {40, 66}, {18, 90}}, c);
             p.Text("ABC", 50, 41, 76, 44, a);
         }},
        {"palette", [](P& p, uint32_t c, uint32_t) {
             p.Disc(50, 50, 44, c);
             p.Disc(30, 36, 9, KRed);
             p.Disc(52, 24, 9, KYellow);
             p.Disc(74, 38, 9, KGreen);
             p.Disc(70, 64, 9, KBlue);
             // The thumb hole is cut in the ground colour, unlike the four dabs of paint, which
             // are fixed colours.
             p.Disc(38, 68, 11, p.Back());
         }},
        {"download", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(42, 6, 58, 50, c);
             p.Poly({{20, 46}, {80, 46}, {50, 76}}, c);
             p.Rect(10, 82, 90, 92, a);
         }},
        {"upload", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(42, 40, 58, 76, c);
             p.Poly({{20, 44}, {80, 44}, {50, 12}}, c);
             p.Rect(10, 82, 90, 92, a);
         }},
        {"refresh", [](P& p, uint32_t c, uint32_t) {
             p.Ring(50, 50, 38, 10, c);
             // Takes the upper right quarter out of the ring; the arrow head is then set at the
             // open upper end, on the ring's line.
             p.Rect(50, 0, 100, 50, p.Back());
             p.Poly({{50, 0}, {74, 14}, {50, 28}}, c);
         }},
        {"power", [](P& p, uint32_t c, uint32_t) {
             p.Ring(50, 54, 38, 9, c);
             // Opens the ring at the top before the upright bar is set into the gap; the other way
             // round the bar would be cut.
             p.Rect(38, 4, 62, 40, p.Back());
             p.Rect(45, 6, 55, 52, c);
         }},
        {"bell", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{50, 10}, {72, 26}, {76, 66}, {88, 78}, {12, 78}, {24, 66}, {28, 26}}, c);
             p.Disc(50, 86, 8, c);
         }},
        {"eye", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{4, 50}, {28, 26}, {72, 26}, {96, 50}, {72, 74}, {28, 74}}, c);
             p.Disc(50, 50, 18, KWhite);
             p.Disc(50, 50, 10, a);
         }},
        {"hand", [](P& p, uint32_t c, uint32_t) {
             // The first and last finger start 10 units lower than the two in the middle. The palm
             // begins at v 46 and covers the fingers' feet.
             for (int i = 0; i < 4; ++i) p.Rect(24 + i * 14, 10 + (i == 0 || i == 3 ? 10 : 0), 34 + i * 14, 60, c, 2);
             p.Rect(24, 46, 80, 90, c, 3);
             p.Poly({{24, 60}, {8, 42}, {16, 36}, {30, 50}}, c);
         }},
        {"bed", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(6, 30, 14, 86, c);
             p.Rect(6, 58, 94, 72, c);
             p.Rect(86, 58, 94, 86, c);
             p.Disc(28, 48, 10, a);
             p.Rect(40, 42, 94, 58, a, 2);
         }},
        {"food", [](P& p, uint32_t c, uint32_t) {
             p.Rect(24, 8, 30, 40, c);
             p.Rect(36, 8, 42, 40, c);
             p.Rect(12, 8, 18, 40, c);
             p.Rect(12, 36, 42, 44, c);
             p.Rect(23, 40, 31, 92, c);
             p.Poly({{64, 8}, {80, 20}, {80, 52}, {72, 52}, {72, 92}, {64, 92}}, c);
         }},
        {"parking", [](P& p, uint32_t, uint32_t) {
             p.Rect(10, 10, 90, 90, KBlue, 4);
             p.Text("P", 50, 50, 70, 70, KWhite);
         }},
        {"hospital", [](P& p, uint32_t, uint32_t) {
             p.Rect(10, 10, 90, 90, KWhite, 4);
             p.Rect(40, 20, 60, 80, KRed);
             p.Rect(20, 40, 80, 60, KRed);
         }},
        {"shop", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{14, 30}, {86, 30}, {80, 90}, {20, 90}}, c);
             p.Ring(50, 30, 18, 6, a);
             // Covers the lower half of the handle's ring with the bag's own colour, so that the
             // handle seems to come from inside.
             p.Rect(26, 30, 74, 50, c);
         }},
        {"building", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(20, 10, 80, 92, c);
             // Windows in four rows of three, 18 units apart across and 16 down.
             for (int r = 0; r < 4; ++r)
                 for (int k = 0; k < 3; ++k) p.Rect(28 + k * 18, 18 + r * 16, 38 + k * 18, 28 + r * 16, a);
         }},
        {"city", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(6, 40, 34, 92, c);
             p.Rect(36, 14, 64, 92, c);
             p.Rect(66, 30, 94, 92, c);
             for (int r = 0; r < 4; ++r) p.Rect(44, 22 + r * 16, 56, 30 + r * 16, a);
         }},
        {"crosshair", [](P& p, uint32_t c, uint32_t) {
             p.Ring(50, 50, 30, 6, c);
             p.Rect(47, 4, 53, 96, c);
             p.Rect(4, 47, 96, 53, c);
         }},
        {"book", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(10, 14, 48, 86, c);
             p.Rect(52, 14, 90, 86, c);
             // Three lines of text on each page, drawn in pairs so the pages stay alike.
             for (int i = 0; i < 3; ++i) {
                 p.Rect(16, 28 + i * 16, 42, 32 + i * 16, a);
                 p.Rect(58, 28 + i * 16, 84, 32 + i * 16, a);
             }
         }},
        {"picture", [](P& p, uint32_t c, uint32_t) {
             p.Rect(6, 16, 94, 84, c);
             p.Rect(12, 22, 88, 78, 0x99CCFF);
             p.Poly({{12, 78}, {40, 44}, {60, 66}, {72, 54}, {88, 78}}, KGreen);
             p.Disc(72, 36, 8, KYellow);
         }},
        {"film", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(12, 6, 88, 94, c);
             for (int i = 0; i < 5; ++i) {
                 p.Rect(16, 12 + i * 17, 24, 20 + i * 17, a);
                 p.Rect(76, 12 + i * 17, 84, 20 + i * 17, a);
             }
             p.Rect(30, 12, 70, 88, a);
         }},
        {"game", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(6, 30, 94, 76, c, 4);
             p.Rect(18, 48, 40, 56, a);
             p.Rect(25, 41, 33, 63, a);
             p.Disc(68, 46, 6, a);
             p.Disc(80, 58, 6, a);
         }},
        {"calculator", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(18, 6, 82, 94, c, 3);
             p.Rect(26, 14, 74, 34, KWhite);
             for (int r = 0; r < 3; ++r)
                 for (int k = 0; k < 3; ++k) p.Rect(28 + k * 16, 42 + r * 16, 38 + k * 16, 52 + r * 16, a);
         }},
        {"help", [](P& p, uint32_t c, uint32_t) {
             p.Ring(50, 50, 42, 8, c);
             p.Text("?", 50, 52, 50, 50, c);
         }},
        {"abc", [](P& p, uint32_t c, uint32_t) { p.Text("ABC", 50, 50, 96, 60, c); }},
        {"123", [](P& p, uint32_t c, uint32_t) { p.Text("123", 50, 50, 96, 60, c); }},
        {"sos", [](P& p, uint32_t, uint32_t) {
             p.Rect(4, 20, 96, 80, KRed, 4);
             p.Text("SOS", 50, 50, 88, 50, KWhite);
         }},
        {"star-empty", [](P& p, uint32_t c, uint32_t) {
             p.Poly(StarPoints(50, 54, 42, 18), c);
             // The inner star is white, not the ground colour, so the empty star looks the same on
             // any background.
             p.Poly(StarPoints(50, 54, 28, 10), KWhite);
         }},
        {"sign", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(6, 14, 94, 58, KGreen, 3);
             p.Rect(12, 20, 88, 52, KWhite);
             // Three nested boxes, green, white and green, give the sign a white line inside its
             // edge.
             p.Rect(16, 26, 84, 46, KGreen);
             p.Rect(46, 58, 54, 94, c);
             (void)a;
         }},
        {"junction", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{40, 96}, {60, 96}, {56, 4}, {44, 4}}, c);
             // The branch starts at u 52, inside the main road, so that the two run together
             // without a seam.
             p.Poly({{52, 50}, {96, 20}, {96, 34}, {58, 60}}, c);
             p.Rect(48, 60, 52, 70, a);
             p.Rect(48, 78, 52, 88, a);
         }},
        {"lanes", [](P& p, uint32_t c, uint32_t) {
             for (int i = 0; i < 3; ++i) {
                 p.Rect(12 + i * 28, 40, 24 + i * 28, 92, c);
                 // The three arrow heads are 28 wide at a step of 28, so neighbouring heads touch
                 // at their base corners.
                 p.Poly({{18 + i * 28, 10}, {32 + i * 28, 40}, {4 + i * 28, 40}}, c);
             }
         }},
        {"dot", [](P& p, uint32_t c, uint32_t) { p.Disc(50, 50, 30, c); }},
        {"dot-empty", [](P& p, uint32_t c, uint32_t) { p.Ring(50, 50, 30, 10, c); }},
        {"number", [](P& p, uint32_t c, uint32_t) { p.Text("#", 50, 50, 80, 80, c); }},
        {"tools", [](P& p, uint32_t c, uint32_t) {
             p.Line(20, 80, 68, 32, 12, c);
             p.Ring(74, 26, 18, 8, c);
             // Removes a quarter of the ring, which opens the jaw of the spanner.
             p.Rect(74, 0, 100, 26, p.Back());
         }},
        {"sos-call", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{18, 10}, {36, 10}, {42, 32}, {32, 40}, {60, 68}, {68, 58}, {90, 64}, {90, 82}, {78, 90}, {10, 22}},
                    KRed);
             (void)c;
         }},
        {"avoid", [](P& p, uint32_t c, uint32_t) {
             p.Rect(40, 4, 60, 96, c);
             p.Disc(50, 50, 34, KRed);
             p.Rect(26, 44, 74, 56, KWhite);
         }},
        {"block", [](P& p, uint32_t c, uint32_t) {
             p.Rect(8, 40, 92, 62, KRed);
             // Four slanted stripes 22 units apart; the top edge lies 6 units to the right of the
             // bottom one.
             for (int i = 0; i < 4; ++i) p.Poly({{14 + i * 22, 40}, {26 + i * 22, 40}, {20 + i * 22, 62}, {8 + i * 22, 62}}, KWhite);
             p.Rect(16, 62, 22, 90, c);
             p.Rect(78, 62, 84, 90, c);
         }},
        {"zoom-in", [](P& p, uint32_t c, uint32_t) {
             p.Ring(40, 40, 32, 9, c);
             p.Line(62, 62, 88, 88, 13, c);
             p.Rect(36, 24, 44, 56, c);
             p.Rect(24, 36, 56, 44, c);
         }},
        {"zoom-out", [](P& p, uint32_t c, uint32_t) {
             p.Ring(40, 40, 32, 9, c);
             p.Line(62, 62, 88, 88, 13, c);
             p.Rect(24, 36, 56, 44, c);
         }},
        {"view-3d", [](P& p, uint32_t c, uint32_t a) {
             p.Poly({{30, 20}, {70, 20}, {96, 86}, {4, 86}}, c);
             // The road narrows from 20 units at the near edge to 8 at the far one, like the land
             // around it, which gives the depth.
             p.Poly({{46, 20}, {54, 20}, {60, 86}, {40, 86}}, a);
         }},
        {"view-2d", [](P& p, uint32_t c, uint32_t a) {
             p.Rect(12, 12, 88, 88, c);
             p.Rect(44, 12, 56, 88, a);
             p.Rect(12, 44, 88, 56, a);
         }},
        {"north", [](P& p, uint32_t c, uint32_t) {
             p.Poly({{50, 6}, {74, 60}, {50, 50}, {26, 60}}, KRed);
             p.Text("N", 50, 80, 40, 30, c);
         }},
        {"spinner", [](P& p, uint32_t c, uint32_t) { p.Ring(50, 50, 40, 10, c); }},
    };
    static const std::map<std::string, TPictogram> table = [] {
        std::map<std::string, TPictogram> made;
        // Names must differ: emplace keeps the first entry of a name, and a later one with the
        // same name would not be reached.
        for (const TPictogramEntry& entry : entries) made.emplace(entry.iName, entry.iDraw);
        return made;
    }();
    return table;
}

// ---- manoeuvre and lane arrows ----------------------------------------------------

// Direction of the outgoing arm in degrees from straight ahead (positive
// to the right); special kinds below.
bool TurnAngle(const std::string& aKind, double& aAngle) {
    // Looks the kind up and gives its angle through aAngle. On false aAngle keeps whatever it
    // held, so callers read it only after true. DrawTurn and the lane panel share these angles.
    static const std::map<std::string, double> angles = {
        {"straight", 0},     {"slight-right", 40}, {"right", 90},         {"sharp-right", 140},
        {"slight-left", -40}, {"left", -90},       {"sharp-left", -140},  {"keep-right", 20},
        {"keep-left", -20},  {"exit-right", 45},   {"exit-left", -45},
    };
    auto it = angles.find(aKind);
    if (it == angles.end()) return false;
    aAngle = it->second;
    return true;
}

// "roundabout-exit-<sector>" and "roundabout-exit-<sector>-lht": a
// roundabout entered from below and left by the exit in that eighth of a
// turn (clockwise from straight on), driven counter-clockwise, or clockwise
// where traffic keeps left. The sector through aSector, the side through
// aLeftHand.
bool RoundaboutExit(const std::string& aKind, int32_t& aSector, bool& aLeftHand) {
    static const std::string prefix = "roundabout-exit-";
    // The length test makes sure there is a character after the prefix before it is read as the
    // sector.
    if (aKind.rfind(prefix, 0) != 0 || aKind.size() < prefix.size() + 1) return false;
    const char digit = aKind[prefix.size()];
    if (digit < '0' || digit > '7') return false;
    const std::string rest = aKind.substr(prefix.size() + 1);
    // Nothing may follow the digit but the left-hand mark: "roundabout-exit-3-lht" gives sector 3
    // and true, "roundabout-exit-3" gives false, and "roundabout-exit-31" is refused.
    if (!rest.empty() && rest != "-lht") return false;
    aSector = digit - '0';
    aLeftHand = !rest.empty();
    return true;
}

// The manoeuvres drawn by pictures of their own: the n-th road to a side,
// a change of lane (or to a parallel road), joining a motorway by its ramp,
// and the small mark that announces a manoeuvre following at once.
bool IsRoadPictureKind(const std::string& aKind) {
    // Must match the branches of DrawRoadPicture: a name listed here without a branch there would
    // pass the checks and leave the picture empty.
    static const char* const KKinds[] = {"second-right", "third-right", "second-left", "third-left",
                                         "lane-change-right", "lane-change-left", "merge", "then",
                                         "turn-sharp-right", "turn-sharp-left"};
    return std::find(std::begin(KKinds), std::end(KKinds), aKind) != std::end(KKinds);
}

// The test CanDraw uses for turns and lanes. It accepts what DrawTurn can draw: the plain angles,
// the roundabout exits, the road pictures and the special kinds listed here.
bool IsTurnKind(const std::string& aKind) {
    double angle;
    static const char* const KSpecial[] = {"uturn", "uturn-right", "roundabout", "roundabout-left", "arrive",
                                           "depart", "ferry", "via", "motorway", "leave-motorway"};
    // The angle itself is not wanted here, only whether the kind has one.
    if (TurnAngle(aKind, angle)) return true;
    int32_t sector = 0;
    bool leftHand = false;
    if (RoundaboutExit(aKind, sector, leftHand) || IsRoadPictureKind(aKind)) return true;
    return std::find(std::begin(KSpecial), std::end(KSpecial), aKind) != std::end(KSpecial);
}

// The pictures of IsRoadPictureKind and RoundaboutExit.
void DrawRoadPicture(TPainter& aP, const std::string& aKind, uint32_t aInk) {
    // The stroke width in units; grey side roads and the roundabout's path use fractions of it.
    const double w = 16;
    int32_t sector = 0;
    bool leftHand = false;
    if (RoundaboutExit(aKind, sector, leftHand)) {
        // Drawn for driving on the right; keeping left mirrors the picture
        // of the mirrored exit.
        const double m = leftHand ? -1 : 1;
        // Reflects the sector about the vertical axis: 1 becomes 7, 2 becomes 6, while 0 and 4
        // stay. The path is then worked out for s as if driving on the right, and m flips it back,
        // so the arrow still leaves by aSector.
        const int32_t s = leftHand ? (8 - sector) % 8 : sector;
        const double cx = 50, cy = 46, r = 21;
        // The ring covers radii 16 to 26, so the path at radius 21 runs along its middle.
        aP.Ring(cx, cy, r + 5, 10, KGrey);
        // Side roads straight on, to the right and to the left. The fourth, at the bottom, is the
        // entry and gets the ink instead, hence the skip.
        for (int32_t arm = 0; arm < 8; arm += 2) {
            if (arm == 4) continue;
            const double a = arm * KPi / 4;
            aP.Line(cx + m * (r + 4) * std::sin(a), cy - (r + 4) * std::cos(a), cx + m * 46 * std::sin(a),
                    cy - 46 * std::cos(a), w * 0.6, KGrey);
        }
        // From the entry at the bottom round against the clock to the exit.
        const double from = 180, to = s == 4 ? -180 : s * 45.0 <= 180 ? s * 45.0 : s * 45.0 - 360;
        std::vector<std::pair<double, double>> path = {{cx, 96}, {cx, cy + r}};
        // Steps of 7.5 degrees, short enough to look round. The sectors are 45 degrees apart, a
        // whole six steps, so the last step falls on the exit.
        for (double d = from; d >= to; d -= 7.5) {
            const double a = d * KPi / 180;
            path.emplace_back(cx + m * r * std::sin(a), cy - r * std::cos(a));
        }
        const double a = to * KPi / 180;
        path.emplace_back(cx + m * r * std::sin(a), cy - r * std::cos(a));
        // Leaves the circle straight outwards to radius 38, short of the arrow's tip.
        path.emplace_back(cx + m * 38 * std::sin(a), cy - 38 * std::cos(a));
        aP.Polyline(path, w * 0.75, aInk);
        // The tip lies at radius 50. For straight on this is v -4, above the unit square, in the
        // margin DrawPicture leaves for turns.
        aP.Head(cx + m * 50 * std::sin(a), cy - 50 * std::cos(a), m * std::sin(a), -std::cos(a), 18, aInk);
        return;
    }
    if (aKind == "second-right" || aKind == "third-right" || aKind == "second-left" || aKind == "third-left") {
        const double m = aKind.find("left") != std::string::npos ? -1 : 1;
        const bool third = aKind.rfind("third", 0) == 0;
        // Heights of the side roads from the nearest to the farthest; the last one is the road to
        // take.
        const std::vector<double> roads = third ? std::vector<double>{74, 52, 30} : std::vector<double>{66, 36};
        // Grey goes down first, so that the ink covers it where the way to take runs along the
        // same road.
        aP.Line(50, 96, 50, 8, w * 0.7, KGrey);
        for (double y : roads) aP.Line(50, y, 50 + m * 40, y, w * 0.6, KGrey);
        const double y = roads.back();
        // Up the main road to the last side road, then 30 units into it; the head carries on to 46
        // units from the middle.
        aP.Polyline({{50, 96}, {50, y}, {50 + m * 30, y}}, w, aInk);
        aP.Head(50 + m * 46, y, m, 0, 20, aInk);
        return;
    }
    if (aKind == "lane-change-right" || aKind == "lane-change-left") {
        const double m = aKind == "lane-change-left" ? -1 : 1;
        // Four dashes of the line between the lanes, beginning at v 8, 30, 52 and 74.
        for (double y = 8; y < 96; y += 22) aP.Line(50, y, 50, y + 10, 4, KGrey);
        // For a change to the right the arrow starts at u 30 and ends at u 70, crossing the dashed
        // line in the middle.
        aP.Polyline({{50 - m * 20, 96}, {50 - m * 20, 68}, {50 + m * 20, 40}, {50 + m * 20, 26}}, w, aInk);
        aP.Head(50 + m * 20, 6, 0, -1, 22, aInk);
        return;
    }
    if (aKind == "merge") {
        // The motorway in grey, the ramp joining it from the right.
        aP.Line(40, 96, 40, 8, w * 1.2, KGrey);
        // Comes in from the lower right and bends until it lies on the motorway at u 40, where the
        // head points straight up.
        aP.Polyline({{82, 96}, {76, 74}, {58, 56}, {42, 46}, {40, 30}}, w, aInk);
        aP.Head(40, 8, 0, -1, 22, aInk);
        return;
    }
    if (aKind == "turn-sharp-right" || aKind == "turn-sharp-left") {
        // The road in up one side of the picture, the way out going back
        // down the other at 135 degrees, with the road ahead in grey.
        const double m = aKind == "turn-sharp-left" ? -1 : 1;
        const double x = 50 - m * 16, y = 26;
        // Angles are clockwise from straight up, so 135 degrees gives a dx and dy of about 0.71:
        // sideways and down. For a right turn the road bends at (34, 26) and the tip ends near
        // (71, 63).
        const double dx = m * std::sin(135 * KPi / 180), dy = -std::cos(135 * KPi / 180);
        aP.Line(x, y, x, 4, w * 0.6, KGrey);
        aP.Polyline({{x, 96}, {x, y}, {x + dx * 34, y + dy * 34}}, w, aInk);
        aP.Head(x + dx * 52, y + dy * 52, dx, dy, 22, aInk);
        return;
    }
    if (aKind == "then") {
        for (int32_t i = 0; i < 3; ++i) aP.Disc(14 + i * 20, 50, 7, aInk);
        // Three dots and an open arrow head; the grey of the other pictures is not needed.
        aP.Polyline({{70, 26}, {90, 50}, {70, 74}}, 12, aInk);
        return;
    }
}

// Chooses the drawing by the kind. aKind has to have passed IsTurnKind, with any "-rec" already
// taken off; a name that matches no branch draws nothing.
void DrawTurn(TPainter& aP, const std::string& aKind, uint32_t aInk, uint32_t aAccent) {
    const double w = 16;
    double angle;
    int32_t exitSector = 0;
    bool leftHand = false;
    // Comes first because these kinds are not in the angle table and have a drawing function of
    // their own.
    if (RoundaboutExit(aKind, exitSector, leftHand) || IsRoadPictureKind(aKind)) {
        DrawRoadPicture(aP, aKind, aInk);
        return;
    }
    if (TurnAngle(aKind, angle)) {
        const double a = angle * KPi / 180;
        // The road bends at (50, 44) and its arm is 36 long. For "right" it ends at (86, 44); for
        // "straight" at (50, 8), in line with the shaft.
        const double ex = 50 + 36 * std::sin(a), ey = 44 - 36 * std::cos(a);
        // The last test is for a name that begins with "exit", which takes in both exit kinds.
        if (aKind == "keep-right" || aKind == "keep-left" || aKind.rfind("exit", 0) == 0) {
            // the road ahead in grey, the way to take in ink
            aP.Line(50, 96, 50, 10, w * 0.7, KGrey);
        }
        aP.Polyline({{50, 96}, {50, 44}, {ex, ey}}, w, aInk);
        // The tip is 48 from the bend, 12 beyond the arm. Straight on puts it at v -4, in the
        // painter's margin.
        aP.Head(50 + 48 * std::sin(a), 44 - 48 * std::cos(a), std::sin(a), -std::cos(a), 22, aInk);
        (void)aAccent;
        return;
    }
    if (aKind == "uturn" || aKind == "uturn-right") {
        // s is the side the turn ends on. "uturn" gives -1: up at u 68, over to the left and down
        // at u 32.
        const double s = aKind == "uturn" ? -1 : 1;
        aP.Polyline({{50 - s * 18, 96}, {50 - s * 18, 36}}, w, aInk);
        // With thickness 16 the ring covers radii 10 to 26. Its middle, 18, is where the two legs
        // stand, so bow and legs line up.
        aP.Ring(50, 36, 26, w, aInk);
        // Leaves the upper half of the ring as the bow. It also wipes the incoming leg below v 36,
        // which the next line puts back.
        aP.Rect(0, 36, 100, 100, aP.Back());
        aP.Polyline({{50 - s * 18, 96}, {50 - s * 18, 36}}, w, aInk);
        aP.Polyline({{50 + s * 18, 36}, {50 + s * 18, 56}}, w, aInk);
        // Points down with its base at v 60; the outgoing leg ends at 56 and its round end reaches
        // 64, so no gap shows.
        aP.Head(50 + s * 18, 82, 0, 1, 22, aInk);
        return;
    }
    if (aKind == "roundabout" || aKind == "roundabout-left") {
        aP.Ring(50, 44, 22, 9, aInk);
        aP.Line(50, 96, 50, 66, w, aInk);
        const double s = aKind == "roundabout" ? 1 : -1;
        // The way out is a fixed slant up to the side, without regard to a certain exit; the
        // numbered exits have pictures of their own.
        aP.Line(50 + s * 20, 36, 50 + s * 36, 20, w, aInk);
        aP.Head(50 + s * 46, 10, s, -1, 20, aInk);
        return;
    }
    if (aKind == "arrive") {
        aP.Line(50, 96, 50, 60, w, aInk);
        // A pole on the road's end with a chequered flag of three rows and four columns, its
        // squares 9 units wide.
        aP.Rect(46, 8, 52, 60, aInk);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                aP.Rect(52 + x * 9, 8 + y * 9, 61 + x * 9, 17 + y * 9, (x + y) % 2 ? KWhite : KBlack);
        return;
    }
    if (aKind == "depart") {
        aP.Disc(50, 78, 14, KGreen);
        aP.Line(50, 70, 50, 24, w, aInk);
        aP.Head(50, 6, 0, -1, 22, aInk);
        return;
    }
    if (aKind == "ferry") {
        // Uses the pictogram of the same name. The lookup throws if the table loses its "ship"
        // entry.
        const auto& ship = Pictograms().at("ship");
        ship(aP, aInk, aAccent);
        return;
    }
    if (aKind == "via") {
        aP.Rect(28, 10, 36, 92, aInk);
        aP.Poly({{36, 12}, {84, 26}, {36, 42}}, KBlue);
        return;
    }
    if (aKind == "motorway" || aKind == "leave-motorway") {
        // Fixed sign colours, not the theme's, as with the waypoint's blue flag above.
        aP.Rect(14, 20, 86, 90, KBlue, 4);
        aP.Polyline({{34, 84}, {34, 40}}, 8, KWhite);
        aP.Polyline({{66, 84}, {66, 40}}, 8, KWhite);
        // Leaving adds a yellow branch to the right; staying gets a white arrow head between the
        // two lanes.
        if (aKind == "leave-motorway") aP.Line(50, 60, 76, 30, 8, KYellow);
        else aP.Polyline({{42, 40}, {50, 28}, {58, 40}}, 6, KWhite);
        return;
    }
}

// ---- frame pieces -------------------------------------------------------------------

bool IsPiece(const std::string& aName) {
    // The names CanDraw lets through for pieces. A piece in this list without a branch in
    // DrawPiece would come out as the bare background.
    static const char* const KPieces[] = {"tl", "t", "tr", "l", "c", "r", "bl", "b", "br", "button", "button-pressed",
                                          "button-on", "box", "band", "band-bottom", "row", "plate", "highlight",
                                          "bar-left", "bar-mid", "bar-right", "tab-left", "tab-mid", "tab-right",
                                          "tab-sep", "track", "knob", "check-off", "check-on", "radio-off", "radio-on",
                                          "round", "round-on", "round-pressed", "edge", "section", "section-pressed",
                                          "badge", "frame", "panel", "panel-left", "panel-right", "sheet",
                                          "tab-left-off", "tab-mid-off", "tab-right-off"};
    return std::find(std::begin(KPieces), std::end(KPieces), aName) != std::end(KPieces);
}

void DrawPiece(CCanvas& aCanvas, int32_t aW, int32_t aH, const std::string& aName, const TScheme& aS) {
    TPainter p = TPainter::Stretched(aCanvas, aW, aH);
    const uint32_t frame = aS.iFrame, fill = aS.iPaper, accent = aS.iAccent;
    auto edge = [&](const TRect& aRect) { aCanvas.FillRectRgb(aRect, frame, 0); };
    // An eighth of the shorter side and one pixel at least: 48 x 32 gives 4, 6 x 6 gives 1.
    const int32_t t = std::max(1, std::min(aW, aH) / 8);  // border thickness
    if (aName.size() <= 2 && aName != "c") {
        // nine-slice pieces: the border runs along the outer sides
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH), fill, 0);
        // The first letter says top or bottom, the last left or right. "tl" gets both borders; a
        // single "t" is neither left nor right, so it gets the top border alone.
        const bool top = aName[0] == 't', bottom = aName[0] == 'b';
        const bool left = aName.back() == 'l', right = aName.back() == 'r';
        if (top) edge(TRect(0, 0, aW, t));
        if (bottom) edge(TRect(0, aH - t, aW, aH));
        if (left) edge(TRect(0, 0, t, aH));
        if (right) edge(TRect(aW - t, 0, aW, aH));
        return;
    }
    if (aName == "panel" || aName == "panel-left" || aName == "panel-right") {
        // A dialog's background without a theme: a dark slate panel that
        // white and yellow texts read on, framed; the two halves of a wide
        // screen's panel meet without a seam.
        // Lighter at the top, darker at the bottom, row by row: the halves
        // of a panel match along their seam.
        for (int32_t y = 0; y < aH; ++y) {
            // One channel of the row's colour, in whole numbers from the first row to the last.
            // Red runs from 74 to 36, so the middle row has 55. The max keeps a piece one row high
            // from dividing by zero.
            auto mix = [&](int32_t aShift) {
                const int32_t top = (0x4A5A78 >> aShift) & 0xFF, bottom = (0x242E42 >> aShift) & 0xFF;
                return uint32_t(top + (bottom - top) * y / std::max(1, aH - 1)) << aShift;
            };
            aCanvas.FillRectRgb(TRect(0, y, aW, y + 1), mix(16) | mix(8) | mix(0), 0);
        }
        // Whether the piece has an outer edge on that side. The undivided panel has both; a half
        // leaves out the side where it meets the other.
        const bool left = aName != "panel-right", right = aName != "panel-left";
        const uint32_t rim = 0x161C28, light = 0x6A7A98;
        aCanvas.FillRectRgb(TRect(0, 0, aW, 2), rim, 0);
        aCanvas.FillRectRgb(TRect(0, aH - 2, aW, aH), rim, 0);
        // The light line lies in the third row, just under the rim. On an open side it runs to the
        // very edge, so that it continues in the other half.
        aCanvas.FillRectRgb(TRect(left ? 2 : 0, 2, right ? aW - 2 : aW, 3), light, 0);
        if (left) aCanvas.FillRectRgb(TRect(0, 0, 2, aH), rim, 0);
        if (right) aCanvas.FillRectRgb(TRect(aW - 2, 0, aW, aH), rim, 0);
        return;
    }
    if (aName == "sheet") {
        // A panel's background that stretches to any size: the paper a
        // shade lighter at the top, a thin rim, a light line inside it.
        for (int32_t y = 0; y < aH; ++y) {
            // As in the panel, but worked out from the paper: a channel of 240 runs from 252 to
            // 230. The limits keep a channel from spilling into its neighbour once shifted.
            auto mix = [&](int32_t aShift) {
                const int32_t base = (fill >> aShift) & 0xFF;
                const int32_t top = std::min(255, base + 12), bottom = std::max(0, base - 10);
                return uint32_t(top + (bottom - top) * y / std::max(1, aH - 1)) << aShift;
            };
            aCanvas.FillRectRgb(TRect(0, y, aW, y + 1), mix(16) | mix(8) | mix(0), 0);
        }
        // The rim goes on last, over the ends of the rows.
        edge(TRect(0, 0, aW, 2));
        edge(TRect(0, aH - 2, aW, aH));
        edge(TRect(0, 0, 2, aH));
        edge(TRect(aW - 2, 0, aW, aH));
        return;
    }
    if (aName == "c" || aName == "plate") {
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH), fill, 0);
        return;
    }
    if (aName == "button" || aName == "button-pressed" || aName == "button-on" || aName == "box" ||
        aName == "highlight" || aName == "section" || aName == "section-pressed" || aName == "frame") {
        const bool pressed = aName == "button-pressed" || aName == "section-pressed";
        // Sections stand in a panel: a thin rim.
        const int32_t t = aName == "section" || aName == "section-pressed" ? 2 : std::max(1, std::min(aW, aH) / 8);
        // Pressed pieces take the second accent; a plain button looks like a switched-on one, both
        // in the accent. Boxes, sections and frames take the paper.
        const uint32_t body = pressed ? aS.iSecond : aName == "button-on" || aName == "highlight" ? accent
                              : aName == "box" || aName == "section" || aName == "frame" ? fill
                                                                                          : accent;
        // The whole piece in the frame's colour, then the body inset by t: the border is what the
        // body leaves uncovered.
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH), frame, 4);
        aCanvas.FillRectRgb(TRect(t, t, aW - t, aH - t), body, 3);
        if (aName != "frame") {
            // A lighter strip over the upper third of the body. The OR raises dark channels
            // without overflow: 0x336699 becomes 0x3377BB. A frame stays plain.
            aCanvas.FillRectRgb(TRect(t + 1, t + 1, aW - t - 1, t + 1 + (aH - 2 * t) / 3), 0xFFFFFF & (body | 0x333333), 2);
        }
        return;
    }
    if (aName == "band" || aName == "band-bottom" || aName == "row" || aName == "track" || aName == "edge") {
        // A row takes the paper as its first colour, the others the accent.
        aCanvas.FillRectGradient(TRect(0, 0, aW, aH), aName == "row" ? fill : accent, 0, -1);
        // The line goes on the side that faces the content: the bottom edge of "band", the top
        // edge of "band-bottom".
        if (aName == "band") edge(TRect(0, aH - 1, aW, aH));
        if (aName == "band-bottom") edge(TRect(0, 0, aW, 1));
        return;
    }
    if (aName == "bar-left" || aName == "bar-mid" || aName == "bar-right") {
        // The empty track of a progress bar: its fill is drawn over it.
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH), fill, 0);
        edge(TRect(0, 0, aW, 1));
        edge(TRect(0, aH - 1, aW, aH));
        // Only the outer ends are closed, so a middle piece can be repeated between them without
        // upright lines.
        if (aName == "bar-left") edge(TRect(0, 0, 1, aH));
        if (aName == "bar-right") edge(TRect(aW - 1, 0, aW, aH));
        return;
    }
    if (aName.rfind("tab-", 0) == 0) {
        // Tabs: the chosen one in the accent, the others in the paper.
        const bool off = aName.size() > 4 && aName.compare(aName.size() - 4, 4, "-off") == 0;
        const std::string part = off ? aName.substr(0, aName.size() - 4) : aName;
        // A separator is a solid strip of the frame's colour and gets no lines of its own.
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH), part == "tab-sep" ? frame : off ? fill : accent, 0);
        if (part != "tab-sep") edge(TRect(0, 0, aW, 1));
        if (part == "tab-left") edge(TRect(0, 0, 1, aH));
        if (part == "tab-right") edge(TRect(aW - 1, 0, aW, aH));
        // The tabs that are not chosen are closed at the foot; the chosen one is left open there.
        if (off) edge(TRect(0, aH - 1, aW, aH));
        return;
    }
    if (aName == "knob" || aName == "round" || aName == "round-on" || aName == "round-pressed" || aName == "badge") {
        const uint32_t body = aName == "round-on" ? aS.iSecond : aName == "round-pressed" ? Darker(accent) : accent;
        // A painter of its own on the unit square: the stretched one would turn the discs into
        // ellipses on a piece that is not square.
        TPainter q(aCanvas, aW, aH, 0.02);
        q.Disc(50, 50, 49, frame);
        q.Disc(50, 50, 44, body);
        return;
    }
    if (aName == "check-off" || aName == "check-on") {
        TPainter q(aCanvas, aW, aH, 0.06);
        q.Rect(4, 4, 96, 96, frame, 2);
        // The box is white in every theme, so the green tick has the same contrast by day and by
        // night.
        q.Rect(14, 14, 86, 86, 0xFFFFFF);
        if (aName == "check-on") q.Polyline({{22, 52}, {42, 72}, {80, 28}}, 14, KGreen);
        return;
    }
    if (aName == "radio-off" || aName == "radio-on") {
        TPainter q(aCanvas, aW, aH, 0.06);
        q.Disc(50, 50, 46, frame);
        q.Disc(50, 50, 38, 0xFFFFFF);
        // "On" differs from "off" by this inner disc alone, so the two line up when one replaces
        // the other.
        if (aName == "radio-on") q.Disc(50, 50, 22, accent);
        return;
    }
    (void)p;
}

// ---- road shields and flags ---------------------------------------------------------

bool IsShield(const std::string& aShape) {
    // A name has to be either one of the shapes drawn by hand in DrawShield or a key of its colour
    // table.
    static const char* const KShapes[] = {"green", "blue", "red", "white", "yellow", "brown", "interstate", "us",
                                          "state", "oval", "hexagon", "e-road", "national", "motorway"};
    return std::find(std::begin(KShapes), std::end(KShapes), aShape) != std::end(KShapes);
}

void DrawShield(CCanvas& aCanvas, int32_t aW, int32_t aH, const std::string& aShape) {
    TPainter p = TPainter::Stretched(aCanvas, aW, aH);
    if (aShape == "interstate") {
        // White shape first, then a smaller blue one, then red over the blue one's top. The white
        // left around the edge is the border.
        p.Poly({{4, 4}, {50, 14}, {96, 4}, {94, 60}, {50, 98}, {6, 60}}, KWhite);
        p.Poly({{10, 12}, {50, 22}, {90, 12}, {88, 58}, {50, 90}, {12, 58}}, 0x003399);
        p.Poly({{10, 12}, {50, 22}, {90, 12}, {90, 30}, {10, 30}}, KRed);
        return;
    }
    if (aShape == "us") {
        // The same outline twice, black and then smaller in white.
        p.Poly({{2, 2}, {98, 2}, {98, 40}, {50, 98}, {2, 40}}, KBlack);
        p.Poly({{8, 8}, {92, 8}, {92, 40}, {50, 90}, {8, 40}}, KWhite);
        return;
    }
    if (aShape == "oval" || aShape == "state") {
        // A black plate and a white one a pixel smaller on every side: a border of one pixel at
        // any size.
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH), KBlack, 4);
        aCanvas.FillRectRgb(TRect(1, 1, aW - 1, aH - 1), KWhite, 4);
        return;
    }
    if (aShape == "hexagon") {
        p.Poly({{20, 2}, {80, 2}, {98, 50}, {80, 98}, {20, 98}, {2, 50}}, KBlack);
        p.Poly({{23, 8}, {77, 8}, {92, 50}, {77, 92}, {23, 92}, {8, 50}}, KYellow);
        return;
    }
    static const std::map<std::string, uint32_t> fills = {
        {"green", KGreen}, {"e-road", KGreen}, {"blue", 0x003399}, {"motorway", 0x003399}, {"red", KRed},
        {"white", KWhite}, {"yellow", KYellow}, {"brown", KBrown}, {"national", KRed}};
    // Throws for a shape that is not in the table; IsShield's list has to keep in step with it.
    const uint32_t fill = fills.at(aShape);
    // Black around the light fills, white around the dark ones, so the inner line shows in both
    // cases.
    const uint32_t border = fill == KWhite || fill == KYellow ? KBlack : KWhite;
    // Three plates, each a pixel smaller: a black outer line, the border's colour, then the fill
    // from the third pixel on. The widths are in pixels, so they do not grow with the shield.
    aCanvas.FillRectRgb(TRect(0, 0, aW, aH), KBlack, 2);
    aCanvas.FillRectRgb(TRect(1, 1, aW - 1, aH - 1), border, 2);
    aCanvas.FillRectRgb(TRect(2, 2, aW - 2, aH - 2), fill, 2);
}

// A flag drawn in percent of its width (u) and of its height (v), so that
// one drawing serves every size the screens stretch it to. Discs, stars,
// slanted bands and the union are worked out in a square measure (v's
// percent on both axes) and so keep their shape on any flag.
class TFlagPainter {
public:
    using TPoints = std::vector<std::pair<double, double>>;

    // A 48 x 32 flag gives iAspect 0.667 and iPixel 3.125, as one of its 32 rows is 3.125 percent
    // of the height.
    TFlagPainter(CCanvas& aCanvas, int32_t aW, int32_t aH)
        : iP(TPainter::Stretched(aCanvas, aW, aH)), iAspect(double(aH) / aW), iPixel(100.0 / aH) {}

    // The flag's width in the square measure (150 on a 3:2 flag).
    double Wide() const { return 100 / iAspect; }

    void Fill(uint32_t aRgb) { iP.Fill(aRgb); }
    void Rect(double aU0, double aV0, double aU1, double aV1, uint32_t aRgb) { iP.Rect(aU0, aV0, aU1, aV1, aRgb); }
    // Bands top to bottom (or hoist to fly), in proportion to their weights.
    void HBands(const std::vector<uint32_t>& aColours, const std::vector<double>& aWeights = {}) { Bands(aColours, aWeights, false); }
    void VBands(const std::vector<uint32_t>& aColours, const std::vector<double>& aWeights = {}) { Bands(aColours, aWeights, true); }
    // A cross of the Nordic kind: a vertical bar from u0 to u1 and a
    // horizontal one from v0 to v1, across the whole flag.
    void Cross(double aU0, double aU1, double aV0, double aV1, uint32_t aRgb) {
        // Both bars in one colour. Call it twice, the second time narrower, for a cross with a
        // border.
        Rect(aU0, 0, aU1, 100, aRgb);
        Rect(0, aV0, 100, aV1, aRgb);
    }
    // A polygon in the square measure, cut to the box (x0, y0)-(x1, y1) of
    // that measure.
    void SquarePoly(const TPoints& aPoints, uint32_t aRgb, double aX0 = -1e9, double aY0 = -1e9, double aX1 = 1e9,
                    double aY1 = 1e9) {
        // Cutting is done in the square measure, before x is rescaled, since the box is given in
        // that measure too.
        TPoints clipped = ClipToBox(aPoints, aX0, aY0, aX1, aY1);
        // From the square measure to percent of the width: on a 3:2 flag x 150 becomes 100. y is
        // the same in both.
        for (auto& point : clipped) point.first *= iAspect;
        // A shape wholly outside its box comes back empty and is dropped here.
        if (clipped.size() >= 3) iP.Poly(clipped, aRgb);
    }
    // A band of thickness aThick (percent of the height) from one point to
    // another, both in the square measure, with square ends.
    void Band(double aX0, double aY0, double aX1, double aY1, double aThick, uint32_t aRgb, double aBoxX0 = -1e9,
              double aBoxY0 = -1e9, double aBoxX1 = 1e9, double aBoxY1 = 1e9) {
        // Unlike TPainter's Line it has no round ends, and its thickness holds in any direction,
        // because the square measure is not stretched.
        const double dx = aX1 - aX0, dy = aY1 - aY0, length = std::hypot(dx, dy);
        if (length <= 0) return;
        const double nx = -dy / length * aThick / 2, ny = dx / length * aThick / 2;
        SquarePoly({{aX0 + nx, aY0 + ny}, {aX1 + nx, aY1 + ny}, {aX1 - nx, aY1 - ny}, {aX0 - nx, aY0 - ny}}, aRgb, aBoxX0,
                   aBoxY0, aBoxX1, aBoxY1);
    }
    // A disc at (x, y) of the square measure, its radius in percent of the height.
    void Disc(double aX, double aY, double aR, uint32_t aRgb) {
        TPoints points;
        // Worked out as a polygon in the square measure, so it stays round on a flag of any
        // proportion.
        for (int32_t i = 0; i < 64; ++i) {
            const double a = 2 * KPi * i / 64;
            points.emplace_back(aX + aR * std::cos(a), aY + aR * std::sin(a));
        }
        SquarePoly(points, aRgb);
        // Adds a pixel for a disc that may lie between the pixel centres; for larger discs Dot
        // returns at once.
        Dot(aX, aY, aR, aRgb);
    }
    // A star of aPoints points, the first pointing up turned by aTurn radians;
    // too small to show its points, it is still a dot.
    void Star(double aX, double aY, double aR, uint32_t aRgb, int32_t aPoints = 5, double aTurn = 0, double aInner = 0.4) {
        TPoints points;
        for (int32_t i = 0; i < 2 * aPoints; ++i) {
            // Outer and inner corners in turn, a full round for any number of points. aInner is
            // the inner radius as a share of aR: 0.4 gives a sharp star, values near 0.6 a sun
            // with short rays.
            const double r = i % 2 ? aR * aInner : aR, a = -KPi / 2 + aTurn + i * KPi / aPoints;
            points.emplace_back(aX + r * std::cos(a), aY + r * std::sin(a));
        }
        SquarePoly(points, aRgb);
        // The smaller radius makes Dot step in for stars up to 2 pixels in radius: 2 x 0.6 is its
        // limit of 1.2.
        Dot(aX, aY, aR * 0.6, aRgb);
    }
    // The Union flag in the box (u0, v0)-(u1, v1) in percent: the blue
    // field, the white saltire with the red one counterchanged (the broad
    // white above the red at the hoist), the red cross bordered in white.
    void Union(double aU0, double aV0, double aU1, double aV1) {
        // The box comes in percent; the drawing needs the square measure, so x is divided by the
        // aspect while y stays.
        const double x0 = aU0 / iAspect, x1 = aU1 / iAspect, y0 = aV0, y1 = aV1;
        // The box is 30 units high and the widths below are whole units. On a full flag a unit is
        // 3.33, so the white saltire is 20 thick and the upright red bar 20 wide.
        const double unit = (y1 - y0) / 30, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        Rect(aU0, aV0, aU1, aV1, KUnionBlue);
        // Both diagonals are cut to the box, because their thickness would otherwise reach beyond
        // it into the rest of a flag that has the union as a canton.
        Band(x0, y0, x1, y1, 6 * unit, KWhite, x0, y0, x1, y1);
        Band(x0, y1, x1, y0, 6 * unit, KWhite, x0, y0, x1, y1);
        // Each red arm lies on the side of its diagonal that turns
        // anticlockwise about the centre, touching the diagonal's middle line.
        const std::pair<double, double> corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& corner : corners) {
            const double dx = corner.first - cx, dy = corner.second - cy, length = std::hypot(dx, dy);
            // anticlockwise on the screen, whose y grows downwards
            const double nx = dy / length * 2 * unit, ny = -dx / length * 2 * unit;
            // Runs 4 units past the corner; the cut at the box then gives the arm an end that
            // fills the corner instead of stopping short of it.
            const double fx = corner.first + dx / length * 4 * unit, fy = corner.second + dy / length * 4 * unit;
            SquarePoly({{cx, cy}, {fx, fy}, {fx + nx, fy + ny}, {cx + nx, cy + ny}}, KUnionRed, x0, y0, x1, y1);
        }
        // The upright cross goes over the diagonals: 10 units of white, then 6 of red, which
        // leaves a white border 2 units wide.
        SquarePoly({{cx - 5 * unit, y0}, {cx + 5 * unit, y0}, {cx + 5 * unit, y1}, {cx - 5 * unit, y1}}, KWhite, x0, y0, x1, y1);
        SquarePoly({{x0, cy - 5 * unit}, {x1, cy - 5 * unit}, {x1, cy + 5 * unit}, {x0, cy + 5 * unit}}, KWhite, x0, y0, x1, y1);
        SquarePoly({{cx - 3 * unit, y0}, {cx + 3 * unit, y0}, {cx + 3 * unit, y1}, {cx - 3 * unit, y1}}, KUnionRed, x0, y0, x1, y1);
        SquarePoly({{x0, cy - 3 * unit}, {x1, cy - 3 * unit}, {x1, cy + 3 * unit}, {x0, cy + 3 * unit}}, KUnionRed, x0, y0, x1, y1);
    }
    // A shape given in a unit box (x and y from -1 to 1, y down), laid at
    // (x, y) of the square measure with half-width aSx and half-height aSy;
    // aMirror adds its mirror image about x = 0 (the drawings give one half).
    void Shape(const TPoints& aUnit, double aX, double aY, double aSx, double aSy, uint32_t aRgb, bool aMirror = false) {
        TPoints points;
        // Scales first and moves after, so a negative x in the unit box lies to the left of aX.
        for (const auto& point : aUnit) points.emplace_back(aX + point.first * aSx, aY + point.second * aSy);
        if (aMirror) {
            // The mirrored points follow in reverse order, so the outline goes down one half and
            // up the other. A half that does not end at x = 0 is joined to its mirror image by a
            // straight side, as at the foot of the maple leaf's stem.
            for (auto it = aUnit.rbegin(); it != aUnit.rend(); ++it) points.emplace_back(aX - it->first * aSx, aY + it->second * aSy);
        }
        SquarePoly(points, aRgb);
    }

private:
    void Bands(const std::vector<uint32_t>& aColours, const std::vector<double>& aWeights, bool aVertical) {
        double total = 0;
        // A colour without a weight counts as 1, so no weights at all give equal bands.
        for (size_t i = 0; i < aColours.size(); ++i) total += i < aWeights.size() ? aWeights[i] : 1;
        double at = 0;
        for (size_t i = 0; i < aColours.size(); ++i) {
            // The end of one band is the start of the next, computed from the same number, so both
            // round to the same pixel. Weights {2, 1} put the border at 66.7 percent.
            const double next = at + (i < aWeights.size() ? aWeights[i] : 1);
            if (aVertical) Rect(100 * at / total, 0, 100 * next / total, 100, aColours[i]);
            else Rect(0, 100 * at / total, 100, 100 * next / total, aColours[i]);
            at = next;
        }
    }
    // A pixel at least where a small shape's centre falls, so that stars of
    // a pixel or two do not vanish between the pixel centres.
    void Dot(double aX, double aY, double aR, uint32_t aRgb) {
        // Steps in for small shapes only, up to 1.2 pixels in radius; on a flag 32 pixels high
        // that is a radius of 3.75 percent.
        if (aR > 1.2 * iPixel) return;
        const double u = aX * iAspect, v = aY;
        // A pixel's width in percent of the flag's width: 3.125 x 0.667, about 2.08, on a 48 x 32
        // flag, which is 100 / 48.
        const double pu = iPixel * iAspect;
        // Rounds down to the pixel that holds the centre, so the rectangle covers that one pixel
        // and does not straddle two.
        const double left = std::floor(u / pu) * pu, top = std::floor(v / iPixel) * iPixel;
        Rect(left, top, left + pu, top + iPixel, aRgb);
    }
    static TPoints ClipToBox(const TPoints& aPoints, double aX0, double aY0, double aX1, double aY1) {
        // Works on the outline edge by edge; the points left by one edge are the input of the
        // next. With the default limits of a thousand million nothing is cut and the outline comes
        // back as it was.
        TPoints out = aPoints;
        // Each edge of the box in turn: keep what lies inside, cut the rest.
        for (int32_t edge = 0; edge < 4 && !out.empty(); ++edge) {
            auto inside = [&](const std::pair<double, double>& p) {
                // The edges in order: left, right, top, bottom. A point on the edge counts as
                // inside.
                return edge == 0 ? p.first >= aX0 : edge == 1 ? p.first <= aX1 : edge == 2 ? p.second >= aY0 : p.second <= aY1;
            };
            auto cut = [&](const std::pair<double, double>& a, const std::pair<double, double>& b) {
                // Called only for a side with one end inside and one outside, so its ends differ
                // in the coordinate divided by and the divisor is not zero.
                const double t = edge == 0   ? (aX0 - a.first) / (b.first - a.first)
                                 : edge == 1 ? (aX1 - a.first) / (b.first - a.first)
                                 : edge == 2 ? (aY0 - a.second) / (b.second - a.second)
                                             : (aY1 - a.second) / (b.second - a.second);
                return std::pair<double, double>(a.first + t * (b.first - a.first), a.second + t * (b.second - a.second));
            };
            TPoints in;
            // out is emptied by the swap and filled afresh from in for the present edge.
            in.swap(out);
            for (size_t i = 0; i < in.size(); ++i) {
                const auto& a = in[i];
                const auto& b = in[(i + 1) % in.size()];
                // Keeps the start of a side if it is inside and adds the crossing if the side
                // passes the edge. The order of the outline is kept, as the fill needs it.
                if (inside(a)) out.push_back(a);
                if (inside(a) != inside(b)) out.push_back(cut(a, b));
            }
        }
        return out;
    }

public:
    // The colours of the union, shared by the flags that carry it.
    static constexpr uint32_t KUnionBlue = 0x012169, KUnionRed = 0xC8102E;

private:
    // Holds a reference to the canvas through its painter, so a flag painter must not outlive the
    // canvas.
    TPainter iP;
    double iAspect;  // height over width
    double iPixel;   // one pixel of the height, in percent
};

using F = TFlagPainter;
using TFlagDrawing = void (*)(TFlagPainter&);

// Flag colours (none of them the transparent key).
constexpr uint32_t KFlagRed = 0xD52B1E, KFlagNavy = 0x002F6C, KFlagSky = 0x74ACDF, KFlagGold = 0xFFCE00,
                   KFlagOrange = 0xFF883E, KFlagBrown = 0x8C5A2B, KFlagSpareGrey = 0xB4B4B4;

// The halves of shapes that several flags draw (x 0 to 1, y -1 to 1, y down).
// A double-headed eagle, spread.
const TFlagPainter::TPoints& EagleHalf() {
    // Starts and ends at x 0, so the mirrored half closes on it exactly. Kept as a static and
    // handed out by reference, as Shape only reads it.
    static const TFlagPainter::TPoints half = {
        {0.00, -0.40}, {0.10, -0.58}, {0.16, -0.86}, {0.30, -0.92}, {0.40, -0.82}, {0.28, -0.78}, {0.24, -0.56},
        {0.30, -0.50}, {0.52, -0.92}, {0.68, -0.80}, {0.92, -0.84}, {0.84, -0.62}, {1.00, -0.56}, {0.86, -0.40},
        {0.96, -0.26}, {0.74, -0.18}, {0.80, -0.04}, {0.46, -0.04}, {0.26, 0.10}, {0.30, 0.40}, {0.50, 0.56},
        {0.26, 0.56}, {0.34, 0.94}, {0.00, 0.76}};
    return half;
}
// A small escutcheon, rounded at the foot.
const TFlagPainter::TPoints& ShieldHalf() {
    // One half, from the middle of the top edge round to the foot. FlagShield draws it twice, and
    // some flags use it by itself.
    static const TFlagPainter::TPoints half = {{0.00, -1.00}, {1.00, -1.00}, {1.00, 0.30}, {0.80, 0.70}, {0.40, 0.94}, {0.00, 1.00}};
    return half;
}

// A shield at (x, y) of the square measure, its half-width aS: the
// field in aField with a border in aBorder.
void FlagShield(F& aF, double aX, double aY, double aS, uint32_t aBorder, uint32_t aField) {
    // The shield is 1.2 times as high as wide. The field on top takes 0.78 of the width and 0.8 of
    // the height, and what it leaves uncovered is the border.
    aF.Shape(ShieldHalf(), aX, aY, aS, aS * 1.2, aBorder, true);
    aF.Shape(ShieldHalf(), aX, aY, aS * 0.78, aS * 1.2 * 0.8, aField, true);
}

// The countries' flags, by code, simplified to what reads at 48 x 32.
const std::map<std::string, TFlagDrawing>& FlagDrawings() {
    // One function for each country code. They draw back to front, from field to charges, and
    // place charges in the square measure, where f.Wide() is the right-hand edge and 100 the foot.
    static const std::map<std::string, TFlagDrawing> drawings = {
        // western and northern Europe
        {"AUT", [](F& f) { f.HBands({0xC8102E, KWhite, 0xC8102E}); }},
        {"BEL", [](F& f) { f.VBands({KBlack, 0xFDDA24, 0xEF3340}); }},
        {"DNK", [](F& f) {
             f.Fill(0xC8102E);
             // The cross is given in parts of the flag's own proportions: 12 to 16 of 37 across
             // and 12 to 16 of 28 down.
             f.Cross(100.0 * 12 / 37, 100.0 * 16 / 37, 100.0 * 12 / 28, 100.0 * 16 / 28, KWhite);
         }},
        {"GBR", [](F& f) { f.Union(0, 0, 100, 100); }},
        {"FIN", [](F& f) {
             f.Fill(KWhite);
             f.Cross(100.0 * 5 / 18, 100.0 * 8 / 18, 100.0 * 4 / 11, 100.0 * 7 / 11, KFlagNavy);
         }},
        {"DEU", [](F& f) { f.HBands({KBlack, 0xDD0000, KFlagGold}); }},
        {"LIE", [](F& f) {
             f.HBands({0x002B7F, 0xCE1126});
             // the crown, in the upper hoist
             const double x = f.Wide() * 0.25;
             // Half a crown, mirrored: 9 to either side and 11 up, with its foot 6.6 below the
             // centre line at v 25.
             f.Shape({{0.00, -1.00}, {0.25, -0.30}, {0.60, -0.80}, {0.80, -0.20}, {1.00, -0.70}, {0.90, 0.60}, {0.00, 0.60}},
                     x, 25, 9, 11, 0xFFD83D, true);
         }},
        {"LUX", [](F& f) { f.HBands({0xEF3340, KWhite, 0x00A3E0}); }},
        {"NLD", [](F& f) { f.HBands({0xAE1C28, KWhite, 0x21468B}); }},
        {"NOR", [](F& f) {
             f.Fill(0xBA0C2F);
             f.Cross(100.0 * 6 / 22, 100.0 * 10 / 22, 100.0 * 6 / 16, 100.0 * 10 / 16, KWhite);
             // The same crossing point as the white one before it, but narrower by one part on
             // every side, so white remains as a border.
             f.Cross(100.0 * 7 / 22, 100.0 * 9 / 22, 100.0 * 7 / 16, 100.0 * 9 / 16, 0x00205B);
         }},
        {"SWE", [](F& f) {
             f.Fill(0x006AA7);
             f.Cross(100.0 * 5 / 16, 100.0 * 7 / 16, 100.0 * 4 / 10, 100.0 * 6 / 10, 0xFECC00);
         }},
        {"CHE", [](F& f) {
             f.Fill(0xDA291C);
             // the square flag's cross, its arms a sixth longer than broad
             const double x = f.Wide() / 2, arm = 100.0 * 10 / 32, half = 100.0 * 3 / 32;
             // Given in the square measure, so the arms are equally long on a flag that is not
             // square: 31.25 from the centre and 18.75 broad.
             f.SquarePoly({{x - half, 50 - arm}, {x + half, 50 - arm}, {x + half, 50 + arm}, {x - half, 50 + arm}}, KWhite);
             f.SquarePoly({{x - arm, 50 - half}, {x + arm, 50 - half}, {x + arm, 50 + half}, {x - arm, 50 + half}}, KWhite);
         }},
        {"IRL", [](F& f) { f.VBands({0x169B62, KWhite, KFlagOrange}); }},
        // eastern Europe
        {"ALB", [](F& f) {
             f.Fill(0xE41E20);
             f.Shape(EagleHalf(), f.Wide() / 2, 50, 30, 38, KBlack, true);
         }},
        {"BLR", [](F& f) {
             f.HBands({0xC8313E, 0x4AA657}, {2, 1});
             // the ornament at the hoist: red lozenges on white
             f.Rect(0, 0, 11, 100, KWhite);
             const double x = f.Wide() * 0.055;
             // Four lozenges centred on v 12.5, 37.5, 62.5 and 87.5, each 20 high, so 5 remain
             // between neighbours. Their x is the middle of the white strip.
             for (int32_t i = 0; i < 4; ++i) {
                 const double y = 12.5 + 25 * i;
                 f.SquarePoly({{x, y - 10}, {x + 5.5, y}, {x, y + 10}, {x - 5.5, y}}, 0xC8313E);
             }
         }},
        {"BIH", [](F& f) {
             f.Fill(0x002395);
             const double a = f.Wide() * 0.22, b = a + 100;
             // A triangle 100 wide and 100 high, so its long side slopes at 45 degrees on any
             // flag.
             f.SquarePoly({{a, 0}, {b, 0}, {b, 100}}, 0xFECB00);
             for (int32_t i = 0; i < 6; ++i) {
                 const double t = (i + 0.5) / 6;
                 // A point of the long side, at six even steps, moved 9 to the left and 2 down, so
                 // the stars stand beside the triangle.
                 f.Star(a + t * 100 - 9, t * 100 + 2, 6, KWhite);
             }
         }},
        {"HRV", [](F& f) {
             f.HBands({0xE0161F, KWhite, 0x171796});
             // the chequered shield over the middle, crowned in blue
             const double x = f.Wide() / 2, s = 14;
             f.Rect((x - s) / f.Wide() * 100, 22, (x + s) / f.Wide() * 100, 30, 0x3C7DC4);
             f.Shape(ShieldHalf(), x, 55, s, 25, KWhite, true);
             for (int32_t row = 0; row < 5; ++row) {
                 for (int32_t col = 0; col < 5; ++col) {
                     // Draws only the cells whose row and column add up to an even number; the
                     // white shield beneath supplies the others.
                     if ((row + col) % 2) continue;
                     const double cx = x - s + 2 * s * (col + 0.5) / 5, cy = 30 + 50 * (row + 0.5) / 5;
                     const double h = s / 5, v = 5;
                     // The shield narrows towards its foot, so the two outer cells of the last row
                     // would stick out beyond it.
                     if (row == 4 && (col == 0 || col == 4)) continue;
                     f.SquarePoly({{cx - h, cy - v}, {cx + h, cy - v}, {cx + h, cy + v}, {cx - h, cy + v}}, 0xE0161F);
                 }
             }
         }},
        {"CZE", [](F& f) {
             f.HBands({KWhite, 0xD7141A});
             // The point lies in the middle of the flag whatever its proportion; the triangle
             // covers parts of both bands.
             f.SquarePoly({{0, 0}, {f.Wide() / 2, 50}, {0, 100}}, 0x11457E);
         }},
        {"MKD", [](F& f) {
             f.Fill(0xD20000);
             const double x = f.Wide() / 2, w = f.Wide();
             // eight rays from the sun, broadening to the edges and corners
             const std::pair<double, double> tips[] = {{0, 0}, {x, 0}, {w, 0}, {w, 50}, {w, 100}, {x, 100}, {0, 100}, {0, 50}};
             for (const auto& tip : tips) {
                 const double dx = tip.first - x, dy = tip.second - 50, length = std::hypot(dx, dy);
                 // The ray starts as a point at the centre and is 18 wide at its far end, set at
                 // right angles to its direction. What passes the flag's edge is not seen.
                 const double nx = -dy / length * 9, ny = dx / length * 9;
                 f.SquarePoly({{x, 50}, {tip.first + nx, tip.second + ny}, {tip.first - nx, tip.second - ny}}, 0xFFE600);
             }
             // A red disc over the inner ends of the rays and a yellow one 4 smaller: the red ring
             // separates sun and rays.
             f.Disc(x, 50, 20, 0xD20000);
             f.Disc(x, 50, 16, 0xFFE600);
         }},
        {"MDA", [](F& f) {
             f.VBands({0x0046AE, 0xFFD200, 0xCC092F});
             // the brown eagle holding the red and blue shield
             const double x = f.Wide() / 2;
             f.Shape(EagleHalf(), x, 50, 18, 28, 0xB07E35, true);
             FlagShield(f, x, 56, 7, 0xB07E35, 0xCC092F);
             // This rectangle is in percent of the flag, hence x is divided by the width first; it
             // turns the lower part of the red field blue.
             f.Rect(x / f.Wide() * 100 - 4.5, 58, x / f.Wide() * 100 + 4.5, 66, 0x0046AE);
         }},
        {"MNE", [](F& f) {
             f.Fill(0xD3AE3B);
             // The red field is inset on the gold one, and the gold left around it is the border.
             f.Rect(4, 6, 96, 94, 0xC40308);
             f.Shape(EagleHalf(), f.Wide() / 2, 50, 28, 36, 0xD3AE3B, true);
         }},
        {"RUS", [](F& f) { f.HBands({KWhite, 0x0039A6, KFlagRed}); }},
        {"SRB", [](F& f) {
             f.HBands({0xC6363C, 0x0C4076, KWhite});
             // the crowned red shield with the white eagle, toward the hoist
             const double x = f.Wide() * 0.34;
             f.Shape({{0.0, -1.0}, {0.5, -0.6}, {1.0, -0.8}, {1.0, 0.0}, {0.0, 0.0}}, x, 22, 9, 9, 0xE0B040, true);
             FlagShield(f, x, 52, 12, 0xE0B040, 0xC6363C);
             f.Shape(EagleHalf(), x, 52, 8, 10, KWhite, true);
         }},
        {"SVN", [](F& f) {
             f.HBands({KWhite, 0x005DA4, 0xED1C24});
             // the blue shield with the white mountain, bordered red, in the upper hoist
             const double x = f.Wide() * 0.27;
             FlagShield(f, x, 38, 11, 0xED1C24, 0x005DA4);
             f.SquarePoly({{x - 8.5, 44}, {x - 4, 34}, {x - 1.5, 39}, {x, 28}, {x + 1.5, 39}, {x + 4, 34}, {x + 8.5, 44}, {x + 6, 52}, {x, 56}, {x - 6, 52}}, KWhite);
             // One star stands for the group in the shield's upper part, as several would run
             // together at this size.
             f.Star(x, 20, 3.5, 0xFFDD00);
         }},
        {"SVK", [](F& f) {
             f.HBands({KWhite, 0x0B4EA2, 0xEE1C25});
             // the white double cross on blue hills, on a red shield bordered white
             const double x = f.Wide() * 0.31;
             FlagShield(f, x, 48, 17, KWhite, 0xEE1C25);
             f.Band(x, 24, x, 66, 5, KWhite);
             f.Band(x - 8, 34, x + 8, 34, 4.5, KWhite);
             f.Band(x - 10.5, 46, x + 10.5, 46, 4.5, KWhite);
             // Drawn after the cross, so the hills cover its foot.
             f.Shape({{0.0, -0.5}, {0.4, -0.8}, {0.8, -0.4}, {0.8, 0.3}, {0.0, 1.0}}, x, 66, 15, 10, 0x0B4EA2, true);
         }},
        {"UKR", [](F& f) { f.HBands({0x0057B7, 0xFFD700}); }},
        // central and Baltic Europe
        {"BGR", [](F& f) { f.HBands({KWhite, 0x00966E, 0xD62612}); }},
        {"HUN", [](F& f) { f.HBands({0xCE2939, KWhite, 0x477050}); }},
        {"LTU", [](F& f) { f.HBands({0xFDB913, 0x006A44, 0xC1272D}); }},
        {"EST", [](F& f) { f.HBands({0x0072CE, KBlack, KWhite}); }},
        {"LVA", [](F& f) { f.HBands({0x9E3039, KWhite, 0x9E3039}, {2, 1, 2}); }},
        {"ROU", [](F& f) { f.VBands({0x002B7F, 0xFCD116, 0xCE1126}); }},
        {"POL", [](F& f) { f.HBands({KWhite, 0xDC143C}); }},
        // southern Europe
        {"AND", [](F& f) {
             f.VBands({0x10069F, 0xFEDF00, 0xD50032}, {8, 9, 8});
             // the quartered shield: gold and red
             const double x = f.Wide() / 2;
             FlagShield(f, x, 50, 12, 0xC7B37F, KWhite);
             // The four quarters are separate shapes without mirroring, because left and right
             // differ in colour: gold and red above, red and gold below. 9.4 and 14.4 follow the
             // shield's inner width and height.
             f.Shape({{0.0, -1.0}, {0.78, -1.0}, {0.78, 0.0}, {0.0, 0.0}}, x, 50, 9.4, 14.4, 0xFEDF00, false);
             f.Shape({{0.0, -1.0}, {-0.78, -1.0}, {-0.78, 0.0}, {0.0, 0.0}}, x, 50, 9.4, 14.4, 0xD50032, false);
             f.Shape({{0.0, 0.0}, {0.78, 0.0}, {0.62, 0.56}, {0.0, 0.76}}, x, 50, 9.4, 14.4, 0xD50032, false);
             f.Shape({{0.0, 0.0}, {-0.78, 0.0}, {-0.62, 0.56}, {0.0, 0.76}}, x, 50, 9.4, 14.4, 0xFEDF00, false);
         }},
        {"CAT", [](F& f) {
             f.HBands({0xFCDD09, 0xDA121A, 0xFCDD09, 0xDA121A, 0xFCDD09, 0xDA121A, 0xFCDD09, 0xDA121A, 0xFCDD09});
         }},
        {"FRA", [](F& f) { f.VBands({0x0055A4, KWhite, 0xEF4135}); }},
        {"GIB", [](F& f) {
             f.HBands({KWhite, 0xDA000C}, {2, 1});
             // the red castle of three towers, the gold key hanging below it
             const double x = f.Wide() / 2;
             const uint32_t red = 0xDA000C;
             f.SquarePoly({{x - 30, 64}, {x - 30, 42}, {x + 30, 42}, {x + 30, 64}}, red);
             for (int32_t i = -1; i <= 1; ++i) {
                 // The middle tower is broader and higher than the two at its sides: 16 wide from
                 // v 12 against 13 wide from v 22. All three stand on the wall at v 42.
                 const double tx = x + i * 22, half = i == 0 ? 8 : 6.5, top = i == 0 ? 12 : 22;
                 f.SquarePoly({{tx - half, 42}, {tx - half, top}, {tx + half, top}, {tx + half, 42}}, red);
             }
             f.Band(x, 70, x, 90, 4, 0xF8D80C);
             f.Disc(x, 74, 5, 0xF8D80C);
         }},
        {"GRC", [](F& f) {
             f.HBands({0x0D5EAF, KWhite, 0x0D5EAF, KWhite, 0x0D5EAF, KWhite, 0x0D5EAF, KWhite, 0x0D5EAF});
             // the canton, five stripes square, with its white cross
             const double side = 100.0 * 5 / 9;
             // Square in the square measure, so its side equals five stripes and its lower edge
             // meets the border of the fifth stripe.
             f.SquarePoly({{0, 0}, {side, 0}, {side, side}, {0, side}}, 0x0D5EAF);
             const double s = 100.0 / 9;
             // The bars are one stripe thick and lie on the third of the five parts, which centres
             // the cross in the canton.
             f.SquarePoly({{2 * s, 0}, {3 * s, 0}, {3 * s, side}, {2 * s, side}}, KWhite);
             f.SquarePoly({{0, 2 * s}, {side, 2 * s}, {side, 3 * s}, {0, 3 * s}}, KWhite);
         }},
        {"ITA", [](F& f) { f.VBands({0x009246, KWhite, 0xCE2B37}); }},
        // red over white, as Indonesia's, but its own deeper red
        {"MCO", [](F& f) { f.HBands({0xCE1126, KWhite}); }},
        {"PRT", [](F& f) {
             f.VBands({0x006600, 0xDA291C}, {2, 3});
             // the armillary sphere on the line between, the shield on it
             const double x = f.Wide() * 0.4;
             // Gold disc and a smaller one in the colour of the fly leave a ring 6 wide; the level
             // band across it suggests the sphere.
             f.Disc(x, 50, 27, 0xFFE900);
             f.Disc(x, 50, 21, 0xDA291C);
             f.Band(x - 25, 50, x + 25, 50, 4, 0xFFE900);
             FlagShield(f, x, 50, 12, KWhite, 0xDA291C);
             // Shields within shields, each smaller: white, red, white and blue.
             f.Shape(ShieldHalf(), x, 50, 5.5, 7.5, KWhite, true);
             f.Shape(ShieldHalf(), x, 50, 2.8, 4.2, 0x003399, true);
         }},
        {"SMR", [](F& f) {
             f.HBands({KWhite, 0x5EB6E4});
             // the shield of the three towers in its gold border
             const double x = f.Wide() / 2;
             FlagShield(f, x, 50, 13, 0xE0B53A, 0x5EB6E4);
             // Three upright bars 6 apart, centred on the shield.
             for (int32_t i = -1; i <= 1; ++i) f.Band(x + i * 6, 38, x + i * 6, 58, 3.5, KWhite);
             f.Shape({{0.0, -1.0}, {0.5, -0.6}, {1.0, -0.8}, {1.0, 0.0}, {0.0, 0.0}}, x, 28, 9, 9, 0xE0B53A, true);
         }},
        {"ESP", [](F& f) {
             f.HBands({0xAA151B, 0xF1BF00, 0xAA151B}, {1, 2, 1});
             // the crowned shield toward the hoist, between its pillars
             const double x = f.Wide() * 0.33;
             f.Shape({{0.0, -1.0}, {0.5, -0.6}, {1.0, -0.8}, {1.0, 0.0}, {0.0, 0.0}}, x, 33, 7, 6, 0xC8A000, true);
             FlagShield(f, x, 53, 9, 0xC8A000, 0xAA151B);
             // Only the upper right quarter of the red field is turned gold, hence no mirroring.
             f.Shape({{0.0, -1.0}, {0.78, -1.0}, {0.78, 0.0}, {0.0, 0.0}}, x, 53, 9, 10.8, 0xF1BF00, false);
             f.Band(x - 14, 40, x - 14, 66, 3, 0x9C9C9C);
             f.Band(x + 14, 40, x + 14, 66, 3, 0x9C9C9C);
         }},
        {"VAT", [](F& f) {
             f.VBands({0xFFE000, KWhite});
             // the crossed keys under the tiara, in the white half
             const double x = f.Wide() * 0.75;
             f.Band(x - 14, 78, x + 12, 40, 4, 0xC8A000);
             f.Band(x + 14, 78, x - 12, 40, 4, 0x9C9C9C);
             f.Disc(x - 14, 78, 5, 0xC8A000);
             f.Disc(x + 14, 78, 5, 0x9C9C9C);
             f.Shape({{0.0, -1.0}, {0.5, -0.8}, {0.8, -0.2}, {1.0, 1.0}, {0.0, 1.0}}, x, 26, 7, 12, 0xC8A000, true);
         }},
        {"MLT", [](F& f) {
             f.VBands({KWhite, 0xCF142B});
             // the George Cross in the upper hoist, edged red
             const double x = f.Wide() * 0.13, y = 17;
             // Red bars first, a little longer and thicker than the grey ones to follow, so a red
             // edge remains around the cross.
             f.Band(x - 8, y, x + 8, y, 8, 0xCF142B);
             f.Band(x, y - 8, x, y + 8, 8, 0xCF142B);
             f.Band(x - 7, y, x + 7, y, 5, 0xB0B0B0);
             f.Band(x, y - 7, x, y + 7, 5, 0xB0B0B0);
         }},
        {"CYP", [](F& f) {
             f.Fill(KWhite);
             // the copper island above two olive branches
             const double x = f.Wide() / 2;
             f.SquarePoly({{x - 40, 44}, {x - 28, 36}, {x - 6, 34}, {x + 12, 28}, {x + 26, 22}, {x + 44, 10}, {x + 34, 26},
                           {x + 20, 36}, {x + 16, 48}, {x - 4, 58}, {x - 22, 56}, {x - 34, 52}},
                          0xD57800);
             f.Band(x - 26, 72, x - 4, 80, 4, 0x4E5B31);
             f.Band(x + 26, 72, x + 4, 80, 4, 0x4E5B31);
             for (int32_t i = 0; i < 3; ++i) {
                 // The leaves step inwards and down along the branches, the left and the right
                 // side mirrored about x.
                 f.Disc(x - 22 + i * 7, 70 + i * 3, 2.5, 0x4E5B31);
                 f.Disc(x + 22 - i * 7, 70 + i * 3, 2.5, 0x4E5B31);
             }
         }},
        // southern Africa
        {"AGO", [](F& f) {
             f.HBands({0xCC092F, KBlack});
             // the half cog-wheel, the machete across it and the star
             const double x = f.Wide() / 2;
             f.Disc(x, 50, 24, 0xFFCB00);
             f.Disc(x, 50, 17, 0xCC092F);
             // Paints the lower half black again, which leaves the upper half of the ring. The
             // tooth, the blade and the star have to come after it.
             f.SquarePoly({{x - 30, 50}, {x + 30, 50}, {x + 30, 80}, {x - 30, 80}}, KBlack);
             f.SquarePoly({{x - 24, 50}, {x - 17, 50}, {x - 14, 66}, {x - 20, 70}}, 0xFFCB00);
             f.Band(x - 10, 30, x + 18, 70, 5, 0xFFCB00);
             f.Star(x - 4, 45, 8, 0xFFCB00);
         }},
        // the north of Africa: the voices of Darija
        {"MAR", [](F& f) {
             f.Fill(0xC1272D);
             // the green pentagram, an interlaced outline drawn as its five strokes
             const double x = f.Wide() / 2;
             std::pair<double, double> tips[5];
             // The five tips first, 72 degrees apart with one straight up; the strokes need them
             // complete, as they join tips that are not neighbours.
             for (int32_t i = 0; i < 5; ++i) {
                 const double a = -KPi / 2 + 2 * KPi * i / 5;
                 tips[i] = {x + 31 * std::cos(a), 53 + 31 * std::sin(a)};
             }
             for (int32_t i = 0; i < 5; ++i) {
                 const auto& from = tips[i];
                 // Joins a tip to the next but one: 0 to 2, 1 to 3 and so on to 4 to 1, which
                 // gives the five crossing strokes.
                 const auto& to = tips[(i + 2) % 5];
                 f.Band(from.first, from.second, to.first, to.second, 5.5, 0x006233);
             }
         }},
        {"BWA", [](F& f) { f.HBands({0x75AADB, KWhite, KBlack, KWhite, 0x75AADB}, {9, 1, 4, 1, 9}); }},
        {"LSO", [](F& f) {
             f.HBands({0x00209F, KWhite, 0x009543}, {3, 4, 3});
             // the black hat in the white
             const double x = f.Wide() / 2;
             f.SquarePoly({{x - 14, 64}, {x - 4, 46}, {x - 2, 36}, {x + 2, 36}, {x + 4, 46}, {x + 14, 64}}, KBlack);
         }},
        {"MWI", [](F& f) {
             f.HBands({KBlack, 0xCE1126, 0x339E35});
             // the rising red sun in the black
             const double x = f.Wide() / 2;
             for (int32_t i = 0; i <= 10; ++i) {
                 const double a = KPi * i / 10;
                 // Eleven rays over a half circle, the first and last level. The box ends at v
                 // 33.4, so the level rays do not reach into the red band.
                 f.Band(x, 33, x - 24 * std::cos(a), 33 - 24 * std::sin(a), 2.5, 0xCE1126, 0, 0, 1e9, 33.4);
             }
             // Its colour is that of the band below, so the lower half melts into it and the sun
             // seems to rise.
             f.Disc(x, 33, 13, 0xCE1126);
         }},
        {"MOZ", [](F& f) {
             f.HBands({0x007168, KWhite, KBlack, KWhite, 0xFCE100}, {6, 1, 6, 1, 6});
             f.SquarePoly({{0, 0}, {f.Wide() * 0.42, 50}, {0, 100}}, 0xD21034);
             f.Star(f.Wide() * 0.14, 50, 16, 0xFCE100);
             f.Band(f.Wide() * 0.14 - 7, 58, f.Wide() * 0.14 + 7, 44, 2.5, KBlack);
         }},
        {"NAM", [](F& f) {
             const double w = f.Wide();
             // Two triangles that meet along the diagonal; the broad bands drawn next cover their
             // meeting line.
             f.SquarePoly({{0, 0}, {w, 0}, {0, 100}}, 0x003580);
             f.SquarePoly({{w, 0}, {w, 100}, {0, 100}}, 0x009543);
             f.Band(0, 100, w, 0, 36, KWhite, 0, 0, w, 100);
             // Narrower than the white by 10, which leaves 5 of white on either side. Both are cut
             // to the flag.
             f.Band(0, 100, w, 0, 26, 0xD21034, 0, 0, w, 100);
             f.Star(w * 0.17, 25, 14, 0xFFCE00, 12, 0, 0.62);
             // A blue disc and a smaller gold one over the star's middle leave a blue ring between
             // sun and rays.
             f.Disc(w * 0.17, 25, 6.5, 0x003580);
             f.Disc(w * 0.17, 25, 5, 0xFFCE00);
         }},
        {"ZAF", [](F& f) {
             const double w = f.Wide(), fork = w * 0.37;
             f.HBands({0xE03C31, 0x001489});
             // the green Y bordered in white, the black triangle bordered gold
             f.Band(0, 0, fork, 50, 32, KWhite, 0, 0, w, 100);
             // The whole white shape goes down before any green, so that where arm and bar meet
             // the white border does not cross the green.
             f.Band(0, 100, fork, 50, 32, KWhite, 0, 0, w, 100);
             f.Rect(fork / w * 100, 34, 100, 66, KWhite);
             f.Band(0, 0, fork, 50, 20, 0x007749, 0, 0, w, 100);
             f.Band(0, 100, fork, 50, 20, 0x007749, 0, 0, w, 100);
             // Begins 2 percent before the fork, overlapping the slanted arms, so that no white
             // shows through at the joint.
             f.Rect(fork / w * 100 - 2, 40, 100, 60, 0x007749);
             // The gold triangle is larger than the black one after it by about the width of the
             // edge wanted; both lie over the green arms.
             f.SquarePoly({{0, 12}, {fork * 0.88, 50}, {0, 88}}, 0xFFB81C);
             f.SquarePoly({{0, 22}, {fork * 0.66, 50}, {0, 78}}, KBlack);
         }},
        {"SWZ", [](F& f) {
             f.HBands({0x3E5EB9, 0xFFD900, 0xB10C0C, 0xFFD900, 0x3E5EB9}, {3, 1, 8, 1, 3});
             // the shield lying across the red: white on the hoist side, black on the fly
             const double x = f.Wide() / 2;
             f.Band(x - 34, 50, x + 34, 50, 3, 0xE0C060);
             f.Disc(x, 50, 18, KWhite);
             // Covers the right half of the white disc with the colour of the band, ready for the
             // black half.
             f.SquarePoly({{x, 30}, {x + 40, 30}, {x + 40, 70}, {x, 70}}, 0xB10C0C);
             TFlagPainter::TPoints half;
             for (int32_t i = 0; i <= 16; ++i) {
                 // Half a circle from straight up over the right to straight down; Poly closes it
                 // along the middle line.
                 const double a = -KPi / 2 + KPi * i / 16;
                 half.emplace_back(x + 18 * std::cos(a), 50 + 18 * std::sin(a));
             }
             f.SquarePoly(half, KBlack);
         }},
        {"ZMB", [](F& f) {
             f.Fill(0x198A00);
             f.Rect(70, 38, 80, 100, 0xDE2010);
             f.Rect(80, 38, 90, 100, KBlack);
             f.Rect(90, 38, 100, 100, 0xEF7D00);
             f.Shape(EagleHalf(), f.Wide() * 0.85, 20, 11, 12, 0xEF7D00, true);
         }},
        {"ZWE", [](F& f) {
             f.HBands({0x319208, 0xFFD200, 0xDE2010, KBlack, 0xDE2010, 0xFFD200, 0x319208});
             // The black triangle is drawn 6 larger than the white one, up to beyond the top and
             // bottom edges, so that black lines remain along its two slanted sides.
             f.SquarePoly({{0, -3}, {56, 50}, {0, 103}}, KBlack);
             f.SquarePoly({{0, 3}, {50, 50}, {0, 97}}, KWhite);
             f.Star(17, 50, 13, 0xDE2010);
             f.Shape({{0.0, -1.0}, {0.5, -0.8}, {0.4, 0.2}, {0.6, 1.0}, {0.0, 1.0}}, 17, 50, 3.5, 7, 0xFFD200, true);
         }},
        // the Americas
        {"ARG", [](F& f) {
             f.HBands({KFlagSky, KWhite, KFlagSky});
             f.Star(f.Wide() / 2, 50, 14, 0xF6B40E, 16, 0, 0.6);
             f.Disc(f.Wide() / 2, 50, 8, 0xF6B40E);
         }},
        {"BRA", [](F& f) {
             f.Fill(0x009C3B);
             const double w = f.Wide(), x = w / 2;
             f.SquarePoly({{w * 0.085, 50}, {x, 11}, {w * 0.915, 50}, {x, 89}}, 0xFFDF00);
             f.Disc(x, 50, 25, 0x002776);
             // The band crosses the disc from edge to edge and slopes down to the right, 12 over a
             // width of 48.
             f.Band(x - 24, 44, x + 24, 56, 5, KWhite);
             f.Star(x - 6, 64, 2.5, KWhite);
             f.Star(x + 8, 62, 2.5, KWhite);
         }},
        {"CAN", [](F& f) {
             f.VBands({0xD80621, KWhite, 0xD80621}, {1, 2, 1});
             // the maple leaf on its stem: eleven points
             f.Shape({{0.00, -1.00}, {0.17, -0.68}, {0.33, -0.76}, {0.26, -0.24}, {0.56, -0.52}, {0.62, -0.36}, {0.94, -0.44},
                      {0.84, -0.12}, {0.98, 0.00}, {0.58, 0.30}, {0.66, 0.50}, {0.08, 0.42}, {0.08, 0.86}},
                     f.Wide() / 2, 50, 33, 40, 0xD80621, true);
         }},
        {"CHL", [](F& f) {
             f.HBands({KWhite, 0xD52B1E});
             // As wide as it is high in the square measure: the upper half's height on both sides.
             f.SquarePoly({{0, 0}, {50, 0}, {50, 50}, {0, 50}}, 0x0039A6);
             f.Star(25, 25, 12, KWhite);
         }},
        {"MEX", [](F& f) {
             f.VBands({0x006847, KWhite, 0xCE1126});
             // the eagle on its cactus in a wreath
             const double x = f.Wide() / 2;
             // The white disc is smaller by 2 and set 2 higher. At the top the two edges touch, at
             // the foot 4 of green remain: a wreath open upwards.
             f.Disc(x, 54, 17, 0x6E8B3D);
             f.Disc(x, 52, 15, KWhite);
             // Without the mirror only the right half of the spread eagle is drawn, which gives a
             // bird seen from the side.
             f.Shape(EagleHalf(), x, 44, 11, 14, KFlagBrown, false);
             f.Band(x - 4, 58, x + 6, 58, 4, 0x4E7A27);
         }},
        {"PRI", [](F& f) {
             f.HBands({0xE92228, KWhite, 0xE92228, KWhite, 0xE92228});
             // The point lies at 43 percent of the width, at mid-height, over the middle stripe.
             f.SquarePoly({{0, 0}, {f.Wide() * 0.43, 50}, {0, 100}}, 0x0050F0);
             f.Star(f.Wide() * 0.15, 50, 14, KWhite);
         }},
        {"USA", [](F& f) {
             f.HBands({0xB22234, KWhite, 0xB22234, KWhite, 0xB22234, KWhite, 0xB22234, KWhite, 0xB22234, KWhite, 0xB22234,
                       KWhite, 0xB22234});
             // the canton of seven stripes and two fifths of the width; its
             // stars in nine rows of six and five
             const double h = 100.0 * 7 / 13, w = f.Wide() * 0.4;
             f.SquarePoly({{0, 0}, {w, 0}, {w, h}, {0, h}}, 0x3C3B6E);
             for (int32_t row = 0; row < 9; ++row) {
                 for (int32_t col = row % 2; col < 12; col += 2) {
                     f.Star(w * (col + 1) / 13, h * (row + 1) / 10, h / 16, KWhite);
                 }
             }
         }},
        {"VIR", [](F& f) {
             f.Fill(KWhite);
             // the gold eagle between a blue V and I
             const double x = f.Wide() / 2;
             // The eagle comes first and the shield on its breast after it; the letters at the
             // sides are made of plain bands.
             f.Shape(EagleHalf(), x, 48, 24, 30, 0xF2C300, true);
             FlagShield(f, x, 54, 8, KWhite, 0x0F3A8C);
             f.Band(x - 46, 32, x - 39, 62, 4, 0x0F3A8C);
             f.Band(x - 32, 32, x - 39, 62, 4, 0x0F3A8C);
             f.Band(x + 40, 32, x + 40, 62, 4, 0x0F3A8C);
         }},
        {"URY", [](F& f) {
             f.HBands({KWhite, 0x0038A8, KWhite, 0x0038A8, KWhite, 0x0038A8, KWhite, 0x0038A8, KWhite});
             const double side = 100.0 * 5 / 9;
             // White over the stripes, as high as five of the nine, so that the sun stands on a
             // clear ground.
             f.SquarePoly({{0, 0}, {side, 0}, {side, side}, {0, side}}, KWhite);
             f.Star(side / 2, side / 2, 20, 0xFCD116, 16, 0, 0.55);
             f.Disc(side / 2, side / 2, 9, 0xFCD116);
         }},
        // Asia, the Pacific and Turkey
        {"AUS", [](F& f) {
             f.Fill(F::KUnionBlue);
             // The box is in percent, so 0 to 50 both ways is a quarter of any flag; the union is
             // fitted to the proportions of that box.
             f.Union(0, 0, 50, 50);
             const double w = f.Wide();
             // Seven points for the large star and four of the others; the small one further down
             // keeps the default of five.
             f.Star(w * 0.25, 75, 13, KWhite, 7);
             f.Star(w * 0.75, 84, 7, KWhite, 7);
             f.Star(w * 0.625, 46, 7, KWhite, 7);
             f.Star(w * 0.75, 16, 7, KWhite, 7);
             f.Star(w * 0.87, 38, 7, KWhite, 7);
             f.Star(w * 0.80, 56, 4, KWhite);
         }},
        {"CHN", [](F& f) {
             f.Fill(0xEE1C25);
             // A thirtieth of the width, so the stars sit on a grid of their own: the large one at
             // 5 parts across and 25 percent down.
             const double u = f.Wide() / 30;
             f.Star(5 * u, 25, 15, 0xFFFF00);
             // The last number turns the star in radians clockwise, so that it does not stand
             // upright.
             f.Star(10 * u, 10, 5, 0xFFFF00, 5, 0.9);
             f.Star(12 * u, 20, 5, 0xFFFF00, 5, 0.4);
             f.Star(12 * u, 35, 5, 0xFFFF00, 5, 0);
             f.Star(10 * u, 45, 5, 0xFFFF00, 5, 0.9);
         }},
        {"HKG", [](F& f) {
             f.Fill(0xDE2910);
             // the white five-petalled flower
             const double x = f.Wide() / 2;
             for (int32_t i = 0; i < 5; ++i) {
                 const double a = -KPi / 2 + 2 * KPi * i / 5;
                 // Five discs of radius 13 on a circle of 16, overlapping to make one flower.
                 f.Disc(x + 16 * std::cos(a), 50 + 16 * std::sin(a), 13, KWhite);
             }
             f.Disc(x, 50, 7, KWhite);
             for (int32_t i = 0; i < 5; ++i) {
                 // Half a radian away from the petals' middles; the red lines divide the white
                 // shape from the centre outwards.
                 const double a = -KPi / 2 + 2 * KPi * i / 5 + 0.5;
                 f.Band(x, 50, x + 26 * std::cos(a), 50 + 26 * std::sin(a), 2.5, 0xDE2910);
             }
         }},
        {"MYS", [](F& f) {
             std::vector<uint32_t> stripes;
             // Fourteen stripes of equal height, red first, so the last one is white.
             for (int32_t i = 0; i < 14; ++i) stripes.push_back(i % 2 ? KWhite : 0xCC0001);
             f.HBands(stripes);
             // the canton of eight stripes and half the width: the crescent and the star
             const double h = 100.0 * 8 / 14, w = f.Wide() / 2;
             f.SquarePoly({{0, 0}, {w, 0}, {w, h}, {0, h}}, 0x010066);
             f.Disc(w * 0.38, h / 2, 21, 0xFFCC00);
             // A second disc in the canton's colour, smaller and further to the right, leaves the
             // crescent of the first.
             f.Disc(w * 0.46, h / 2, 17.5, 0x010066);
             f.Star(w * 0.72, h / 2, 15, 0xFFCC00, 14, 0, 0.5);
         }},
        {"NZL", [](F& f) {
             f.Fill(F::KUnionBlue);
             f.Union(0, 0, 50, 50);
             const double w = f.Wide();
             const double stars[][3] = {{0.75, 84, 8}, {0.75, 22, 7}, {0.64, 46, 6.5}, {0.88, 40, 6.5}};
             for (const auto& star : stars) {
                 // The white star is 2.2 larger than the red one laid on it, and what it shows
                 // around the edge is the border.
                 f.Star(w * star[0], star[1], star[2] + 2.2, KWhite);
                 f.Star(w * star[0], star[1], star[2], 0xC8102E);
             }
         }},
        {"SGP", [](F& f) {
             f.HBands({0xEF3340, KWhite});
             // the white crescent and its five stars in the upper hoist
             const double w = f.Wide();
             f.Disc(w * 0.22, 25, 18, KWhite);
             // In the red of the upper band and moved towards the fly, so that a crescent open to
             // the right remains.
             f.Disc(w * 0.26, 25, 16, 0xEF3340);
             for (int32_t i = 0; i < 5; ++i) {
                 // The stars' centres make a pentagon of radius 8 with one corner straight up.
                 const double a = -KPi / 2 + 2 * KPi * i / 5;
                 f.Star(w * 0.30 + 8 * std::cos(a), 25 + 8 * std::sin(a), 3.5, KWhite);
             }
         }},
        {"TWN", [](F& f) {
             f.Fill(0xE00000);
             // the blue canton with the white sun of twelve rays
             const double w = f.Wide() / 2;
             f.SquarePoly({{0, 0}, {w, 0}, {w, 50}, {0, 50}}, 0x000095);
             f.Star(w / 2, 25, 19, KWhite, 12, 0, 0.55);
             // Canton blue to radius 10 and white to 8.5: a thin blue ring parts the sun from its
             // rays.
             f.Disc(w / 2, 25, 10, 0x000095);
             f.Disc(w / 2, 25, 8.5, KWhite);
         }},
        {"TUR", [](F& f) {
             f.Fill(0xE30A17);
             const double w = f.Wide();
             f.Disc(w * 0.36, 50, 25, KWhite);
             f.Disc(w * 0.40, 50, 20, 0xE30A17);
             // Turned a quarter against the clock, so that the first point faces the crescent on
             // the left.
             f.Star(w * 0.55, 50, 12.5, KWhite, 5, -KPi / 2);
         }},
        {"JPN", [](F& f) {
             f.Fill(KWhite);
             // the red disc, three fifths of the height across, in the centre
             f.Disc(f.Wide() / 2, 50, 30, 0xBC002D);
         }},
        {"THA", [](F& f) { f.HBands({0xA51931, KWhite, 0x2D2A4A, KWhite, 0xA51931}, {1, 1, 2, 1, 1}); }},
        {"BRN", [](F& f) {
             f.Fill(0xF7E017);
             // the white and black bands from the upper hoist, the red crest
             const double w = f.Wide();
             // Slanted strips with upright ends. Corners below 100, as in the black one, lie
             // outside the picture and their rows are left out by the fill.
             f.SquarePoly({{0, 10}, {0, 36}, {w, 86}, {w, 60}}, KWhite);
             f.SquarePoly({{0, 36}, {0, 54}, {w, 104}, {w, 86}}, KBlack);
             const double x = w / 2;
             f.Disc(x, 52, 15, 0xCF1126);
             // Flag yellow, smaller and set 6 higher: of the red disc a crescent open upwards
             // remains.
             f.Disc(x, 46, 13, 0xF7E017);
             f.Band(x, 28, x, 68, 4, 0xCF1126);
             f.Band(x - 12, 40, x - 4, 30, 4, 0xCF1126);
             f.Band(x + 12, 40, x + 4, 30, 4, 0xCF1126);
             f.Band(x - 12, 70, x + 12, 70, 4, 0xCF1126);
         }},
        // white over red, as Monaco's, but its own brighter red
        {"IDN", [](F& f) { f.HBands({0xE70011, KWhite}); }},
        {"MAC", [](F& f) {
             f.Fill(0x00785E);
             // the white lotus over the bridge and the water, five gold stars above
             const double x = f.Wide() / 2;
             f.Shape({{0.0, -1.0}, {0.25, -0.2}, {0.0, 0.5}}, x, 48, 8, 14, KWhite, true);
             // The side petals lean outwards and are separate shapes, as mirroring one would also
             // join it to its image across the middle.
             f.Shape({{0.1, 0.5}, {0.45, -0.6}, {0.7, 0.5}}, x, 48, 20, 14, KWhite, false);
             f.Shape({{-0.1, 0.5}, {-0.45, -0.6}, {-0.7, 0.5}}, x, 48, 20, 14, KWhite, false);
             f.Band(x - 16, 62, x + 16, 62, 3, KWhite);
             f.Band(x - 12, 70, x + 12, 70, 2.5, KWhite);
             f.Band(x - 8, 77, x + 8, 77, 2.5, KWhite);
             f.Star(x, 18, 6, 0xFFDE00);
             for (int32_t i = 1; i <= 2; ++i) {
                 // Pairs to the left and right of the large star, each further out and 5 lower, in
                 // an arc.
                 f.Star(x - 12 * i, 18 + 5 * i, 4, 0xFFDE00);
                 f.Star(x + 12 * i, 18 + 5 * i, 4, 0xFFDE00);
             }
         }},
    };
    return drawings;
}

// The codes that stand for no country: "NONE", the image of a country the
// tables do not name (no screen draws it: its code means "no flag"), and the
// spare images no table points to, whose codes begin with X (as codes
// outside the country lists do).
bool IsSpareFlagCode(const std::string& aCode) { return aCode == "NONE" || (aCode.size() == 3 && aCode[0] == 'X'); }

// A country's flag by its drawing; a spare image is a plain neutral grey,
// so that it looks like no country's flag. A thin dark frame around
// either, so that white flags keep their edge.
void DrawFlag(CCanvas& aCanvas, int32_t aW, int32_t aH, const std::string& aCode) {
    // A code with a drawing gets it even if it also counts as a spare one, since the drawings are
    // looked up first.
    const auto& drawings = FlagDrawings();
    const auto it = drawings.find(aCode);
    if (it != drawings.end()) {
        TFlagPainter painter(aCanvas, aW, aH);
        it->second(painter);
    } else if (IsSpareFlagCode(aCode)) {
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH), KFlagSpareGrey, 0);
    } else {
        // CanDraw refuses the entry first: no country goes without its flag
        throw std::runtime_error("no drawing of the flag " + aCode);
    }
    // Drawn last, over whatever the flag left at the edge, one pixel thick at any size.
    aCanvas.FillRectRgb(TRect(0, 0, aW, 1), 0x333333, 0);
    aCanvas.FillRectRgb(TRect(0, aH - 1, aW, aH), 0x333333, 0);
    aCanvas.FillRectRgb(TRect(0, 0, 1, aH), 0x333333, 0);
    aCanvas.FillRectRgb(TRect(aW - 1, 0, aW, aH), 0x333333, 0);
}

// ---- the junction pictures ------------------------------------------------------------

bool IsScene(const std::string& aName) {
    // The branches of DrawScene have to cover these names; it does nothing for a name it does not
    // know.
    static const char* const KScenes[] = {"sky", "horizon", "landscape", "shade", "road", "divider", "lane-arrow",
                                          "board", "city-marker"};
    return std::find(std::begin(KScenes), std::end(KScenes), aName) != std::end(KScenes);
}

// One branch per name. Day and night have separate colours for the landscape parts, and only the
// lane arrow takes a colour from the theme.
void DrawScene(CCanvas& aCanvas, int32_t aW, int32_t aH, const std::string& aName, const TScheme& aS, bool aNight) {
    TPainter p = TPainter::Stretched(aCanvas, aW, aH);
    if (aName == "sky") {
        aCanvas.FillRectGradient(TRect(0, 0, aW, aH), aNight ? 0x000033 : 0x6699FF, 0, aNight ? 0x333366 : 0xCCE0FF);
    } else if (aName == "horizon") {
        aCanvas.FillRectGradient(TRect(0, 0, aW, aH), aNight ? 0x333333 : 0x99CC99, 0, aNight ? 0x222222 : 0x669966);
    } else if (aName == "landscape") {
        p.Poly({{0, 100}, {20, 40}, {40, 70}, {65, 20}, {100, 100}}, aNight ? 0x334433 : 0x336633);
    } else if (aName == "shade") {
        // The top sixth of the picture only, rounded down; the rest keeps the background
        // DrawPicture has filled in.
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH / 6), 0x666666, 0);
    } else if (aName == "road") {
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH), aNight ? 0x334433 : 0x99CC66, 0);
        // From 30 percent of the width at the far end to the whole width at the near one. The
        // middle line widens likewise, from 4 to 8.
        p.Poly({{35, 0}, {65, 0}, {100, 100}, {0, 100}}, 0x666666);
        p.Poly({{48, 0}, {52, 0}, {54, 100}, {46, 100}}, KWhite);
    } else if (aName == "divider") {
        p.Poly({{48, 0}, {52, 0}, {54, 100}, {46, 100}}, KWhite);
    } else if (aName == "lane-arrow") {
        p.Line(50, 96, 50, 30, 20, aS.iSecond);
        p.Head(50, 4, 0, -1, 28, aS.iSecond);
    } else if (aName == "board") {
        // Green plate, white plate and green plate, each a pixel smaller, give a white line one
        // pixel inside the edge.
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH), 0x006633, 2);
        aCanvas.FillRectRgb(TRect(1, 1, aW - 1, aH - 1), KWhite, 2);
        aCanvas.FillRectRgb(TRect(2, 2, aW - 2, aH - 2), 0x006633, 2);
    } else if (aName == "city-marker") {
        // On the unit square, not stretched, so that the marker is round on a picture of any
        // proportion.
        TPainter q(aCanvas, aW, aH);
        q.Disc(50, 50, 40, KWhite);
        q.Disc(50, 50, 28, KBlack);
    }
}


// ---- the lane panel's pieces ------------------------------------------------------

// "stem", "part-<turn>" (with "-rec" when recommended) and "div-<kind>":
// a composite lane cell is its stem with the parts of its arrows over it,
// all drawn from the cell's centre; dividers stand between the cells.
bool IsLanePanelPiece(const std::string& aName) {
    // Works on a copy without "-rec": "part-left-rec" is checked as "left" in the angle table,
    // "div-3" by its length and digit. The length test keeps a name that is only "-rec" as it is.
    std::string name = aName;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "-rec") == 0) name.resize(name.size() - 4);
    if (name == "stem") return true;
    double angle;
    if (name.rfind("part-", 0) == 0) return TurnAngle(name.substr(5), angle);
    // Exactly one digit from 1 to 5, which is what DrawLanePanelPiece reads as the kind of
    // divider.
    return name.size() == 5 && name.rfind("div-", 0) == 0 && name[4] >= '1' && name[4] <= '5';
}

void DrawLanePanelPiece(CCanvas& aCanvas, int32_t aW, int32_t aH, const std::string& aName) {
    // Splits the name as IsLanePanelPiece does; the two have to agree on the ending.
    const bool recommended = aName.size() > 4 && aName.compare(aName.size() - 4, 4, "-rec") == 0;
    const std::string name = recommended ? aName.substr(0, aName.size() - 4) : aName;
    // Bright green for the recommended direction, mid grey for the rest, independent of the theme.
    const uint32_t ink = recommended ? 0x33DD33 : 0x8C8C8C;
    TPainter p = TPainter::Stretched(aCanvas, aW, aH);
    // The parts stay within the cell's margins: a left or right arrow ends
    // 7 pixels of 64 from the edge, a slight one 10, straight on 22.
    if (name == "stem") {
        p.Line(50, 90, 50, 52, 12, ink);
        return;
    }
    if (name.rfind("part-", 0) == 0) {
        double angle = 0;
        // The result can be left unread, because the name has passed the same lookup in
        // IsLanePanelPiece.
        TurnAngle(name.substr(5), angle);
        const double a = angle * KPi / 180;
        const double reach = 38;
        // The arm starts where the stem ends, at (50, 52), and stops 14 short of the tip, the
        // length of the head. The factor 0.9 flattens it a little: straight on ends at v 30.4.
        const double ex = 50 + (reach - 14) * std::sin(a), ey = 52 - (reach - 14) * std::cos(a) * 0.9;
        p.Line(50, 52, ex, ey, 12, ink);
        // The direction is flattened by the same factor as the arm, so that head and arm stay in
        // line.
        p.Head(50 + reach * std::sin(a), 52 - reach * std::cos(a) * 0.9, std::sin(a), -std::cos(a) * 0.9, 14, ink);
        return;
    }
    // Dividers: 1 dashed, 2 solid, 3 double, 4 solid then dashed, 5 dashed then solid.
    const int32_t kind = name[4] - '0';
    // Dashes 12 long at v 4, 28, 52 and 76, half dash and half gap.
    auto dashed = [&](double aU0, double aU1) {
        for (double v = 4; v < 100; v += 24) p.Rect(aU0, v, aU1, std::min(100.0, v + 12), KWhite);
    };
    auto solid = [&](double aU0, double aU1) { p.Rect(aU0, 0, aU1, 100, KWhite); };
    // Single lines take the middle 60 percent of the width. Pairs take 35 percent at each side and
    // leave 30 between them; the first call of a pair is the left line.
    switch (kind) {
        case 1: dashed(20, 80); break;
        case 2: solid(20, 80); break;
        case 3: solid(0, 35), solid(65, 100); break;
        case 4: solid(0, 35), dashed(65, 100); break;
        default: dashed(0, 35), solid(65, 100); break;
    }
}

// ---- the junction pictures ----------------------------------------------------------

// The pictured junction of view 0: three lanes towards the horizon, the
// right one splitting off onto an exit to the right. Every image of a view
// is a quarter (or, for the lane dividers and arrows, a half) of one
// picture of twice a quarter's size, drawn whole and cut.
struct TJunctionScene {
    // The size of the whole picture in pixels. Positions are shares of it, so the images cut from
    // separately drawn layers fit together as long as the size is the same.
    double iW, iH;
    static constexpr int32_t KLanes = 3;
    // Slightly below the vanishing point at 0.47, so the road's far end lies just above the land's
    // edge.
    double Horizon() const { return iH * 0.5; }
    double VanishX() const { return iW * 0.46; }
    double VanishY() const { return iH * 0.47; }
    // x of lane boundary k (0 the left edge, 3 the right) at depth s (0 at
    // the vanishing point, 1 at the picture's bottom).
    double Boundary(int32_t aK, double aS) const {
        // Finds the boundary's place on the bottom edge and moves it towards the vanishing point
        // as s falls. In a picture 200 wide, boundary 1 is at 61.3 at the bottom and at 92 at the
        // vanishing point.
        const double left = iW * 0.06, right = iW * 0.80;
        const double bottom = left + (right - left) * aK / KLanes;
        return VanishX() + (bottom - VanishX()) * aS;
    }
    // The same straight scale as Boundary, so equal depths give points on one level line.
    double YOf(double aS) const { return VanishY() + (iH - VanishY()) * aS; }
    // Where the lanes' anchor marks lie: over the lanes at mid distance,
    // the last over the exit.
    std::vector<std::pair<int32_t, int32_t>> Anchors() const {
        // The depth serves for x alone; y is fixed in the sky part of the picture. With a width of
        // 200 the first anchor is the middle of 58.4 and 79.1, cut to 68.
        const double s = 0.42;
        const int32_t y = int32_t(iH * 0.16);
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t k = 0; k < KLanes; ++k) out.emplace_back(int32_t((Boundary(k, s) + Boundary(k + 1, s)) / 2), y);
        out.emplace_back(int32_t(iW * 0.86), y);
        return out;
    }
};

void DrawExit(CCanvas& aCanvas, const TJunctionScene& aScene, uint32_t aColour) {
    // The stretch of the road's right edge where the exit opens, from just past half depth to the
    // bottom.
    const double s0 = 0.55, s1 = 1.0;
    const double x0 = aScene.Boundary(3, s0), y0 = aScene.YOf(s0);
    const double x1 = aScene.Boundary(3, s1), y1 = aScene.YOf(s1);
    TPainter p = TPainter::Pixels(aCanvas, int32_t(aScene.iW), int32_t(aScene.iH));
    auto u = [](double aX) { return aX; };
    // Starts 2 pixels inside the road, so that the two grey areas overlap and no seam shows. It
    // leaves the picture at the right between 0.56 and 0.72 of the height.
    p.Poly({{u(x0 - 2), u(y0)}, {u(aScene.iW), u(aScene.Horizon() + aScene.iH * 0.06)}, {u(aScene.iW), u(aScene.iH * 0.72)},
            {u(x1 + aScene.iW * 0.04), u(y1)}, {u(x1 - 2), u(y1)}},
           aColour);
}

void DrawJunctionRoad(CCanvas& aCanvas, const TJunctionScene& aScene) {
    TPainter p = TPainter::Pixels(aCanvas, int32_t(aScene.iW), int32_t(aScene.iH));
    auto u = [](double aX) { return aX; };
    // The road starts just short of the vanishing point, where its width would be nothing.
    const double top = 0.04;
    p.Poly({{u(aScene.Boundary(0, top)), u(aScene.YOf(top))}, {u(aScene.Boundary(3, top)), u(aScene.YOf(top))},
            {u(aScene.Boundary(3, 1)), u(aScene.iH)}, {u(aScene.Boundary(0, 1)), u(aScene.iH)}},
           0x5A5A5A);
    // In the road's own colour, and before the edge lines, so that these lie on top of both.
    DrawExit(aCanvas, aScene, 0x5A5A5A);
    // The road's edges.
    for (int32_t k : {0, 3}) {
        // One pixel wide at the far end and three at the near one, to go with the perspective.
        p.Poly({{u(aScene.Boundary(k, top)) - 0.5, u(aScene.YOf(top))}, {u(aScene.Boundary(k, top)) + 0.5, u(aScene.YOf(top))},
                {u(aScene.Boundary(k, 1)) + 1.5, u(aScene.iH)}, {u(aScene.Boundary(k, 1)) - 1.5, u(aScene.iH)}},
               0xE8E8E8);
    }
}

// A divider of a kind slot (0, 2 ... 10) along lane boundary aBoundary.
void DrawJunctionDivider(CCanvas& aCanvas, const TJunctionScene& aScene, int32_t aBoundary, int32_t aSlot) {
    TPainter p = TPainter::Pixels(aCanvas, int32_t(aScene.iW), int32_t(aScene.iH));
    auto u = [](double aX) { return aX; };
    // One piece of line between two depths, given as a four-cornered shape. The offset is scaled
    // by depth like the lane widths, so double lines draw together towards the horizon.
    auto stripe = [&](double aOffset, double aS0, double aS1) {
        // Half the line's width in pixels, from about 0.6 far off to 2.1 at the bottom.
        const double w0 = 0.5 + 1.6 * aS0, w1 = 0.5 + 1.6 * aS1;
        const double c0 = aScene.Boundary(aBoundary, aS0) + aOffset * aS0, c1 = aScene.Boundary(aBoundary, aS1) + aOffset * aS1;
        p.Poly({{u(c0 - w0), u(aScene.YOf(aS0))}, {u(c0 + w0), u(aScene.YOf(aS0))}, {u(c1 + w1), u(aScene.YOf(aS1))},
                {u(c1 - w1), u(aScene.YOf(aS1))}},
               KWhite);
    };
    auto dashed = [&](double aOffset) {
        // A dash runs from s to 1.2 s and the next begins at 1.45 s, so dashes and gaps grow
        // towards the viewer: 0.08 to 0.096, 0.116 to 0.139 and on to 0.74 to 0.89, seven in all.
        for (double s = 0.08; s < 1; s *= 1.45) stripe(aOffset, s, std::min(1.0, s * 1.2));
    };
    auto solid = [&](double aOffset) { stripe(aOffset, 0.06, 1.0); };
    // Offset of each line of a pair from the boundary, at full depth; the negative one is on the
    // left.
    const double gap = aScene.iW * 0.012;
    switch (aSlot) {
        case 0: dashed(0); break;                          // kind 1
        case 2: dashed(-gap), solid(gap); break;           // kind 5
        case 4: dashed(0); break;                          // no marking given
        case 6: solid(-gap), solid(gap); break;            // kind 3
        case 8: solid(-gap), dashed(gap); break;           // kind 4
        default: solid(0); break;                          // kind 2
    }
}

// The arrow of overlay slot aSlot: lanes 0 to 2 straight on (slots 12 to
// 14), lane 2 onto the exit (15).
void DrawJunctionArrow(CCanvas& aCanvas, const TJunctionScene& aScene, int32_t aSlot) {
    TPainter p = TPainter::Pixels(aCanvas, int32_t(aScene.iW), int32_t(aScene.iH));
    auto u = [](double aX) { return aX; };
    // Slot 15 would give lane 3; the limit turns it into lane 2, the lane the exit arrow starts
    // from.
    const int32_t lane = std::clamp(aSlot - 12, 0, 2);
    auto centre = [&](double aS) { return (aScene.Boundary(lane, aS) + aScene.Boundary(lane + 1, aS)) / 2; };
    // The shaft's two ends in depth, the near one first; the head lies beyond at 0.56.
    const double s0 = 0.96, s1 = 0.70;
    // A share of the lane's width at the near end. In a picture 200 wide this is about 10 pixels.
    const double width = (aScene.Boundary(lane + 1, s0) - aScene.Boundary(lane, s0)) * 0.22;
    if (aSlot <= 14) {
        p.Line(u(centre(s0)), u(aScene.YOf(s0)), u(centre(s1)), u(aScene.YOf(s1)), u(width), KWhite);
        // The direction is taken from the shaft's far end to the tip, so the head leans with its
        // lane towards the vanishing point.
        p.Head(u(centre(0.56)), u(aScene.YOf(0.56)), centre(0.56) - centre(s1), aScene.YOf(0.56) - aScene.YOf(s1),
               u(width * 1.4), KWhite);
    } else {
        // Goes up its lane to depth 0.82, then turns towards a tip on the exit at 0.90 of the
        // width and 0.64 of the height. The stroke stops at 60 percent of the way and the head
        // covers the end.
        const double mx = centre(0.82), my = aScene.YOf(0.82);
        const double ex = aScene.iW * 0.90, ey = aScene.iH * 0.64;
        p.Polyline({{u(centre(s0)), u(aScene.YOf(s0))}, {u(mx), u(my)}, {u(mx + (ex - mx) * 0.6), u(my + (ey - my) * 0.6)}},
                   u(width), KWhite);
        p.Head(u(ex), u(ey), ex - mx, ey - my, u(width * 1.4), KWhite);
    }
}

// The whole layer an image of a group belongs to, at the picture's size.
void DrawJunctionLayer(CCanvas& aCanvas, int32_t aGroup, int32_t aItem, bool aNight, const TJunctionScene& aScene) {
    // Draws one whole layer and leaves the cutting to DrawJunctionImage. aItem matters for the
    // roadside sets and the overlays; the sky, land, rims and road come out the same for any item
    // of their group.
    const int32_t w = int32_t(aScene.iW), h = int32_t(aScene.iH);
    TPainter p = TPainter::Stretched(aCanvas, w, h);
    if (aGroup == 1) {
        // Reaches one row past the middle, under the upper edge of the land.
        aCanvas.FillRectGradient(TRect(0, 0, w, h / 2 + 1), aNight ? 0x0A0F2A : 0x4F86D9, 0, aNight ? 0x2A3358 : 0xC6DDF5);
        return;
    }
    if (aGroup == 2) {
        // Hills on the horizon, the land below them.
        p.Poly({{0, 50}, {0, 41}, {12, 37}, {26, 43}, {44, 36}, {58, 42}, {74, 35}, {88, 41}, {100, 38}, {100, 50}},
               aNight ? 0x1E2A22 : 0x6F8F63);
        aCanvas.FillRectGradient(TRect(0, h / 2, w, h), aNight ? 0x1C2A1C : 0x78A05A, 0, aNight ? 0x142014 : 0x4E7A3A);
        return;
    }
    if (aGroup == 3) {
        const int32_t set = aItem / 4;  // 0 town, 1 suburb, 2 suburb mirrored, 3 town mirrored, 4 water, 5 water mirrored
        const bool mirrored = set == 2 || set == 3 || set == 5;
        // Mirrored sets are drawn by the same numbers with u counted from the right, so left 1
        // becomes 99.
        auto m = [&](double aU) { return mirrored ? 100 - aU : aU; };
        if (set == 4 || set == 5) {
            p.Poly({{m(0), 50}, {m(0), 46}, {m(30), 46}, {m(36), 50}}, 0x2F6FB0);
            return;
        }
        // Houses (a town: taller blocks) on both sides of the road, on the
        // horizon, a little larger on the near side of the junction.
        const bool town = set == 0 || set == 3;
        // Six narrow blocks for a town, four broader houses for a suburb, on each side of the
        // road.
        const int32_t count = town ? 6 : 4;
        for (int32_t b = 0; b < count; ++b) {
            const double left = 1 + b * (town ? 6.5 : 9.0), width = town ? 5.5 : 7.0;
            // The remainder varies the town's heights without a table: 9, 16, 15, 14, 13, 12. The
            // suburb's houses are 4 and 6 high in turn.
            const double height = town ? 9 + (b * 7) % 8 : 4 + (b % 2) * 2;
            const uint32_t wall = town ? (b % 2 ? 0x8A7E74 : 0x776A62) : 0xD8B48A;
            // Mirroring swaps left and right, so the smaller and larger u are sorted out here to
            // give Rect its edges in order. The foot lies at 51, a little below the horizon.
            p.Rect(std::min(m(left), m(left + width)), 50 - height, std::max(m(left), m(left + width)), 51, wall);
            if (!town) p.Poly({{m(left - 0.5), 50 - height}, {m(left + width / 2), 50 - height - 3}, {m(left + width + 0.5), 50 - height}},
                              0xA0442C);
            // The row on the other side counts inwards from the right, at 0.8 of the height.
            const double right = 99 - b * (town ? 6.0 : 8.5);
            p.Rect(std::min(m(right - width), m(right)), 50 - height * 0.8, std::max(m(right - width), m(right)), 51,
                   town ? 0x6E625C : 0xC8A07A);
        }
        return;
    }
    // The two rims share a branch: group 6 has it along the top, group 5 along the bottom, a
    // twenty-fourth of the height.
    if (aGroup == 5 || aGroup == 6) {
        // A darker rim at the picture's top and bottom.
        if (aGroup == 6) aCanvas.FillRectRgb(TRect(0, 0, w, h / 24), 0x101010, 0);
        else aCanvas.FillRectRgb(TRect(0, h - h / 24, w, h), 0x101010, 0);
        return;
    }
    const int32_t view = (aGroup - 7) / 2;
    (void)view;
    // From here on odd groups hold the road and even ones the overlays that lie over it.
    if (aGroup % 2 == 1) {
        DrawJunctionRoad(aCanvas, aScene);
        return;
    }
    // Two boundaries lie between three lanes. With twelve divider images for each, items 0 to 23
    // are dividers and those from 24 on are arrows.
    const int32_t gaps = TJunctionScene::KLanes - 1;
    if (aItem < 12 * gaps) {
        // Items come in pairs for the left and right half, so the slot is rounded down to an even
        // number. Item 17 is boundary 2, slot 4, and being odd its right half.
        DrawJunctionDivider(aCanvas, aScene, aItem / 12 + 1, (aItem % 12) / 2 * 2);
        return;
    }
    // Two images to an arrow: items 24 and 25 give slot 12, items 30 and 31 slot 15.
    DrawJunctionArrow(aCanvas, aScene, aItem / 2);
}

bool IsJunctionPiece(const std::string& aName) {
    // Only the name is checked here. For the layers, which part is drawn depends on the item's
    // group and number.
    static const char* const KNames[] = {"sky", "marker", "horizon", "landscape", "shade", "road", "overlay", "pin",
                                         "board", "board-green", "outline", "box", "box-frame"};
    return std::find(std::begin(KNames), std::end(KNames), aName) != std::end(KNames);
}

// An image of the junction pack: its part of its layer, or a piece of the
// signpost board.
void DrawJunctionImage(CCanvas& aCanvas, int32_t aW, int32_t aH, const TCatalogueItem& aItem, bool aNight) {
    const std::string& name = aItem.iArgument;
    TPainter p = TPainter::Stretched(aCanvas, aW, aH);
    if (name == "marker") {
        // Drawn on the unit square so that the marker stays round.
        TPainter q(aCanvas, aW, aH);
        q.Disc(50, 50, 40, KWhite);
        q.Disc(50, 50, 26, 0x303030);
        return;
    }
    if (name == "pin") {
        p.Poly({{10, 0}, {90, 0}, {50, 100}}, 0xF0F0F0);
        p.Poly({{28, 8}, {72, 8}, {50, 70}}, 0x303030);
        return;
    }
    if (name == "board" || name == "board-green" || name == "box") {
        // One plain plate with rounded corners; the frames that go around it are pieces of their
        // own.
        const uint32_t colour = name == "board" ? 0x2164B0 : name == "board-green" ? 0x229029 : 0xE0E0E0;
        aCanvas.FillRectRgb(TRect(0, 0, aW, aH), colour, 3);
        return;
    }
    if (name == "outline" || name == "box-frame") {
        // Thickness in pixels. The middle is left as DrawPicture filled it, so on a transparent
        // picture whatever lies behind shows through.
        const int32_t t = name == "outline" ? 2 : 1;
        aCanvas.FillRectRgb(TRect(0, 0, aW, t), KWhite, 0);
        aCanvas.FillRectRgb(TRect(0, aH - t, aW, aH), KWhite, 0);
        aCanvas.FillRectRgb(TRect(0, 0, t, aH), KWhite, 0);
        aCanvas.FillRectRgb(TRect(aW - t, 0, aW, aH), KWhite, 0);
        return;
    }
    // A part of a whole layer: quarters of the picture, or halves of its
    // full height for the overlays.
    const bool overlay = name == "overlay";
    // For halves the group alone decides between top and bottom; quarters take row and column from
    // the item's number.
    const bool halves = overlay || aItem.iGroup == 1 || aItem.iGroup == 5 || aItem.iGroup == 6;
    // Twice the image's width in any case. Overlays are as high as the image, the other layers
    // twice as high.
    const int32_t fullW = 2 * aW, fullH = overlay ? aH : aItem.iGroup == 1 ? 2 * aH : 2 * aH;
    // The layer needs a canvas of its own, as it is larger than the image asked for.
    CPalette palette;
    CCanvas whole(&palette);
    if (!whole.Create(TPoint(fullW, fullH), 16)) throw std::runtime_error("no memory for a junction layer");
    // The key colour first, so that whatever the layer does not cover stays transparent in the
    // part cut out.
    whole.FillRectRgb(TRect(0, 0, fullW, fullH), 0xFF0000, 0);
    const TJunctionScene scene{double(fullW), double(fullH)};
    int32_t quarter = aItem.iItem % 4;
    // Group 3 numbers its quarters down the columns: item 1 is the lower left and item 2 the upper
    // right, so these two are exchanged.
    if (aItem.iGroup == 3) quarter = (aItem.iItem % 4 == 0) ? 0 : (aItem.iItem % 4 == 1) ? 2 : (aItem.iItem % 4 == 2) ? 1 : 3;
    int32_t left = 0, top = 0;
    if (halves) {
        left = (aItem.iGroup == 1 ? aItem.iItem % 3 : aItem.iItem % 2) * aW;
        // Group 5 has its rim at the foot and is cut from the lower half; the other halves start
        // at the top.
        top = aItem.iGroup == 5 ? aH : 0;
    } else {
        // The low bit picks the column and the high bit the row: quarter 3 is the lower right.
        left = (quarter % 2) * aW;
        top = (quarter / 2) * aH;
    }
    // The whole layer is drawn for every image, which costs time but makes neighbouring images
    // agree at their seams.
    DrawJunctionLayer(whole, aItem.iGroup, aItem.iItem, aNight, scene);
    // Only the upper quarters of the road layers carry the marks, since the anchors lie at 0.16 of
    // the height.
    if ((aItem.iGroup % 2 == 1) && aItem.iGroup >= 7 && top == 0) {
        // The lanes' anchor marks, in the colour nearest (255, 0, 60), and a
        // pixel nearest (255, 0, 255) that ends the rows looked through.
        const uint16_t mark = Rgb565(palette.NearestColour(255, 0, 60));
        // The limit colour is also looked up in the palette, so the pixel holds what that
        // palette's nearest entry gives, not the exact mixture.
        const uint16_t limit = Rgb565(palette.NearestColour(255, 0, 255));
        // Sets one pixel in the canvas's memory, in coordinates of the whole picture; positions
        // outside are ignored. It comes after the layer is drawn, or the layer would cover it.
        auto put = [&](int32_t aX, int32_t aY, uint16_t aValue) {
            if (aX < 0 || aY < 0 || aX >= fullW || aY >= fullH) return;
            // The stride counts bytes and a pixel takes two. Copying the bytes avoids depending on
            // the address being aligned.
            std::memcpy(whole.Pixels() + size_t(aY) * size_t(whole.Stride()) + size_t(aX) * 2, &aValue, 2);
        };
        int32_t row = 0;
        for (const auto& anchor : scene.Anchors()) {
            put(anchor.first, anchor.second, mark);
            row = anchor.second;
        }
        // One limit pixel for each half, in its first column and the row below the anchors,
        // because the halves become separate images.
        put(0, row + 1, limit);
        put(aW, row + 1, limit);
    }
    // Copies row by row, since the two canvases have different strides. Both hold 16-bit pixels,
    // so the bytes can be taken over without conversion.
    for (int32_t y = 0; y < aH; ++y)
        std::memcpy(aCanvas.Pixels() + size_t(y) * size_t(aCanvas.Stride()),
                    whole.Pixels() + size_t(y + top) * size_t(whole.Stride()) + size_t(left) * 2, size_t(aW) * 2);
}

// ---- map colour schemes -------------------------------------------------------------

// 160 triplets in the layout the renderer's scheme loader reads: the
// renderer's own default scheme by day, each scheme's land a little warmer
// or cooler than the next; by night the same map dark: land, water and
// background dimmed towards a deep blue, roads dimmed less so that they
// stand out, dark casings lifted to grey so that they still show.
std::vector<uint8_t> ColourScheme(const std::string& aKind, int32_t aVariant) {
    // DefaultTable fills this array, which therefore has to hold three bytes for every triplet.
    uint8_t table[TMapColourScheme::KTableTriplets * 3];
    TMapColourScheme::DefaultTable(table);
    std::vector<uint8_t> t(table, table + sizeof table);
    const bool night = aKind == "night";
    // Triplets are sorted by number into areas and lines. Those in neither range, such as 59 to
    // 64, are handed on unchanged by day and by night.
    auto isArea = [](int32_t aTriplet) { return aTriplet <= 12 || (aTriplet >= 71 && aTriplet <= 147); };
    auto isLine = [](int32_t aTriplet) { return (aTriplet >= 13 && aTriplet <= 58) || aTriplet == 65 || aTriplet == 70; };
    // Repeats after five variants: 0 gives -6, 2 gives 0 and 4 gives +6.
    const int32_t warmth = (aVariant % 5) * 3 - 6;  // -6 to +6 on red, the opposite on blue
    for (int32_t n = 0; n < TMapColourScheme::KTableTriplets; ++n) {
        uint8_t* c = &t[size_t(3 * n)];
        if (!isArea(n) && !isLine(n)) continue;
        if (isArea(n)) {
            // Limited to a byte, as a shift of 6 could otherwise wrap a channel near 0 or 255 to
            // the other end.
            c[0] = uint8_t(std::clamp(c[0] + warmth, 0, 255));
            c[2] = uint8_t(std::clamp(c[2] - warmth, 0, 255));
        }
        if (!night) continue;
        if (isArea(n)) {
            // A quarter of the day's light, a touch of blue: water stays
            // the bluest, land keeps its hue.
            c[0] = uint8_t(c[0] * 25 / 100 + 8);
            // In whole numbers: a channel of 200 becomes 50 + 8 = 58, while blue becomes 56 + 14 =
            // 70. The dimming comes after the warmth, which is dimmed with it.
            c[1] = uint8_t(c[1] * 25 / 100 + 8);
            c[2] = uint8_t(c[2] * 28 / 100 + 14);
        } else if (c[0] + c[1] + c[2] < 180) {
            // Lines whose channels add up to less than 180 are lifted to one grey instead of being
            // dimmed.
            c[0] = c[1] = 72;
            c[2] = 84;
        } else {
            // The other lines keep about two thirds of their light: 255 becomes 165.
            for (int32_t k = 0; k < 3; ++k) c[k] = uint8_t(c[k] * 65 / 100);
        }
    }
    return t;
}

// "day4" -> ("day", 4): the kind and item of a map colour scheme; ("", -1)
// for anything else.
std::pair<std::string, int32_t> MapPreviewScheme(const std::string& aText) {
    // The kind must stand at the start and a number must follow: "day" alone is refused here, and
    // so is "dayx".
    for (const char* kind : {"day", "night"}) {
        const std::string k(kind);
        if (aText.rfind(k, 0) != 0 || aText.size() == k.size()) continue;
        const std::string number = aText.substr(k.size());
        // At most two digits, so the conversion below cannot overflow; "night12" passes and
        // "day123" does not.
        if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 2) continue;
        return {k, std::stoi(number)};
    }
    return {"", -1};
}

// A map in the colours of one of the map colour schemes, as the colour
// scheme chooser shows it: land, a stretch of water, a park, a major road
// with its casing and a minor road.
void DrawMapPreview(CCanvas& aCanvas, int32_t aWidth, int32_t aHeight, const std::string& aScheme) {
    // CanDraw has checked the text with the same function, so a kind and a number are there.
    const auto [kind, item] = MapPreviewScheme(aScheme);
    const std::vector<uint8_t> t = ColourScheme(kind, item);
    const auto rgb = [&t](int32_t aTriplet) {
        // Three bytes to a triplet: triplet 19 starts at byte 57.
        const size_t i = size_t(3 * aTriplet);
        return uint32_t(t[i]) << 16 | uint32_t(t[i + 1]) << 8 | t[i + 2];
    };
    // Numbers of triplets in the scheme's table. The first three are among those ColourScheme
    // treats as areas, the rest among its lines, so the preview shows both treatments.
    constexpr int32_t KLand = 0, KWater = 2, KPark = 4, KMajorCasing = 18, KMajorFill = 19, KMinorFill = 23;
    const int32_t w = aWidth, h = aHeight;
    aCanvas.FillRectRgb(TRect(0, 0, w, h), rgb(KLand), 0);
    aCanvas.FillRectRgb(TRect(0, h * 2 / 3, w * 2 / 5, h), rgb(KWater), 0);
    aCanvas.FillRectRgb(TRect(w * 3 / 5, h / 8, w * 7 / 8, h * 3 / 8), rgb(KPark), 0);
    // At least 3, so that a row of fill is left between the two rows of casing on the smallest
    // preview.
    const int32_t band = std::max(3, h / 6);
    const int32_t y = h / 2 - band / 2;
    aCanvas.FillRectRgb(TRect(0, y, w, y + band), rgb(KMajorCasing), 0);
    // A row smaller at top and bottom than the band before it; the casing remains as the two
    // border lines.
    aCanvas.FillRectRgb(TRect(0, y + 1, w, y + band - 1), rgb(KMajorFill), 0);
    const int32_t x = w / 2, thin = std::max(2, w / 16);
    // The minor road is drawn in two parts, above and below the band, so it does not cut through
    // the major road.
    aCanvas.FillRectRgb(TRect(x, 0, x + thin, y), rgb(KMinorFill), 0);
    aCanvas.FillRectRgb(TRect(x, y + band, x + thin, h), rgb(KMinorFill), 0);
}

} // namespace

bool FindScheme(const std::string& aName, TScheme& aScheme) {
    // An item without a scheme is drawn in the day colours.
    const std::string name = aName.empty() ? "day" : aName;
    for (const TNamedScheme& scheme : KSchemes) {
        if (name == scheme.iName) {
            // Written only on a match; after false the caller's scheme is as it was.
            aScheme = scheme.iScheme;
            return true;
        }
    }
    return false;
}

namespace {

// Goes by the name alone. An empty name is not a night scheme, which fits FindScheme taking it as
// "day".
bool IsNightScheme(const std::string& aName) {
    return aName.find("night") != std::string::npos;
}

// "battery3" -> ("battery", 3)
std::pair<std::string, int32_t> SplitNumber(const std::string& aText) {
    // end moves back over the digits at the end of the text and stops behind the last other
    // character.
    size_t end = aText.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(aText[end - 1]))) --end;
    // No digits at the end, or nothing but digits: the text stays whole with -1. So "123" remains
    // the name of a pictogram and does not become an empty name with a number.
    if (end == aText.size() || end == 0) return {aText, -1};
    return {aText.substr(0, end), std::stoi(aText.substr(end))};
}

bool KnownPictogram(const std::string& aName) {
    // The families that take a number are accepted here with any number; other names, and these
    // without one, have to be in the table.
    const auto [name, level] = SplitNumber(aName);
    if (level >= 0 && (name == "battery" || name == "signal" || name == "spinner" || name == "wind" || name == "stars" ||
                       name == "limit" || name == "nowind" || name == "uturn" || name == "nouturn"))
        return true;
    // Looks up the whole name, not the part before the number, as DrawPictogram does at its end.
    return Pictograms().count(aName) > 0;
}

void DrawPictogram(TPainter& aP, const std::string& aName, uint32_t aInk, uint32_t aAccent) {
    // Numbered families are drawn here, each branch returning; what is left goes to the table
    // under its full name.
    const auto [name, level] = SplitNumber(aName);
    if (level >= 0 && name == "battery") {
        Pictograms().at("battery")(aP, aInk, aAccent);
        // Red for levels 0 and 1, yellow for 2, green from 3 on.
        const uint32_t fill = level <= 1 ? KRed : level <= 2 ? KYellow : KGreen;
        // Five bars at most, however high the level; the fifth ends at u 77, within the white
        // inside of the outline.
        for (int32_t i = 0; i < std::min(level, 5); ++i) aP.Rect(15 + i * 13, 38, 25 + i * 13, 62, fill);
        return;
    }
    if (level >= 0 && name == "limit") {
        // A speed-limit sign: the number on white inside a red ring.
        aP.Disc(50, 50, 46, 0xFFFFFF);
        aP.Ring(50, 50, 46, 10, KRed);
        // Set 2 units below the middle, in a box that fits inside the ring.
        aP.Text(std::to_string(level), 50, 52, 60, 44, 0x000000);
        return;
    }
    if (level >= 0 && name == "signal") {
        // Five bars in any case; those beyond the level are grey, so the picture keeps its width
        // as the level changes.
        for (int i = 0; i < 5; ++i) aP.Rect(8 + i * 18, 80 - i * 16, 22 + i * 18, 90, i < level ? aInk : KGrey);
        return;
    }
    if (level >= 0 && name == "spinner") {
        for (int i = 0; i < 12; ++i) {
            const double a = i * KPi / 6;
            // Four spokes in a row are lit, from the one numbered level onwards, clockwise and
            // across the top: level 10 lights 10, 11, 0 and 1. Adding 12 keeps the remainder from
            // going negative.
            const bool lit = (i + 12 - level % 12) % 12 < 4;
            aP.Line(50 + 22 * std::sin(a), 50 - 22 * std::cos(a), 50 + 42 * std::sin(a), 50 - 42 * std::cos(a), 9,
                    lit ? aAccent : KGrey);
        }
        return;
    }
    if (level >= 0 && name == "wind") {
        const double a = level * KPi / 4;  // the direction the wind blows towards
        aP.Ring(50, 50, 44, 5, aInk);
        // The shaft passes through the centre, longer behind it than in front, where the head
        // makes up the length.
        aP.Line(50 - 30 * std::sin(a), 50 + 30 * std::cos(a), 50 + 20 * std::sin(a), 50 - 20 * std::cos(a), 9, aAccent);
        aP.Head(50 + 36 * std::sin(a), 50 - 36 * std::cos(a), std::sin(a), -std::cos(a), 18, aAccent);
        return;
    }
    // Turn arrows: a wind arrow or a U-turn (level 1 turns to the right, for
    // left-hand traffic), with a red bar across when the turn is forbidden.
    if (level >= 0 && (name == "nowind" || name == "uturn" || name == "nouturn")) {
        if (name == "nowind") {
            // Calls itself for the arrow and then adds the bar, so the forbidden arrow is the same
            // drawing as the plain one.
            DrawPictogram(aP, "wind" + std::to_string(level), aInk, aAccent);
        } else {
            // The side the arrow ends on. With -1 it goes up at u 62 and comes down at u 38.
            const double side = level == 1 ? 1 : -1;
            aP.Ring(50, 50, 44, 5, aInk);
            aP.Polyline({{50 - 12 * side, 78}, {50 - 12 * side, 36}, {50, 26}, {50 + 12 * side, 36}, {50 + 12 * side, 62}}, 9,
                        aAccent);
            aP.Head(50 + 12 * side, 76, 0, 1, 18, aAccent);
        }
        // The bar crosses the arrow: the other diagonal for the north-west and south-east ones.
        const bool along = name == "nowind" && (level == 3 || level == 7);
        // Without a bar for a plain U-turn. Arrows 3 and 7 lie along the usual bar, from the upper
        // left to the lower right, and would disappear under it.
        if (name != "uturn") aP.Line(20, along ? 80 : 20, 80, along ? 20 : 80, 10, KRed);
        return;
    }
    if (level >= 0 && name == "stars") {
        // Five stars 20 units apart, five times as high as wide in units. On a stretched painter
        // over a picture five times as wide as high they come out regular.
        for (int i = 0; i < 5; ++i) aP.Poly(StarPoints(10 + i * 20, 50, 9.5, 4, 5), i < level ? KYellow : KGrey);
        return;
    }
    // Throws for a name that is not in the table; CanDraw keeps such names away.
    Pictograms().at(aName)(aP, aInk, aAccent);
}

} // namespace

// Says whether an item can be drawn, and if not why, without drawing anything. aWhy is set only
// when the answer is false.
bool CanDraw(const TCatalogueItem& aItem, std::string& aWhy) {
    TScheme scheme;
    // Checked before the motif, so an unknown scheme is refused even for pictures that use none of
    // its colours.
    if (!FindScheme(aItem.iScheme, scheme)) {
        aWhy = "unknown scheme " + aItem.iScheme;
        return false;
    }
    const std::string& m = aItem.iMotif;
    const std::string& a = aItem.iArgument;
    bool ok = false;
    if (aItem.iKind == EKind::ESound) {
        ok = m == "sound" && IsSoundVoice(a);
    } else if (aItem.iKind == EKind::ERaw) {
        ok = m == "scheme" && (a == "day" || a == "night");
        // Width stands for the size in bytes here: 160 triplets of three. This reason is returned
        // at once, ahead of the general one below.
        if (ok && aItem.iWidth != 480) {
            aWhy = "a colour scheme has 480 bytes";
            return false;
        }
    } else if (m == "icon" || m == "glyph" || m == "marker") {
        // The three motifs share one set of pictograms and differ only in how DrawPicture frames
        // and colours them.
        ok = KnownPictogram(a);
    } else if (m == "turn") {
        ok = IsTurnKind(a);
    } else if (m == "lane") {
        // Takes a "-rec" ending off before the check. The length test matters: with three letters,
        // size() - 4 wraps round to the value rfind gives when it finds nothing, and the two would
        // compare equal.
        ok = IsTurnKind(a.substr(0, a.rfind("-rec") == a.size() - 4 && a.size() > 4 ? a.size() - 4 : a.size()));
    } else if (m == "piece") {
        ok = IsPiece(a);
    } else if (m == "shield") {
        ok = IsShield(a);
    } else if (m == "flag") {
        // a country needs a drawing of its own: only the spare images are plain grey
        ok = FlagDrawings().count(a) != 0 || IsSpareFlagCode(a);
    } else if (m == "tile") {
        // Any text will do for a tile, as long as there is one; "#" stands for the item's number.
        ok = !a.empty();
    } else if (m == "scene") {
        ok = IsScene(a);
    } else if (m == "lanepanel") {
        ok = IsLanePanelPiece(a);
    } else if (m == "junction") {
        ok = IsJunctionPiece(a);
    } else if (m == "mappreview") {
        // An empty kind is how the parser says that the text is not a scheme.
        ok = MapPreviewScheme(a).first != "";
    }
    if (!ok) {
        // For a turn with the argument "foo" this reads "no picture turn:foo for a sprite"; an
        // empty argument leaves out the colon as well.
        aWhy = "no picture " + m + (a.empty() ? "" : ":" + a) + " for a " +
               (aItem.iKind == EKind::ERaw ? "raw item" : aItem.iKind == EKind::ESound ? "sound" : "sprite");
    }
    return ok;
}

// Gives the finished picture as packed 16-bit pixels, row by row from the top. The size comes from
// the caller and not from the item, so one item can be drawn at several sizes.
std::vector<uint16_t> DrawPicture(const TCatalogueItem& aItem, int32_t aWidth, int32_t aHeight) {
    std::string why;
    // Refuses unknown names before any canvas is made; the drawing functions below depend on this
    // check.
    if (!CanDraw(aItem, why)) throw std::runtime_error(why);
    if (aItem.iKind != EKind::ESprite) throw std::runtime_error("not a sprite");
    TScheme s;
    // The result needs no test, as CanDraw has already found the same scheme.
    FindScheme(aItem.iScheme, s);
    const bool night = IsNightScheme(aItem.iScheme);

    CPalette palette;
    CCanvas canvas(&palette);
    // Sixteen bits a pixel, which the copying at the end counts on.
    if (!canvas.Create(TPoint(aWidth, aHeight), 16)) throw std::runtime_error("no memory for a canvas");
    const bool opaque = aItem.iLook == ELook::EOpaque;
    const uint32_t back = opaque ? s.iPaper : 0xFF0000;  // the key colour where the picture is transparent
    canvas.FillRectRgb(TRect(0, 0, aWidth, aHeight), back, 0);

    const std::string& m = aItem.iMotif;
    const std::string& a = aItem.iArgument;
    if (m == "icon") {
        // a badge in the accent colour with the pictogram in white: legible
        // on any background, by day and by night
        TPainter badge(canvas, aWidth, aHeight, 0.02);
        // The accent plate lies 4 units inside the frame plate, which leaves a border that grows
        // with the icon. The corners are in pixels, so small icons get smaller ones.
        badge.Rect(2, 2, 98, 98, s.iFrame, aWidth >= 24 ? 4 : 2);
        badge.Rect(6, 6, 94, 94, s.iAccent, aWidth >= 24 ? 4 : 2);
        // A wider margin than the badge's, so the pictogram keeps clear of its border.
        TPainter p(canvas, aWidth, aHeight, 0.2);
        // The pictogram stands on the accent plate, not on the picture's own ground; the parts it
        // erases must take that colour.
        p.SetBack(s.iAccent);
        // Black on the badge by night, white by day.
        DrawPictogram(p, a, night ? 0x000000 : 0xFFFFFF, night ? 0x2D2D2D : s.iSecond);
    } else if (m == "glyph" && (a.rfind("stars", 0) == 0 || a.rfind("battery", 0) == 0 || a.rfind("signal", 0) == 0 ||
                                a.rfind("limitsign", 0) == 0)) {
        // rows of stars, a battery, signal bars and the blank speed-limit
        // signs fill the whole box, however wide
        TPainter p = TPainter::Stretched(canvas, aWidth, aHeight);
        // The pictograms sent this way do not erase, so the painter's back colour need not be set.
        DrawPictogram(p, a, s.iInk, s.iAccent);
    } else if (m == "glyph") {
        TPainter p(canvas, aWidth, aHeight, 0.1);
        // Paper on an opaque picture, the key on a transparent one, so that erased parts match
        // what was filled in before.
        p.SetBack(back);
        DrawPictogram(p, a, s.iInk, s.iAccent);
    } else if (m == "marker") {
        TPainter p(canvas, aWidth, aHeight, 0.04);
        p.SetBack(back);
        // Three markers have colours of their own: the star yellow, the home orange, and the
        // flag's cloth green through the accent. Others take the theme's.
        const uint32_t colour = a == "flag" ? KGreen : s.iAccent;
        DrawPictogram(p, a, a == "star" ? KYellow : a == "home" ? KOrange : s.iInk, colour);
    } else if (m == "turn" || m == "lane") {
        // The length is tested first, so size() - 4 cannot wrap round for a short name.
        const bool recommended = a.size() > 4 && a.rfind("-rec") == a.size() - 4;
        const std::string kind = recommended ? a.substr(0, a.size() - 4) : a;
        TPainter p(canvas, aWidth, aHeight, 0.06);
        p.SetBack(back);
        // Turns are in the theme's ink; lanes are grey unless recommended, and then in the second
        // accent.
        const uint32_t ink = m == "turn" ? s.iInk : recommended ? s.iSecond : KGrey;
        DrawTurn(p, kind, ink, s.iAccent);
    } else if (m == "piece") {
        DrawPiece(canvas, aWidth, aHeight, a, s);
    } else if (m == "shield") {
        DrawShield(canvas, aWidth, aHeight, a);
    } else if (m == "flag") {
        DrawFlag(canvas, aWidth, aHeight, a);
    } else if (m == "tile") {
        canvas.FillRectRgb(TRect(0, 0, aWidth, aHeight), s.iFrame, 2);
        canvas.FillRectRgb(TRect(1, 1, aWidth - 1, aHeight - 1), s.iAccent, 2);
        TPainter p = TPainter::Stretched(canvas, aWidth, aHeight);
        std::string text = a;
        // Replaced only when the text is exactly "#", so a longer text containing the sign is
        // drawn as it is.
        if (text == "#") text = std::to_string(aItem.iItem);
        p.Text(text, 50, 50, 90, 80, night ? 0x000000 : 0xFFFFFF);
    } else if (m == "scene") {
        DrawScene(canvas, aWidth, aHeight, a, s, night);
    } else if (m == "lanepanel") {
        DrawLanePanelPiece(canvas, aWidth, aHeight, a);
    } else if (m == "junction") {
        DrawJunctionImage(canvas, aWidth, aHeight, aItem, night);
    } else if (m == "mappreview") {
        DrawMapPreview(canvas, aWidth, aHeight, a);
    }
    // Packed without gaps, unlike the canvas, whose rows are a stride apart.
    std::vector<uint16_t> pixels(size_t(aWidth) * size_t(aHeight));
    const uint8_t* rows = canvas.Pixels();
    for (int32_t y = 0; y < aHeight; ++y) {
        for (int32_t x = 0; x < aWidth; ++x) {
            uint16_t value;
            // Reads the two bytes as the canvas stores them, so a value has the machine's own byte
            // order.
            std::memcpy(&value, rows + size_t(y) * size_t(canvas.Stride()) + size_t(x) * 2, 2);
            pixels[size_t(y) * size_t(aWidth) + size_t(x)] = value;
        }
    }
    return pixels;
}

// The counterpart of DrawPicture for data instead of pixels. The argument picks day or night and
// the item's number the warmth; a refusal is thrown with CanDraw's reason.
std::vector<uint8_t> MakeRawItem(const TCatalogueItem& aItem) {
    std::string why;
    if (!CanDraw(aItem, why)) throw std::runtime_error(why);
    return ColourScheme(aItem.iArgument, aItem.iItem);
}

} // namespace spritegen
