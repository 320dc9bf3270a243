// The titled screens' place texts (road numbers as shields), the title from
// a location, the traffic status icon, the phone's status strip, the volume
// message and the number formatting in the user's units.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DataCore/Database/spatial/Regions.h"
#include "DataCore/Database/streets/Location.h"
#include "DataCore/Database/views/ScreenMap.h"
#include "app/GameEnvironment.h"
#include "app/environment/PhoneOverlays.h"
#include "device/language/StringNames.h"
#include "device/units/UnitConversion.h"
#include "foundation/text/TextUtil.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Palette.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "render/renderer/RoadShields.h"
#include "ui/framework/TitledGadget.h"

namespace {

constexpr int32_t KShieldImageSet = 185;
constexpr int32_t KRegionAustralia = ERegionAustralia;
constexpr int32_t KRegionTaiwan = ERegionTaiwan;
constexpr int32_t KFeatureSmallStatusIcons = 158;
constexpr int32_t KFeatureNewStatusIcons = 21;
constexpr int32_t KTextSoundVolume = 556;   // StrSliderSoundVolume
constexpr int32_t KTextCarRadioVolume = 3299;
constexpr int32_t KTextNoVoice = 769;       // StrErrNoVoiceSelected
constexpr int32_t KWordVolume = 800;
constexpr int32_t KWordSelectedVoice = 674;  // -1: no voice chosen
constexpr int32_t KWordSpeakers = 52;       // bits 5-6: the voice's speaker
constexpr int32_t KVoiceSpeakerBits = 0x60;
constexpr int32_t KVolumeFlash = 1500;
constexpr int32_t KDistanceSeparator = 46;  // '.'
constexpr int32_t KWordLeftHanded = 675;
constexpr int32_t KPhoneIconWidth = 32;
constexpr int32_t KPhoneIconScreenWidth = 320;  // narrower screens show no icon
constexpr int32_t KPhoneTextGap = 4;

// Shared by all titled gadgets, not kept per screen. While it is null, DrawLevelIndicator draws
// nothing.
CTitledGadget::TStatusIconSource gStatusIconSource = nullptr;

// Without a font each byte counts as 6 pixels, so the layout sums still get a usable width.
int32_t Width(const CSpriteFont* aFont, const std::string& aText) {
    return aFont ? aFont->TextWidth(aText.c_str()) : int32_t(aText.size()) * 6;
}

// The characters are copied out of the temporary buffer into the string, so the result outlives
// it.
std::string Text(const Tdes& aText) { return Tbuf<512>(aText).PtrZ(); }

// One road number of a place text.
struct TShieldPart {
    // Above 0 the number gets a shield picked by this kind; at 0 it is drawn as ordinary text.
    int32_t iKind = 0;
    std::string iNumber;
    std::string iFollowing;
    int32_t iSprite = -1;
    // Borrowed from the image set and refreshed by each measuring pass; null when there is no
    // shield image.
    const CSprite* iImage = nullptr;
    int32_t iNumberOutside = 0;  // the number is wider than the shield
};

} // namespace

void CTitledGadget::SetTrafficStatusIconSource(TStatusIconSource aSource) { gStatusIconSource = aSource; }

// Tries each size from aLargest down and returns the first font in which the text fits; sizes
// without a font are skipped. If none fits, aSmallest is returned anyway and aOutWidth is then
// larger than aWidth, so a caller must compare the two to know whether the text fits. A null text
// measures as empty, and the result itself can be null.
CSpriteFont* CTitledGadget::FitFont(int32_t aLargest, int32_t aSmallest, int32_t aWidth, const char* aText,
                                    int32_t& aOutWidth) {
    CSpriteFont* font = nullptr;
    for (int32_t size = aLargest; size >= aSmallest; --size) {
        font = GetFont(size);
        aOutWidth = font ? font->TextWidth(aText ? aText : "") : 0;
        if (font && aOutWidth <= aWidth) return font;
    }
    font = GetFont(aSmallest);
    aOutWidth = font ? font->TextWidth(aText ? aText : "") : 0;
    return font;
}

