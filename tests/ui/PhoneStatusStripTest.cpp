// The titled screens' phone status strip: the status icon at the edge of
// the strip (the other edge in left-handed mode, none on narrow screens or
// with the unit's calls switched off), the phone's network (grey while the
// phone cannot carry the unit's calls) over its unread messages, and the
// "no phone" texts, on a screen that is handed each phone state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/PhoneOverlays.h"
#include "app/settings/GameSettings.h"
#include "device/language/StringNames.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/fonts/SpriteFont.h"
#include "tests/ui/UiTestSupport.h"

// The file's own names, kept apart from those of the files it is compiled with.
namespace phone_status_strip_test {

using namespace uitest;

namespace phonestrip {

class CStripScreen : public CTitledGadget {
public:
    explicit CStripScreen(CGameEnvironment* aEnvironment) : CTitledGadget(aEnvironment, 16) {}
    void Start(void*) override {}
    void Prepare() override {}
    void Layout() override {}
    void Draw() override {}
    bool ReadPhoneStatus(TPhoneTitleStatus& aStatus) override {
        aStatus = iStatus;
        return iHasPhone;
    }
    TPhoneTitleStatus iStatus;
    bool iHasPhone = true;
};

// The phone's states as the environment reads them.
TPhoneTitleStatus Connected() {
    TPhoneTitleStatus s;
    s.iInputs.iLinkUsed = s.iInputs.iLinkUp = true;
    s.iInputs.iHandsFreeAudio = s.iInputs.iHasHandsFree = true;
    s.iInputs.iBluetoothUsable = s.iInputs.iHandsFreeOn = true;
    s.iPhoneKnown = true;
    s.iUnread = 3;
    std::strcpy(s.iOperator, "Test Net");
    return s;
}
TPhoneTitleStatus NoPhone(bool aPaired, bool aBluetooth) {
    TPhoneTitleStatus s;
    s.iInputs.iBluetoothUsable = aBluetooth;
    s.iInputs.iHandsFreeOn = true;
    s.iPhoneKnown = aPaired;
    return s;
}

struct TRgb {
    int32_t r, g, b;
};
TRgb Rgb(uint16_t aPixel) {
    return {((aPixel >> 11) & 31) * 255 / 31, ((aPixel >> 5) & 63) * 255 / 63, (aPixel & 31) * 255 / 31};
}
bool IsWhite(const TRgb& aC) { return aC.r > 230 && aC.g > 230 && aC.b > 230; }
bool IsGrey(const TRgb& aC) {
    return std::abs(aC.r - 128) < 20 && std::abs(aC.g - 128) < 20 && std::abs(aC.b - 128) < 20;
}

// What the strip drew inside a rectangle: the leftmost and rightmost
// columns of text-coloured pixels and how many were white or grey.
struct TInk {
    int32_t iWhite = 0, iGrey = 0, iLeft = -1, iRight = -1;
};

class TStrip {
public:
    TStrip(int32_t aWidth, int32_t aHeight) : iUi(aWidth, aHeight) {
        iStarted = iUi.Start();
        if (!iStarted) return;
        iUi.Environment().AttachTestScript(new CIdleScript);
        iScreen = static_cast<CStripScreen*>(
            iUi.Controller().AddGadget(new CStripScreen(&iUi.Environment()), "CStripScreen", 320));
        iRect = TRect(8, aHeight - 40, aWidth - 8, aHeight - 4);
    }
    CCanvas& Canvas() { return *iUi.Environment().Screen(); }
    CGameSettings& Settings() { return *iUi.Environment().GetSettings(); }
    // On a black band: the strip's texts as registered for test scripts.
    std::string Draw(const TPhoneTitleStatus& aStatus, int32_t aWithText = 1) {
        iScreen->iStatus = aStatus;
        Canvas().FillRectRgb(TRect(0, iRect.top - 4, Canvas().Width(), Canvas().Height()), 0x000000, 0);
        iScreen->AddHotspot(CTitledGadget::KBottomTitle, iRect, 0);
        iScreen->DrawPhoneStatus(iRect, aWithText);
        const int32_t index = CTitledGadget::KBottomTitle;
        const char* text = iScreen->GetHotspotScriptText(&index);
        return text ? text : "";
    }
    TInk Ink(const TRect& aRect) {
        TInk ink;
        CCanvas& canvas = Canvas();
        for (int32_t y = std::max(0, aRect.top); y < std::min(canvas.Height(), aRect.bottom); ++y) {
            for (int32_t x = std::max(0, aRect.left); x < std::min(canvas.Width(), aRect.right); ++x) {
                uint16_t value;
                std::memcpy(&value, canvas.Pixels() + int64_t(y) * canvas.Stride() + x * 2, 2);
                const TRgb c = Rgb(value);
                const bool white = IsWhite(c), grey = IsGrey(c);
                ink.iWhite += white;
                ink.iGrey += grey;
                if (white || grey) {
                    if (ink.iLeft < 0 || x < ink.iLeft) ink.iLeft = x;
                    ink.iRight = std::max(ink.iRight, x);
                }
            }
        }
        return ink;
    }
    // Pixels that are not the black of the band.
    int32_t Drawn(const TRect& aRect) {
        int32_t drawn = 0;
        CCanvas& canvas = Canvas();
        for (int32_t y = std::max(0, aRect.top); y < std::min(canvas.Height(), aRect.bottom); ++y) {
            for (int32_t x = std::max(0, aRect.left); x < std::min(canvas.Width(), aRect.right); ++x) {
                uint16_t value;
                std::memcpy(&value, canvas.Pixels() + int64_t(y) * canvas.Stride() + x * 2, 2);
                drawn += value != 0;
            }
        }
        return drawn;
    }
    TRect Upper() const { return TRect(iRect.left, iRect.top, iRect.right, (iRect.top + iRect.bottom) / 2); }
    TRect Lower() const { return TRect(iRect.left, (iRect.top + iRect.bottom) / 2, iRect.right, iRect.bottom); }
    std::string Text(const char* aName) { return iScreen->GetText(StringNumberOfName(aName)); }

