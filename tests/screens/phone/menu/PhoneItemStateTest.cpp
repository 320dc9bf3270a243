// The greying rules of the phone menu's items, over the states a phone can
// be in: each case names the state that differs from a connected phone
// with one phone paired, full lists and boxes and no call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/phone/menu/MenuPhones.h"

namespace {

TPhoneMenuState Connected() {
    TPhoneMenuState s;
    s.iConnected = s.iLinkUsed = s.iDeviceValid = s.iMessages = s.iPhoneFeatures = 1;
    s.iManager = s.iBluetoothOn = s.iHandsFree = 1;
    s.iInbox = 2, s.iOutbox = 1, s.iContacts = 3, s.iCallers = 1, s.iDialled = 1;
    s.iHomeNumber = 1, s.iPairedPhones = 1, s.iModel = 29;
    s.iChosenHasNumber = s.iShownHasNumber = 1;
    s.iShownIncoming = 1;
    s.iLocationKind = 15;
    return s;
}

struct TCase {
    const char* iName;
    std::function<void(TPhoneMenuState&)> iChange;
    std::vector<std::pair<int32_t, int32_t>> iStates;  // command, state
};

}  // namespace

TEST(PhoneItemState, TheRulesOverThePhonesStates) {
    const auto none = [](TPhoneMenuState&) {};
    const std::vector<TCase> cases = {
        {"connected, idle", none,
         {{23200, 0}, {23341, 0}, {23342, 0}, {23343, 0}, {23344, 0}, {23345, 0}, {23346, 0}, {29344, 0},
          {23391, 0}, {23392, 0}, {23431, 0}, {23208, 0}, {23218, 0}, {23214, 0}, {23215, 0}, {23211, 0},
          {23363, 2}, {23364, 2}, {23365, 2}, {23361, 2}, {23198, 2}, {23351, 2}, {23223, 0}, {23224, 0},
          {23226, 0}, {23227, 0}, {23417, 0}, {24001, 0}, {24002, 1}, {24194, 2}, {24195, 2}, {12345, 0}}},
        {"not connected (not paired)", [](TPhoneMenuState& s) { s.iConnected = 0, s.iDeviceValid = 0, s.iPairedPhones = 0; },
         {{23200, 2}, {23341, 2}, {23342, 2}, {23343, 2}, {23344, 2}, {23345, 2}, {23346, 2}, {29344, 2},
          {23391, 2}, {23392, 2}, {23431, 0}, {23211, 0}, {23567, 2}, {23214, 0}}},
        {"no boxes and no phone record", [](TPhoneMenuState& s) { s.iDeviceValid = 0, s.iInbox = s.iOutbox = 0; },
         {{23208, 2}, {23218, 2}, {23391, 2}, {23214, 2}, {23215, 2}, {23344, 2}}},
        {"the phone record without its link", [](TPhoneMenuState& s) { s.iDeviceValid = 0; },
         {{23343, 2}, {23208, 0}, {23391, 0}, {23392, 2}}},
        {"one call", [](TPhoneMenuState& s) { s.iCalls = 1; },
         {{23363, 0}, {23365, 0}, {23361, 0}, {23364, 2}, {23200, 0}, {23342, 0}, {23344, 0}, {29344, 2},
          {23208, 2}, {23218, 2}, {23392, 2}, {23431, 2}, {23211, 2}, {23416, 2}, {23417, 2}, {23418, 2},
          {23421, 0}}},
        {"two calls", [](TPhoneMenuState& s) { s.iCalls = 2; },
         {{23364, 0}, {23363, 0}, {23200, 2}, {23341, 2}, {23343, 2}, {23346, 2}, {23342, 2}, {23344, 2},
          {23345, 2}, {23421, 2}, {23422, 2}}},
        {"under the safety lock", [](TPhoneMenuState& s) { s.iSafetyLock = 1, s.iCalls = 1; },
         {{23361, 2}, {23211, 2}, {23363, 0}}},
        {"Bluetooth off", [](TPhoneMenuState& s) { s.iBluetoothOn = 0; },
         {{23211, 2}, {23451, 2}, {23465, 2}, {23466, 2}, {23567, 2}, {24001, 2}, {24002, 3}}},
        {"no Bluetooth part", [](TPhoneMenuState& s) { s.iManager = 0; },
         {{23211, 2}, {23451, 2}, {24001, 2}, {24002, 2}}},
        {"data over the phone on, the Ebbrin feature", [](TPhoneMenuState& s) { s.iDataOverPhone = 1, s.iEbbrin = 1; },
         {{24001, 3}}},
        {"data over the phone on", [](TPhoneMenuState& s) { s.iDataOverPhone = 1, s.iHandsFree = 0; },
         {{24001, 1}, {24002, 0}}},
        {"messages cannot be sent", [](TPhoneMenuState& s) { s.iMessages = 0; },
         {{23208, 2}, {23218, 2}, {23223, 2}, {23224, 2}, {23227, 2}, {23226, 0}, {23417, 2}, {23418, 2},
          {28331, 2}, {28332, 2}, {28335, 0}, {28336, 2}}},
        {"without the phone features", [](TPhoneMenuState& s) { s.iPhoneFeatures = 0; },
         {{23208, 2}, {23218, 2}, {23417, 2}}},
        {"GPS information hidden", [](TPhoneMenuState& s) { s.iHideGps = 1; }, {{23208, 0}, {23218, 2}}},
        {"empty lists", [](TPhoneMenuState& s) { s.iContacts = s.iCallers = s.iDialled = 0, s.iHomeNumber = 0; },
         {{23342, 2}, {23344, 2}, {23345, 2}, {29344, 2}, {23223, 2}, {23224, 2}, {23226, 2}, {23227, 2},
          {23352, 2}, {23354, 2}, {23355, 2}, {28331, 2}, {28332, 2}, {28335, 2}, {28336, 2}}},
        {"the link not used", [](TPhoneMenuState& s) { s.iLinkUsed = 0; }, {{23391, 2}, {23392, 2}, {23431, 2}}},
        {"a sent message shown", [](TPhoneMenuState& s) { s.iShownIncoming = 0; },
         {{23418, 0}, {23421, 2}, {23422, 0}}},
        {"a message without a number", [](TPhoneMenuState& s) { s.iChosenHasNumber = 0, s.iShownHasNumber = 0; },
         {{23416, 2}, {23421, 2}, {23418, 2}}},
        {"models 2 and 3 with speaker preferences", [](TPhoneMenuState& s) { s.iModel = 3, s.iSpeakerPrefs = 1; },
         {{24194, 0}, {24195, 0}}},
        {"a received position on a road, no route", [](TPhoneMenuState& s) { s.iLocationKind = 3, s.iLocationHasNode = 1; },
         {{27701, 0}, {27702, 0}, {27703, 0}, {27704, 2}, {27705, 2}}},
        {"a received position on a road, a route", [](TPhoneMenuState& s) {
             s.iLocationKind = 8, s.iLocationHasNode = 1, s.iPlannedRoute = 1;
         },
         {{27701, 0}, {27704, 0}, {27705, 0}}},
        {"a position that did not resolve, on the map", [](TPhoneMenuState& s) { s.iLocationOnMap = 1; },
         {{27701, 2}, {27702, 2}, {27703, 2}, {27704, 2}}},
        {"a bare position off the map", [](TPhoneMenuState& s) { s.iLocationKind = 0; },
         {{27701, 2}, {27702, 0}, {27703, 0}}},
        {"the buddies feature without its service", [](TPhoneMenuState& s) { s.iBuddies = 1; },
         {{23433, 2}, {23435, 2}}},
    };
    for (const TCase& c : cases) {
        TPhoneMenuState state = Connected();
        c.iChange(state);
        for (const auto& [command, expected] : c.iStates)
            EXPECT_EQ(PhoneItemState(command, state), expected) << c.iName << ": command " << command;
    }
}