// Works in three passes: splits the text into road numbers and plain text, measures and shrinks
// until the row fits or the limits are reached, then draws from left to right. Returns the width
// used from where the content starts, or 0 without a canvas or text. The font finally chosen and
// the number of shields stay in iLastPlaceFont and iLastShieldCount for the caller.
int32_t CTitledGadget::DrawTextWithRoadShields(const char* aText, const TRect& aRect, int32_t aMinimumLeft,
                                               int32_t aFontSize, int32_t aSmallestSize, int32_t aRegion,
                                               int32_t aFlags) {
    // Set before the early return, so the two members never show the results of an earlier call.
    iLastShieldCount = 0;
    iLastPlaceFont = aFontSize;
    if (!iCanvas || !aText) return 0;
    CCanvas& canvas = *iCanvas;
    const int32_t width = aRect.right - aRect.left, height = aRect.bottom - aRect.top;
    // The bigger shield font needs both a text size of 8 or more and a rectangle at least 35
    // pixels high.
    int32_t shieldFont = aFontSize >= 8 && height >= 35 ? 7 : 1;

    // The road numbers and the rest; the numbers split into at most five parts.
    Tbuf<512> input;
    input.CopyZ(aText);
    Tbuf<512> numbers, rest;
    SplitPlaceText(input, numbers, rest, aRegion);
    std::vector<TShieldPart> parts;
    Tbuf<512> left(numbers);
    // Each call is expected to take one road number off the front of left. The limit on parts also
    // bounds the loop.
    while (left.Length() > 0 && int32_t(parts.size()) < KMaxShields) {
        Tbuf<64> number, following;
        TShieldPart part;
        SplitRoadNumber(left, part.iKind, number, following, aRegion, 0);
        part.iNumber = Text(number);
        part.iFollowing = Text(following);
        // No number and no kind means that nothing more can be split off; what is still in left is
        // then treated as plain text.
        if (part.iNumber.empty() && part.iKind == 0) break;
        parts.push_back(part);
    }
    // Whatever the loop did not consume, such as numbers past the limit, joins the plain text
    // below instead of being lost.
    const std::string remaining = Text(left), restText = Text(rest);

    // The plain text after the shields.
    std::string plain;
    // With this flag the complete input follows the shields, so a number can show both in its
    // shield and in the text. Taiwan and Australia ignore the flag.
    if ((aFlags & KPlaceWholeText) && aRegion != KRegionTaiwan && aRegion != KRegionAustralia) {
        plain = aText;
    } else if (aRegion != KRegionTaiwan) {
        plain = remaining.empty() ? restText : restText.empty() ? remaining : remaining + " " + restText;
    } else if (restText.empty()) {
        plain = remaining;
    } else {
        // rfind from position 0 is a starts-with test. With "12" remaining and a rest of "12 Main"
        // the result is "12 Main", where the other regions would get "12 12 Main".
        plain = restText.rfind(remaining, 0) == 0 || remaining.empty() ? restText : remaining + " " + restText;
    }

    // Counting the shields' width, up to the rectangle's.
    int32_t shown = 0, shieldsWidth = 0;
    // Fills in the images, the outside flags, shown and shieldsWidth for the current shieldFont.
    // All of them depend on that font, so it must run again whenever shieldFont changes.
    auto count = [&] {
        const CSpriteFont* small = GetFont(shieldFont);
        const int32_t large = small && small->CharWidth('9') > 10 ? 1 : 0;
        const CSpriteFont* textFont = GetFont(aFontSize);
        shown = 0;
        shieldsWidth = 0;
        for (TShieldPart& part : parts) {
            // Tested before a part is added, so the last one may run over: at width 100 and 40 per
            // part the sums are 40, 80, 120 and three parts are counted.
            if (shieldsWidth >= width) break;
            int32_t w = 0;
            part.iImage = nullptr;
            if (part.iKind > 0) {
                Tbuf<64> number, following;
                number.CopyZ(part.iNumber.c_str());
                following.CopyZ(part.iFollowing.c_str());
                part.iSprite = ShieldSprite(part.iKind, number, following, large);
                part.iImage = GetImage(KShieldImageSet, part.iSprite);
                const int32_t imageWidth = part.iImage ? part.iImage->Width() : 0;
                const int32_t numberWidth = Width(small, part.iNumber);
                // The number must leave 2 pixels of the image free, else it goes beside the
                // shield. For an image 24 wide, a number of 22 stays inside and one of 23 goes
                // outside, making the part 24 + 1 + 23 + 2 = 50 wide before its following text.
                part.iNumberOutside = numberWidth > imageWidth - 2 ? 1 : 0;
                w += imageWidth + 1 + (part.iNumberOutside ? numberWidth + 2 : 0);
            } else {
                w += Width(textFont, part.iNumber) + 2;
            }
            // These gaps mirror the steps of x in the drawing loop; change both together or the
            // centred and right-aligned starts will be off.
            w += part.iFollowing.empty() ? 2 : Width(textFont, " " + part.iFollowing);
            shieldsWidth += w;
            ++shown;
        }
    };
    count();
    // The plain text gives way first, one size at a time down to aSmallestSize, while the shields
    // keep their measured width.
    int32_t size = aFontSize;
    int32_t plainWidth = Width(GetFont(size), plain);
    while (shieldsWidth + plainWidth > width && size > aSmallestSize) plainWidth = Width(GetFont(--size), plain);
    // Only when the smallest text is still too wide do the shields drop to font 1. The recount may
    // also change how many are shown, as it stops by width.
    if (shieldsWidth + plainWidth > width && shieldFont >= 2) {
        shieldFont = 1;
        count();
    }
    iLastShieldCount = shown;
    iLastPlaceFont = size;

    // Where the content starts.
    const int32_t total = std::min(width, shieldsWidth + plainWidth);
    // The total is capped at the rectangle's width, so neither alignment can start left of it.
    // With a width of 200 and content of 120, centring starts 40 pixels in and right alignment 80.
    int32_t x = aRect.left;
    if (aFlags & KPlaceCentre) x = aRect.left + (width - total) / 2;
    else if (aFlags & KPlaceRight) x = aRect.right - total;
    // The minimum wins over the alignment. The start is noted after it, so the returned width
    // leaves out any shift.
    x = std::max(x, aMinimumLeft);
    const int32_t start = x;

    // Taken before a shield sets colours of its own; text outside the shields goes back to these.
    const int32_t keptText = iLastTextColour, keptBackground = iLastBackgroundColour;
    const CSpriteFont* textFont = GetFont(size);
    const CSpriteFont* small = GetFont(shieldFont);
    const int32_t middle = (aRect.top + aRect.bottom) / 2;
    for (int32_t i = 0; i < shown; ++i) {
        const TShieldPart& part = parts[i];
        Tbuf<64> number;
        number.CopyZ(part.iNumber.c_str());
        if (part.iKind > 0 && part.iImage) {
            const TPoint size2 = part.iImage->Size();
            // The bottom is the top plus the full height, so odd sizes lose no pixel: with the
            // middle at 50 and a height of 21 the shield runs from 40 to 61.
            const TRect shield(x, middle - size2.y / 2, x + size2.x, middle - size2.y / 2 + size2.y);
            ResetTextStyle();  // the shield in its own colours
            canvas.DrawSprite(TPoint(shield.left, shield.top), part.iImage, 1);
            if (!part.iNumberOutside && canvas.Palette()) {
                // Black on white holds unless ShieldColours replaces it for this shield.
                int32_t colour = KIndexBlack, background = KIndexWhite;
                ShieldColours(part.iSprite, *canvas.Palette(), colour, background);
                TPoint offset;
                ShieldTextOffset(part.iSprite, number, offset);
                SetTextColours(colour, background);
                TTextExtent extent;
                TRect inside = shield;
                // The number is centred in a shifted copy of the shield's rectangle, so each
                // design can place it off its own centre.
                inside.Move(offset.x, offset.y);
                canvas.DrawTextInRect(extent, KTextCentre | KTextMiddle, number, inside, small);
            }
            x = shield.right + 1;
            if (part.iNumberOutside) {
                SetTextColours(keptText, keptBackground);
                canvas.DrawTextLine(number, x, middle - (small ? small->Height() : 10) / 2, small, 0);
                x += Width(small, part.iNumber) + 2;
            }
        } else {
            // Also reached by a numbered road whose shield image is missing: its number is then
            // written in the text font.
            SetTextColours(keptText, keptBackground);
            canvas.DrawTextLine(number, x, middle - (textFont ? textFont->Height() : 10) / 2, textFont, 0);
            x += Width(textFont, part.iNumber) + 2;
        }
        if (part.iFollowing.empty()) {
            x += 2;
        } else {
            Tbuf<80> following;
            following.CopyZ((" " + part.iFollowing).c_str());
            SetTextColours(keptText, keptBackground);
            canvas.DrawTextLine(following, x, middle - (textFont ? textFont->Height() : 10) / 2, textFont, 0);
            x += Width(textFont, " " + part.iFollowing);
        }
    }
    // Once the shields have filled the rectangle, the plain text is left out altogether.
    if (!plain.empty() && x < aRect.right) {
        SetTextColours(keptText, keptBackground);
        Tbuf<512> text;
        text.CopyZ(plain.c_str());
        const TRect rect(x, aRect.top, aRect.right, aRect.bottom);
        const int32_t lineHeight = textFont ? textFont->Height() : 10;
        TTextExtent extent;
        // Wrapping needs the flag, text that is too wide, and height for two lines and a pixel
        // between them: 21 for a 10-pixel font. Otherwise the text stays on one line.
        if ((aFlags & KPlaceWrap) && plainWidth > rect.right - rect.left && height >= 2 * lineHeight + 1)
            canvas.DrawTextInRect(extent, KTextWrap | KTextMiddle, text, rect, textFont);
        else
            canvas.DrawTextInRect(extent, KTextMiddle, text, rect, textFont);
        // Counts no more than the room left, since the text cannot use width beyond the rectangle.
        x += std::min(plainWidth, int32_t(rect.right - rect.left));
    }
    // With the flag the colours stay on for whatever the caller draws next. Without it the members
    // return to their values on entry and the text style is reset.
    if (aFlags & KPlaceKeepColours) SetTextColours(iLastTextColour, iLastBackgroundColour);
    else {
        iLastTextColour = keptText;
        iLastBackgroundColour = keptBackground;
        ResetTextStyle();
    }
    return x - start;
}