    TUiBridge iUi;
    bool iStarted = false;
    CStripScreen* iScreen = nullptr;
    TRect iRect;
};

}  // namespace phonestrip

using namespace phonestrip;

// The icon's frame and whether the network text is grey, by the phone's
// state: linked with its hands-free audio (23, white), connected without
// the hands-free set or the unit's hands-free audio (22, grey), connected
// in flight mode (20, grey), calls through another program's link (shown
// as the phone's own state even with Bluetooth off), the unit's calls
// switched off (no icon, the texts still), and no phone (20 with
// Bluetooth off, 21 with it on; no network, no unread line).
TEST(PhoneStatusStrip, TheIconAndTheNetworkTextFollowThePhonesState) {
    TStrip strip(480, 272);
    ASSERT_TRUE(strip.iStarted);
    const std::string unread3 = "3 unread messages";
    auto without = [](TPhoneTitleStatus aS, bool TPhoneStatusInputs::*aField) {
        aS.iInputs.*aField = false;
        return aS;
    };
    TPhoneTitleStatus remote = Connected();
    remote.iInputs.iLinkUsed = false;
    remote.iInputs.iBluetoothUsable = false;
    remote.iInputs.iHandsFreeAudio = false;
    TPhoneTitleStatus optionTwo = Connected();
    optionTwo.iInputs.iFirstOptionTwo = true;
    struct TCase {
        const char* iName;
        TPhoneTitleStatus iStatus;
        int32_t iIcon;
        bool iGrey;
        std::string iTexts;
    } cases[] = {
        {"linked", Connected(), 23, false, "Test Net|" + unread3},
        {"no hands-free set", without(Connected(), &TPhoneStatusInputs::iHasHandsFree), 22, true, "Test Net|" + unread3},
        {"no hands-free audio", without(Connected(), &TPhoneStatusInputs::iHandsFreeAudio), 22, true, "Test Net|" + unread3},
        {"flight mode", without(Connected(), &TPhoneStatusInputs::iBluetoothUsable), 20, true, "Test Net|" + unread3},
        {"another program's link", remote, 23, false, "Test Net|" + unread3},
        {"hands-free off", without(Connected(), &TPhoneStatusInputs::iHandsFreeOn), -1, false, "Test Net|" + unread3},
        {"first phone option 2", optionTwo, -1, false, "Test Net|" + unread3},
        {"none paired, Bluetooth on", NoPhone(false, true), 21, false, strip.Text("StrPhoneNoneFound")},
        {"none paired, Bluetooth off", NoPhone(false, false), 20, false, strip.Text("StrPhoneNoneFound")},
        {"paired, not connected", NoPhone(true, true), 21, false, strip.Text("StrPhoneNoneConnected")},
        {"link lost", without(Connected(), &TPhoneStatusInputs::iLinkUp), 21, false, strip.Text("StrPhoneNoneConnected")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.iName);
        EXPECT_EQ(strip.Draw(c.iStatus), c.iTexts);
        EXPECT_EQ(strip.iScreen->LastPhoneIcon(), c.iIcon);
        const TRect icon = strip.iScreen->LastPhoneIconRect();
        if (c.iIcon >= 0) {
            // 32 pixels at the strip's left edge, the texts to its right.
            EXPECT_EQ(icon, TRect(strip.iRect.left, strip.iRect.top, strip.iRect.left + 32, strip.iRect.bottom));
            EXPECT_GT(strip.iScreen->LastPhoneTextRect().left, icon.right - 1);
        } else {
            EXPECT_EQ(strip.iScreen->LastPhoneTextRect().left, strip.iRect.left);
        }
        const TRect text = strip.iScreen->LastPhoneTextRect();
        const TInk upper = strip.Ink(TRect(text.left, text.top, text.right, (text.top + text.bottom) / 2));
        if (c.iTexts.find('|') == std::string::npos) continue;
        // The network in grey (128, 128, 128) or in the band's text colour.
        if (c.iGrey) {
            EXPECT_GT(upper.iGrey, 0);
            EXPECT_EQ(upper.iWhite, 0);
        } else {
            // (Only the glyphs' smoothed edges come near grey.)
            EXPECT_GT(upper.iWhite, 3 * upper.iGrey) << upper.iWhite << " white, " << upper.iGrey << " grey";
        }
        // The unread line keeps the band's colour.
        EXPECT_GT(strip.Ink(TRect(text.left, (text.top + text.bottom) / 2, text.right, text.bottom)).iWhite, 0);
    }
    // A run without a phone object shows none.
    strip.iScreen->iHasPhone = false;
    EXPECT_EQ(strip.Draw(Connected()), strip.Text("StrPhoneNoneConnected"));
    strip.iScreen->iHasPhone = true;
    // The unread count as the language's line has it; an empty network
    // leaves its line empty.
    TPhoneTitleStatus quiet = Connected();
    quiet.iUnread = 0;
    quiet.iOperator[0] = 0;
    EXPECT_EQ(strip.Draw(quiet), "0 unread messages");
    EXPECT_EQ(strip.Ink(strip.Upper()).iWhite, 0);
    // Without text only the icon, inside its column.
    EXPECT_EQ(strip.Draw(Connected(), 0), "");
    EXPECT_EQ(strip.iScreen->LastPhoneIcon(), 23);
    const TRect column = strip.iScreen->LastPhoneIconRect();
    EXPECT_GT(strip.Drawn(column), 0);
    EXPECT_EQ(strip.Drawn(TRect(0, strip.iRect.top - 4, column.left, strip.iRect.bottom + 4)), 0);
    EXPECT_EQ(strip.Drawn(TRect(column.right, strip.iRect.top - 4, 480, strip.iRect.bottom + 4)), 0);
}

// Left-handed (settings word 675): the icon at the strip's right edge, the
// texts at its left, aligned towards the icon; the "no phone" text stays
// centred beside it.
TEST(PhoneStatusStrip, LeftHandedModeMovesTheIconToTheRightEdge) {
    TStrip strip(480, 272);
    ASSERT_TRUE(strip.iStarted);
    const TRect& r = strip.iRect;
    for (const int32_t left : {0, 1}) {
        SCOPED_TRACE(left ? "left-handed" : "right-handed");
        strip.Settings()[675] = left;
        EXPECT_EQ(strip.Draw(Connected()), "Test Net|3 unread messages");
        const TRect icon = strip.iScreen->LastPhoneIconRect();
        const TRect text = strip.iScreen->LastPhoneTextRect();
        EXPECT_EQ(icon, left ? TRect(r.right - 32, r.top, r.right, r.bottom) : TRect(r.left, r.top, r.left + 32, r.bottom));
        // No text pixel on the icon's side; the lines lean towards the icon.
        const TInk upper = strip.Ink(TRect(text.left, text.top, text.right, (text.top + text.bottom) / 2));
        ASSERT_GT(upper.iWhite, 0);
        if (left) {
            EXPECT_LT(text.right, icon.left);
            EXPECT_GE(upper.iRight, text.right - 3);
            EXPECT_GT(upper.iLeft, text.left + 100);
        } else {
            EXPECT_GT(text.left, icon.right - 1);
            EXPECT_LE(upper.iLeft, text.left + 3);
            EXPECT_LT(upper.iRight, text.right - 100);
        }
        EXPECT_EQ(strip.Draw(NoPhone(false, true)), strip.Text("StrPhoneNoneFound"));
        const TInk none = strip.Ink(text);
        ASSERT_GT(none.iWhite, 0);
        EXPECT_LE(std::abs((none.iLeft + none.iRight) / 2 - (text.left + text.right) / 2), 2);
    }
}

// The font by the screen's width (0 up to 176, 1 below 320, 4 from 320)
// and no icon on screens narrower than 320: the drawn text is as wide as
// the font makes it.
TEST(PhoneStatusStrip, NarrowScreensShowNoIconAndSmallerText) {
    const struct {
        int32_t iWidth, iHeight, iFont;
        bool iIcon;
    } sizes[] = {{176, 220, 0, false}, {240, 320, 1, false}, {319, 240, 1, false}, {320, 240, 4, true}, {480, 272, 4, true}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.iWidth) + " wide");
        TStrip strip(size.iWidth, size.iHeight);
        ASSERT_TRUE(strip.iStarted);
        const std::string none = strip.Text("StrPhoneNoneFound");
        EXPECT_EQ(strip.Draw(NoPhone(false, true)), none);
        EXPECT_EQ(strip.iScreen->LastPhoneIcon(), size.iIcon ? 21 : -1);
        const CSpriteFont* font = strip.iScreen->GetFont(size.iFont);
        ASSERT_NE(font, nullptr);
        const TInk ink = strip.Ink(strip.iScreen->LastPhoneTextRect());
        ASSERT_GT(ink.iWhite, 0);
        // (The ink leaves out the first and last glyphs' side bearings.)
        EXPECT_NEAR(ink.iRight - ink.iLeft + 1, font->TextWidth(none.c_str()), 4);
        for (const int32_t other : {0, 1, 4}) {
            const CSpriteFont* otherFont = strip.iScreen->GetFont(other);
            if (other != size.iFont && otherFont)
                EXPECT_GT(std::abs(otherFont->TextWidth(none.c_str()) - font->TextWidth(none.c_str())), 8) << other;
        }
        EXPECT_EQ(strip.Draw(Connected()), "Test Net|3 unread messages");
        EXPECT_EQ(strip.iScreen->LastPhoneIcon(), size.iIcon ? 23 : -1);
    }
}

}  // namespace phone_status_strip_test
