#include "reflection/interfaces/MethodTable.h"

#include <cstring>

#include "reflection/core/WireFormat.h"

namespace reflection {

namespace {

constexpr int32_t F = EFemale;
constexpr int32_t M = EMale;

// Records that several methods share.
#define ROUTE_OPTION "{u16 u32}"
#define ROUTE_SUMMARY "{u32 u32 u32 u32 u32 u32 [u32] [" ROUTE_OPTION "]}"
#define ROUTE_EXTRA "{u16 u32 u32 u32}"
#define ROUTE_LOCATIONS "{u32 u32 [u32]}"
#define ROUTE_ITEM "<1: u32 u32 text text u32 | 2: u32 text>"
#define ROUTE_INSTRUCTION "{u32 u32 u8 [{u8 u8}] text text text}"
#define POSITION "{i32 i32}"
#define ADDRESS "{text text text text <1: text | 2: text>}"
#define SEARCH_AREA "{u32 <1: u32>}"
#define DETAILS "{?u32 text text}"
#define SETTING_VALUE "<1: bool | 2: i32 | 3: stext>"
#define ATTRIBUTES "[{text text}]"
#define HID_USAGE "{u8 <0: u16 | 1: u16 | 2: u16 u16 u16>}"
#define HID_DEVICE "{u8 ?text [" HID_USAGE "]}"
#define HID_REPORT "{u8 u8 <0: [u16]6 u8 | 1: u8 u8 u8 i8 i8 | 2: u8 u16 u16>}"
#define SENSOR_ENTRY "{u16 u16 u16 u8}"
#define SENSOR_SAMPLE "{u64 [i16]}"
#define FOCUS_VALUE "<1: bool | 2: i8 | 3: u8 | 4: i16 | 5: u16 | 6: i32 | 7: u32 | 8: text>"

#define SETTINGS_METHODS(N)                                                 \
    {N, 5, F, "SetSetting", "u8 u32 " SETTING_VALUE, 265},                 \
    {N, 6, F, "GetSetting", "u8 u32", 8},                                  \
    {N, 7, M, "SettingValue", "u8 u32 " SETTING_VALUE, 265},               \
    {N, 4, M, "SettingsChanged", "", 3},

const TInterfaceRow KInterfaces[] = {
    {34, "PositioningSensor"}, {40, "Settings"},     {67, "Authentication"},   {68, "Feature"},
    {69, "CallControl"},       {70, "Focus"},        {71, "Location"},         {72, "LocationCategory"},
    {73, "LocationStorage"},   {74, "Route"},        {75, "RouteInstruction"}, {77, "HidReport"},
    {78, "RouteConstructor"},  {80, "Setting"},
};

// Each interface's methods in the order of its operations: the Female side's,
// then the Male side's.
const TMethodRow KMethods[] = {
    // RouteConstructor
    {78, 1, F, "ConstructRoute", "u16 ?u32 [u32] u32 [" ROUTE_OPTION "]", 2566},
    {78, 2, F, "ClearRoute", "u16", 5},
    {78, 3, M, "RouteConstructed", "u16 u16", 7},
    {78, 4, M, "RouteStatus", "u16 u8 u32", 10},
    {78, 5, M, "RouteBuilt", "u16 ?u16 u8", 9},
    {78, 6, M, "RouteCleared", "u16", 5},
    // Route
    {74, 10, F, "SelectRoute", "u16 u16", 7},
    {74, 11, F, "GetRouteInfo", "u16 u16 u8", 8},
    {74, 2, F, "GetRouteItems", "u16 u16 u32 u8", 12},
    {74, 9, F, "QueryRouteValue", "u16 u16 u32", 11},
    {74, 8, F, "ReleaseLocations", "[u32]", 1024},
    {74, 6, F, "QueryRouteValuePair", "u16 u16 u32", 11},
    {74, 1, M, "ActiveRoute", "u16 ?u16", 8},
    {74, 12, M, "RouteInfo", "u16 ?" ROUTE_SUMMARY " ?" ROUTE_EXTRA " ?" ROUTE_LOCATIONS, 3627},
    {74, 4, M, "RouteProgress", "u16 u32 u32 bool", 14},
    {74, 3, M, "RouteItems", "u16 [" ROUTE_ITEM "]", 524541},
    {74, 5, M, "RouteValue", "u16 ?u32", 10},
    {74, 7, M, "RouteValuePair", "u16 ?u32 ?u32", 15},
    // RouteInstruction
    {75, 1, F, "GetInstructions", "u16 u16 u32 u8", 12},
    {75, 2, M, "Instructions", "u16 [" ROUTE_INSTRUCTION "]", 914436},
    // Location
    {71, 1, F, "QueryCurrentLocation", "u16", 5},
    {71, 2, F, "QueryPosition", "u16 " POSITION " u32 u8", 18},
    {71, 3, F, "QueryAddress", "u16 u8 " ADDRESS " u32 u8", 5122},
    {71, 5, F, "ReleaseLocations", "[u32]", 1024},
    {71, 7, F, "CopyLocation", "u16 u32", 9},
    {71, 9, F, "GetAddress", "u32", 7},
    {71, 10, F, "GetPosition", "u32 u8", 8},
    {71, 4, M, "Locations", "u16 [{u32 u16}]", 1536},
    {71, 8, M, "LocationCopied", "u16 ?u32", 10},
    {71, 11, M, "Address", "u32 ?" ADDRESS, 5119},
    {71, 12, M, "Position", "u32 u8 ?" POSITION, 17},
    // LocationCategory
    {72, 1, F, "GetCategoryId", "u16 text", 1027},
    {72, 2, F, "DeleteCategory", "u16 u32", 9},
    {72, 5, F, "GetCategoryName", "u32", 7},
    {72, 7, F, "FindCategories", "u16 text u32 u8", 1032},
    {72, 3, M, "CategoryId", "u16 [u32]", 1026},
    {72, 4, M, "CategoryDeleted", "u16 [u32]", 1026},
    {72, 6, M, "CategoryName", "u32 text", 1029},
    {72, 8, M, "Categories", "u16 [u32]", 1026},
    // LocationStorage
    {73, 1, F, "QueryLocations", "u16 u8 ?u32 text ?" SEARCH_AREA " u32 u8", 1048},
    {73, 3, F, "GetLocationDetails", "u32", 7},
    {73, 4, F, "GetLocationDescription", "u32", 7},
    {73, 7, F, "StoreLocation", "u16 u32 u8 " DETAILS, 2059},
    {73, 8, F, "DeleteLocations", "[u32]", 1024},
    {73, 9, F, "ReleaseLocations", "[u32]", 1024},
    {73, 2, M, "Locations", "u16 [u32]", 1026},
    {73, 5, M, "LocationDetails", "u32 ?" DETAILS, 2057},
    {73, 6, M, "LocationDescription", "u32 ltext", 262151},
    // Settings and Setting: one table, two interfaces
    SETTINGS_METHODS(40)
    SETTINGS_METHODS(80)
    // Feature
    {68, 1, F, "SetFeatureState", "u32 u8", 8},
    {68, 0, M, "FeatureState", "u32 u8", 8},
    // CallControl: both sides have the same six methods
    {69, 0, F, "Call", "u8 text", 1026},
    {69, 1, F, "Accept", "u8", 4},
    {69, 2, F, "Hangup", "u8 u8", 5},
    {69, 3, F, "Release", "u8", 4},
    {69, 4, F, "Hold", "u8", 4},
    {69, 5, F, "SendTones", "u8 [u8]", 260},
    {69, 0, M, "Call", "u8 text", 1026},
    {69, 1, M, "Accept", "u8", 4},
    {69, 2, M, "Hangup", "u8 u8", 5},
    {69, 3, M, "Release", "u8", 4},
    {69, 4, M, "Hold", "u8", 4},
    {69, 5, M, "SendTones", "u8 [u8]", 260},
    // HidReport: the Male side has no methods
    {77, 1, F, "RegisterDevice", HID_DEVICE, 3068},
    {77, 2, F, "UnregisterDevice", "u8", 4},
    {77, 3, F, "Report", HID_REPORT, 20},
    // Authentication
    {67, 1, F, "RequestAuthentication", ATTRIBUTES, 521224},
    {67, 3, F, "Response", "b8 b10", 21},
    {67, 5, F, "Abort", "u8", 4},
    {67, 2, M, "Challenge", ATTRIBUTES " b8", 521232},
    {67, 4, M, "AuthenticationResult", "u8", 4},
    // PositioningSensor
    {34, 1, F, "SetSensorEnabled", "u16 bool", 6},
    {34, 2, M, "SensorList", "[" SENSOR_ENTRY "]", 1789},
    {34, 3, M, "SensorData", "u16 " SENSOR_SAMPLE, 524},
    // Focus
    {70, 1, F, "RegisterClient", "u8", 4},
    {70, 5, F, "SetPriority", "u8", 4},
    {70, 11, F, "SelectTemplate", "u8 u16", 6},
    {70, 13, F, "SetProperty", "u8 u8 u8 " FOCUS_VALUE, 1029},
    {70, 14, F, "SetIndexedProperty", "u8 u8 u8 u8 " FOCUS_VALUE, 1030},
    {70, 18, F, "RemoveAllItems", "u8 u8", 5},
    {70, 19, F, "RemoveItem", "u8 u8 u8", 6},
    {70, 17, F, "Commit", "u8", 4},
    {70, 127, M, "Reply", "u16 i8", 6},
    {70, 7, M, "BackgroundMode", "", 3},
    {70, 8, M, "FullMode", "", 3},
    {70, 12, M, "Template", "u8 u16", 6},
    {70, 15, M, "RaiseEvent", "u8 u8 u8 " FOCUS_VALUE, 1029},
    {70, 16, M, "RaiseIndexedEvent", "u8 u8 u8 u8 " FOCUS_VALUE, 1030},
};

} // namespace

int32_t InterfaceCount() { return int32_t(sizeof(KInterfaces) / sizeof(KInterfaces[0])); }
const TInterfaceRow& InterfaceAt(int32_t aIndex) { return KInterfaces[aIndex]; }

const TInterfaceRow* FindInterface(uint16_t aInterface) {
    for (const TInterfaceRow& row : KInterfaces)
        if (row.iNumber == aInterface) return &row;
    return nullptr;
}

int32_t MethodCount() { return int32_t(sizeof(KMethods) / sizeof(KMethods[0])); }
const TMethodRow& MethodAt(int32_t aIndex) { return KMethods[aIndex]; }

const TMethodRow* FindMethod(uint16_t aInterface, uint8_t aNumber, int32_t aImplementedBy) {
    for (const TMethodRow& row : KMethods)
        if (row.iInterface == aInterface && row.iNumber == aNumber && row.iImplementedBy == aImplementedBy) return &row;
    return nullptr;
}

const TMethodRow* FindMethodByName(uint16_t aInterface, const char* aName, int32_t aImplementedBy) {
    for (const TMethodRow& row : KMethods)
        if (row.iInterface == aInterface && std::strcmp(row.iName, aName) == 0 &&
            (aImplementedBy < 0 || row.iImplementedBy == aImplementedBy))
            return &row;
    return nullptr;
}

} // namespace reflection