// Draws a place text in two steps: the main part with its shields, then a bracketed ending if the
// room left over can hold it. The ending is taken off first so that it does not force the main
// part into a smaller font. Returns the width used by both.
int32_t CTitledGadget::DrawPlaceText(const TPlaceText& aPlace) {
    std::string text = aPlace.iText ? aPlace.iText : "";
    MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
    // The map's answer takes precedence; the region in aPlace decides only when there is no map.
    const bool taiwan = map ? map->IsTaiwanMap() != 0 : aPlace.iRegion == KRegionTaiwan;
    const bool china = map ? map->IsChinaMap() != 0 : aPlace.iRegion == ERegionChina;
    const bool australia = map ? map->IsAustraliaMap() != 0 : aPlace.iRegion == KRegionAustralia;
    std::string cut;
    if (!taiwan && !china) {
        // A trailing " (...)" comes after the rest, and only when it fits.
        for (int32_t i = int32_t(text.size()) - 3; i >= 1; --i) {
            // Searching from the end finds the last bracket: "Main Street (North)" is cut at index
            // 11 into "Main Street" and " (North)". The signed start of size - 3 keeps the loop
            // from running on texts shorter than four characters.
            if (text[i] != ' ' || text[i + 1] != '(') continue;
            Tbuf<256> part;
            part.CopyZ(text.c_str() + i + 1);
            int32_t length = 0;
            // In Australia a bracket that holds a route kind phrase is part of the road number, so
            // it stays in the text for the splitting.
            if (australia && FindRouteKindPhrase(part, aPlace.iRegion, length) != 0) break;
            cut = text.substr(i);
            text.resize(i);
            break;
        }
    }
    // Must come before the call, which reads its text colours from these two members.
    iLastTextColour = aPlace.iTextColour;
    iLastBackgroundColour = aPlace.iBackgroundColour;
    int32_t used = DrawTextWithRoadShields(text.c_str(), aPlace.iRect, aPlace.iRect.left, aPlace.iFontSize,
                                           aPlace.iSmallestSize, aPlace.iRegion, aPlace.iFlags | KPlaceKeepColours);
    // iLastPlaceFont is the size the call really used, so the ending matches the main part even
    // after shrinking.
    const int32_t room = aPlace.iRect.right - aPlace.iRect.left - used;
    const CSpriteFont* font = GetFont(iLastPlaceFont);
    const int32_t cutWidth = Width(font, cut);
    // An ending that is too wide is dropped whole, never cut short.
    if (!cut.empty() && iCanvas && cutWidth <= room) {
        Tbuf<256> part;
        part.CopyZ(cut.c_str());
        SetTextColours(aPlace.iTextColour, aPlace.iBackgroundColour);
        const int32_t x = aPlace.iRect.left + used;
        TTextExtent extent;
        iCanvas->DrawTextInRect(extent, KTextMiddle, part, TRect(x, aPlace.iRect.top, aPlace.iRect.right,
                                                                   aPlace.iRect.bottom), font);
        used += cutWidth;
    }
    // The call above was told to leave its colours on, so resetting the style falls to this
    // method.
    ResetTextStyle();
    return used;
}