// The phone status a mirroring host is sent on the phone pages: the icon's
// frame of set 498 and whether the unread messages and the icon go out.
TEST(PhoneItemState, ThePhoneStatusFrameAndWhetherItIsShown) {
    using TIn = CMenuPhones::TPhoneStatusInputs;
    // A linked phone with hands-free audio, Bluetooth usable, hands-free on.
    auto linked = [] {
        TIn in;
        in.iHandsFreeAudio = in.iHasHandsFree = in.iBluetoothUsable = in.iLinkUp = in.iHandsFreeOn = true;
        return in;
    };
    struct TFrameCase {
        const char* iName;
        std::function<void(TIn&)> iChange;
        int32_t iFrame;
        bool iShown;
    };
    const TFrameCase cases[] = {
        {"linked", [](TIn&) {}, 23, true},
        {"link down", [](TIn& s) { s.iLinkUp = false; }, 22, true},
        {"no hands-free audio", [](TIn& s) { s.iHandsFreeAudio = false; }, 22, false},
        {"phone without hands-free", [](TIn& s) { s.iHasHandsFree = false; }, 22, false},
        {"hands-free switched off", [](TIn& s) { s.iHandsFreeOn = false; }, 23, false},
        {"first phone option 2", [](TIn& s) { s.iFirstOptionTwo = true; }, 23, false},
        // Bluetooth off keeps the audio's answer as it was, the off icon.
        {"Bluetooth off", [](TIn& s) { s.iBluetoothUsable = false; }, 20, true},
        {"Bluetooth off, hands-free off", [](TIn& s) { s.iBluetoothUsable = false, s.iHandsFreeOn = false; }, 20, true},
        {"Bluetooth off, no audio", [](TIn& s) { s.iBluetoothUsable = false, s.iHasHandsFree = false; }, 20, false},
        // Remote call control (no phone link): audio holds whatever the phone.
        {"no link, Bluetooth off", [](TIn& s) { s.iLinkUsed = false, s.iBluetoothUsable = false, s.iHasHandsFree = false; },
         23, true},
        {"no link, down, no audio", [](TIn& s) { s.iLinkUsed = false, s.iLinkUp = false, s.iHandsFreeAudio = false; }, 22,
         true},
    };
    for (const TFrameCase& c : cases) {
        TIn in = linked();
        c.iChange(in);
        bool shown = !c.iShown;
        EXPECT_EQ(CMenuPhones::PhoneStatusFrame(in, shown), c.iFrame) << c.iName;
        EXPECT_EQ(shown, c.iShown) << c.iName;
    }
    for (int32_t page = 30; page <= 50; ++page) {
        const bool status = page == 32 || page == 33 || (page >= 35 && page <= 39) || page == 44 || page == 48;
        EXPECT_EQ(CMenuPhones::IsPhoneStatusPage(page), status ? 1 : 0) << page;
    }
}