// Uses the formatted address for one combination of kind and origin and the stored title for
// everything else. Points in North America, Australia or Taiwan get a place title, which carries
// the region needed to split road numbers; the rest get plain text. Without a map Taiwan is not
// detected and the region is passed as 0.
void CTitledGadget::SetTitleFromLocation(TLocation& aLocation) {
    Tbuf<256> text;
    if (aLocation.iKind == 3 && aLocation.iOrigin == 5) aLocation.FormatAddress(text, false, true);
    else text.Copy(aLocation.iTitle);
    const TPoint& point = aLocation.iPoint;
    MScreenMap* map = iEnvironment ? iEnvironment->ScreenMap() : nullptr;
    const bool taiwan = map ? map->IsInTaiwan(point) != 0 : false;
    if (IsInNorthAmerica(point) || IsInAustralia(point) || taiwan) {
        SetPlaceTitle(text.PtrZ(), map ? map->GetRegionOfPoint(point) : 0);
    } else {
        SetTitleText(text.PtrZ());
    }
}

// The number from the source selects both image set and frame, and a negative one draws nothing.
// The old icons use set 194 with the number as frame. The new ones use 195 below 100; from 100 on,
// 100 is taken off, so 103 becomes frame 3 of set 196 or 197.
void CTitledGadget::DrawLevelIndicator(const TPoint& aCentre, int32_t aKeyColour) {
    if (!iCanvas || !iEnvironment || !gStatusIconSource) return;
    const int32_t icon = gStatusIconSource(*iEnvironment);
    if (icon < 0) return;
    const bool newIcons = IsFeatureEnabled(KFeatureNewStatusIcons) != 0;
    // The small feature changes the square only together with the new icons.
    const bool small = newIcons && IsFeatureEnabled(KFeatureSmallStatusIcons);
    const int32_t side = small ? 16 : 24;
    TRect square(aCentre.x - side / 2, aCentre.y - side / 2, aCentre.x - side / 2 + side, aCentre.y - side / 2 + side);
    int32_t set = 194, frame = icon;
    if (newIcons) {
        if (icon < 100) {
            set = 195;
        } else {
            frame = icon - 100;
            set = IsFeatureEnabled(KFeatureSmallStatusIcons) ? 197 : 196;
            // Set 196 is used only when the small feature is off, so the square is 24 wide here
            // and becomes 20.
            if (set == 196) square.Shrink(2, 2);
        }
    }
    if (const CSprite* image = GetImage(set, frame)) iCanvas->DrawSpriteInRect(square, image, aKeyColour, 0);
}

bool CTitledGadget::ReadPhoneStatus(TPhoneTitleStatus& aStatus) { return PhoneTitleStatusOf(iEnvironment, aStatus); }

// Chooses an icon from the phone's state, gives it a column at one side of aRect, then fills the
// rest with text: one centred message without a phone, otherwise two rows. Icon and text are
// independent, so either can appear without the other.
void CTitledGadget::DrawPhoneStatus(const TRect& aRect, int32_t aWithText) {
    iLastPhoneIcon = -1;
    // Cleared before any return, so -1 and empty rectangles mean that nothing was placed in this
    // call.
    iLastPhoneIconRect = iLastPhoneTextRect = TRect();
    if (!iCanvas) return;
    int32_t text = KIndexWhite, second = KIndexWhite, background = iTitleColour;
    PickTitleColours(aRect, text, second, background);
    TPhoneTitleStatus status;
    const bool hasPhone = ReadPhoneStatus(status);
    const TPhoneStatusInputs& in = status.iInputs;
    const int32_t screenWidth = iCanvas->Width();
    const bool wide = screenWidth >= KPhoneIconScreenWidth;
    // Connected, or the calls go through another program's link: the
    // phone's own state; otherwise that there is none.
    const bool phoneShown = hasPhone && (in.iLinkUp || !in.iLinkUsed);
    // Stays -1 on narrow screens and when the calls are off; the text then keeps the whole
    // rectangle.
    int32_t icon = -1;
    bool available = false;
    if (phoneShown) {
        bool audio = false;
        const int32_t frame = PhoneStatusFrame(in, audio);
        (void)audio;
        // Affects only the colour of the network name further down: any other frame turns it grey.
        available = frame == KPhoneStatusLinked;
        // With the unit's hands-free calls switched off the icon says nothing.
        const bool callsOff = !in.iHandsFreeOn || in.iFirstOptionTwo;
        if (wide && !callsOff) icon = frame;
    } else if (wide) {
        icon = in.iBluetoothUsable ? KPhoneStatusNoPhone : KPhoneStatusBluetoothOff;
    }
    // The icon goes left for right-handed users and right for left-handed ones. With aRect from 0
    // to 200 that gives icon 0 to 32 and text 36 to 200, or icon 168 to 200 and text 0 to 164.
    const bool rightHanded = !SettingsWord(KWordLeftHanded);
    TRect textRect = aRect;
    if (icon >= 0) {
        TRect iconRect = aRect;
        if (rightHanded) {
            iconRect.right = std::min(aRect.right, aRect.left + KPhoneIconWidth);
            textRect.left = iconRect.right + KPhoneTextGap;
        } else {
            iconRect.left = std::max(aRect.left, aRect.right - KPhoneIconWidth);
            textRect.right = iconRect.left - KPhoneTextGap;
        }
        // The image fitted into the 32-pixel column, its proportions kept.
        if (const CSprite* image = GetImage(KPhoneStatusImageSet, icon)) {
            const TPoint size = image->Size();
            const int32_t columnWidth = iconRect.right - iconRect.left, columnHeight = iconRect.bottom - iconRect.top;
            // Fits the width first, then the height if the result is too tall. A 48 x 48 image in
            // a 32 x 24 column becomes 32 x 32 and then 24 x 24. The tests for 0 guard the
            // divisions.
            int32_t w = columnWidth, h = size.x > 0 ? size.y * columnWidth / size.x : columnHeight;
            if (h > columnHeight && size.y > 0) {
                h = columnHeight;
                w = size.x * columnHeight / size.y;
            }
            iCanvas->DrawSpriteInRect(AlignRect(iconRect, TPoint(w, h), 0), image, 0, 0);
        }
        // Records the icon chosen, even when the set has no image for it.
        iLastPhoneIcon = icon;
        iLastPhoneIconRect = iconRect;
    }
    // A rectangle narrower than the icon column and its gap leaves no text area, which ends here
    // too.
    if (!aWithText || textRect.right <= textRect.left) return;
    iLastPhoneTextRect = textRect;
    // Size 0 up to 176 pixels, size 1 from 177 to 319, size 4 from 320.
    const int32_t fontSize = screenWidth <= 176 ? 0 : screenWidth < 320 ? 1 : 4;
    const CSpriteFont* font = GetFont(fontSize);
    TTextExtent extent;
    if (!phoneShown) {
        const char* none = GetText(StringNumberOfName(status.iPhoneKnown ? "StrPhoneNoneConnected" : "StrPhoneNoneFound"));
        SetTextColours(text, background);
        DrawTextLine(extent, KTextCentre | KTextMiddle, Tptr(none ? none : ""), textRect, font);
        ResetTextStyle();
        return;
    }
    // The network over the unread messages, aligned to the icon's side.
    const int32_t align = rightHanded ? 0 : KTextAlignRight;
    TRect upper = textRect, lower = textRect;
    // Both rows share this edge; with an odd height the lower one gets the extra pixel, so 41
    // splits into 20 and 21.
    upper.bottom = lower.top = textRect.top + (textRect.bottom - textRect.top) / 2;
    SetTextColours(available ? text : MakeColour(128, 128, 128), background);
    // An empty network name leaves its row blank; the unread count does not move up.
    if (status.iOperator[0]) DrawTextLine(extent, align | KTextMiddle, Tptr(status.iOperator), upper, font);
    const char* format = GetText(StringNumberOfName("StrNrUnreadMsg"));
    Tbuf<128> unread;
    FillText(Tptr(format ? format : "%d"), {TFillValue(status.iUnread)}, unread);
    SetTextColours(second, background);
    DrawTextLine(extent, align | KTextMiddle, unread, lower, font);
    ResetTextStyle();
}

// The volume message depends on aWithFlash, but the check for a missing voice runs on every call
// and can flash its own text after it.
void CTitledGadget::ShowVolume(int32_t aWithFlash) {
    if (aWithFlash) {
        // With either speaker bit set a fixed text is shown in place of the percentage.
        if (SettingsWord(KWordSpeakers) & KVoiceSpeakerBits) {
            FlashTextById(KTextCarRadioVolume, KVolumeFlash);
        } else {
            char text[160];
            std::snprintf(text, sizeof text, "%s %d%%", GetText(KTextSoundVolume), int(SettingsWord(KWordVolume)));
            ShowFlashMessage(text, KVolumeFlash);
        }
    }
    // A negative word means that no voice is chosen; a missing environment or voice manager is
    // reported the same way.
    if (!iEnvironment || !iEnvironment->GetVoiceManager() || SettingsWord(KWordSelectedVoice) < 0) {
        FlashTextById(KTextNoVoice, KVolumeFlash);
        return;
    }
    // With a tracker guiding, the current instruction would be spoken again;
    // the environment has no tracker yet.
}

// Without an environment there are no units to format with: aOut becomes empty and aSuffix is left
// as it was. aOut is returned so that the call can stand inside an expression.
Tdes& CTitledGadget::FormatDistance(Tdes& aOut, int32_t aDistance, int32_t aFlags, Tdes* aSuffix) {
    if (iEnvironment) iEnvironment->Units().FormatDistance(aOut, aDistance, aFlags, 0, aSuffix, KDistanceSeparator);
    else aOut.SetLength(0);
    return aOut;
}

void CTitledGadget::FormatTimeValue(Tdes& aOut, int32_t aValue, int32_t aStyle) {
    // Zeroed first, so CopyZ finds an end even if nothing is written.
    char text[KTimeTextSize] = {};
    TimeOfDayText(text, aValue, aStyle);
    aOut.CopyZ(text);
}
