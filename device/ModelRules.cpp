#include "device/ModelRules.h"

#include <initializer_list>

#include "device/Features.h"
#include "device/HostValues.h"
#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"

namespace {

bool In(int32_t aModel, std::initializer_list<int32_t> aSet) {
    for (int32_t v : aSet)
        if (v == aModel) return true;
    return false;
}

bool Between(int32_t aModel, int32_t aLow, int32_t aHigh) { return aModel >= aLow && aModel <= aHigh; }

int32_t B(bool aValue) { return aValue ? 1 : 0; }

bool GroupA(int32_t m) { return In(m, {23, 26, 37, 39, 43, 45, 49, 50, 51, 69, 70}); }
bool GroupB(int32_t m) { return In(m, {15, 19, 21, 23, 25, 26, 37, 38, 39}); }
bool GroupC(int32_t m) {
    return In(m, {12, 13, 21, 22, 25, 27, 29, 30, 38, 40, 41, 42, 44, 45, 49, 50, 51, 68, 69, 70});
}
bool GroupD(int32_t m) { return In(m, {10, 14}) || GroupB(m); }
bool GroupE(int32_t m) { return GroupA(m) || In(m, {27, 40, 41, 44, 68}); }
bool Pocket(int32_t m) { return Between(m, 2000, 2999) || m == 5000; }  // P in the rules

// The models with the newer software generation.
bool NewGeneration(int32_t m) {
    return In(m, {22, 29, 30, 39, 40, 41, 42, 43, 44, 45, 49, 50, 51, 68, 69, 70});
}

int32_t gSingleDeviceMarker = -1;  // -1: not asked yet

} // namespace

int32_t CurrentModelId() { return CPDDevice::Instance().ModelId(); }

int32_t IsModelId9Or20() { return B(In(CurrentModelId(), {9, 20})); }
int32_t IsModelId5000() { return B(CurrentModelId() == 5000); }
int32_t IsModelId16Or17() { return B(In(CurrentModelId(), {16, 17})); }
int32_t IsModelId26() { return B(CurrentModelId() == 26); }
int32_t IsModelId2000To2999() { return B(Between(CurrentModelId(), 2000, 2999)); }
int32_t IsModelId3000To3999() { return B(Between(CurrentModelId(), 3000, 3999)); }
int32_t IsModelId29() { return B(CurrentModelId() == 29); }
int32_t IsModelId25() { return B(CurrentModelId() == 25); }
int32_t IsModelId41() { return B(CurrentModelId() == 41); }
int32_t IsModelId42() { return B(CurrentModelId() == 42); }
int32_t IsModelId22() { return B(CurrentModelId() == 22); }
int32_t IsModelId30() { return B(CurrentModelId() == 30); }
int32_t IsModelId12Or13() { return B(In(CurrentModelId(), {12, 13})); }
int32_t IsModelId21Or38() { return B(In(CurrentModelId(), {21, 38})); }
int32_t IsModelId23Or37() { return B(In(CurrentModelId(), {23, 37})); }
int32_t IsModelId27() { return B(CurrentModelId() == 27); }
int32_t IsModelId39() { return B(CurrentModelId() == 39); }
int32_t IsModelId40() { return B(CurrentModelId() == 40); }
int32_t IsModelId43() { return B(CurrentModelId() == 43); }
int32_t IsModelId49() { return B(CurrentModelId() == 49); }
int32_t IsModelId45_49_69_70() { return B(In(CurrentModelId(), {45, 49, 69, 70})); }
int32_t IsModelId50() { return B(CurrentModelId() == 50); }
int32_t IsModelId51() { return B(CurrentModelId() == 51); }
int32_t IsModelId44Or68() { return B(In(CurrentModelId(), {44, 68})); }
int32_t IsModelId29WithModemKind2() {
    return B(CurrentModelId() == 29 && CPDDevice::Instance().GprsMgr().ModemKind() == 2);
}
int32_t IsModelId41WithModemKind2() {
    return B(CurrentModelId() == 41 && CPDDevice::Instance().GprsMgr().ModemKind() == 2);
}
int32_t IsModelGroupA() { return B(GroupA(CurrentModelId())); }
int32_t IsModelGroupB() { return B(GroupB(CurrentModelId())); }
int32_t IsModelGroupC() { return B(GroupC(CurrentModelId())); }
int32_t IsModelGroupD() { return B(GroupD(CurrentModelId())); }
int32_t IsModelGroupE() { return B(GroupE(CurrentModelId())); }

int32_t IsAutoShutdownModel() {
    const int32_t m = CurrentModelId();
    return B(!(In(m, {10, 12, 13, 16, 17, 21, 22, 23, 25, 26, 27, 29, 30, 49, 50, 51, 68, 69, 70}) ||
               Between(m, 37, 45) || Pocket(m)));
}

// ---- handheld layouts ----------------------------------------------------------

int32_t IsHandheldProduct() {
    const int32_t m = CurrentModelId();
    return B(In(m, {3901, 3902}) || Between(m, 4001, 4005) || Between(m, 2000, 2999));
}

int32_t HandheldIconLayout(int32_t aFlag) {
    const int32_t m = CurrentModelId();
    if (In(m, {3901, 3902})) return 0;
    if (In(m, {4001, 4002})) return 1;
    if (Between(m, 4003, 4005)) return 2;
    return aFlag == 0 ? 1 : 0;
}

int32_t HandheldIconOption(int32_t aFallback) {
    const int32_t m = CurrentModelId();
    if (In(m, {3901, 3902, 4001})) return 1;
    if (Between(m, 4002, 4005)) return 0;
    return aFallback;
}

int32_t HandheldListOption(int32_t aFlag) {
    const int32_t m = CurrentModelId();
    if (m == 2901 || Between(m, 4002, 4005)) return 1;
    if (In(m, {3100, 3901, 3902, 4001})) return 0;
    return aFlag == 0 ? 1 : 0;
}

int32_t HandheldTitleOption() { return B(In(CurrentModelId(), {2901, 4004, 4005})); }

int32_t HandheldMapOption(int32_t aFallback) {
    const int32_t m = CurrentModelId();
    if (m == 2901 || Between(m, 4002, 4005)) return 1;
    if (In(m, {3100, 3901, 3902, 4001})) return 0;
    return aFallback;
}

int32_t ProductIdIs3902Or(int32_t aFallback) { return CurrentModelId() == 3902 ? 1 : aFallback; }

int32_t ProductIdInGroup(int32_t aFallback) {
    const int32_t m = CurrentModelId();
    return In(m, {2901, 3100, 3901, 3902}) || Between(m, 4001, 4005) ? 1 : aFallback;
}

int32_t HandheldStartOption(int32_t aFallback) {
    const int32_t m = CurrentModelId();
    if (m == 2901) return 1;
    if (In(m, {3100, 3901, 3902}) || Between(m, 4001, 4005)) return 0;
    return aFallback;
}

// ---- defaults --------------------------------------------------------------------

int32_t DefaultBacklightLevel() {
    const int32_t m = CurrentModelId();
    const bool dimmer = In(m, {9, 10, 20, 22, 23, 26, 27, 29, 30, 37, 49, 50, 51, 68, 69, 70}) ||
                        Between(m, 12, 17) || Between(m, 39, 45);
    return dimmer ? 80 : 100;
}

int32_t IsWideLandscapeScreen(int32_t aWidth, int32_t aHeight) {
    if (aHeight <= 200 || (aWidth == 480 && aHeight == 240) || aWidth < aHeight) return 0;
    if (In(CurrentModelId(), {16, 17})) return 0;
    return B(aWidth == 480 || (aWidth == 320 && (aHeight == 240 || aWidth == aHeight)) ||
             (aWidth != 320 && aWidth >= 448));
}

int32_t HasSingleDeviceMarker() {
    if (gSingleDeviceMarker < 0) {
        Tptr path("singledevice.dat");
        gSingleDeviceMarker = FileExistsCached(path) ? 1 : 0;
    }
    return gSingleDeviceMarker;
}

void ForgetSingleDeviceMarker() { gSingleDeviceMarker = -1; }

// ---- the feature rules -------------------------------------------------------------

void CPNDFeatures::ComputeOnlineFeatures(int32_t aProbe) {
    CPDDevice& device = CPDDevice::Instance();
    int32_t* f = iValues;
    const int32_t m = device.ModelId();
    const bool dataHardware =
        device.GprsMgr().IsAvailable() || (device.BluetoothMgr().IsAvailable() && !In(m, {29, 42}));
    const bool on = dataHardware || (f[183] && aProbe == 0);

    for (int32_t n = 0; n <= 8; ++n) f[n] = B(on);
    f[10] = f[13] = f[17] = B(on);
    f[9] = device.GprsMgr().CachedIsBuiltIn();
    f[11] = B(on && !GroupE(m) && m != 7);
    f[12] = B(f[11] || f[182]);
    f[27] = 1;
    f[14] = B((on || GroupE(m)) && !Pocket(m));
    f[15] = B(on && !In(m, {16, 17, 22, 25, 29, 30, 41, 42, 44, 68}));
    f[16] = B(on || In(m, {29, 39, 40, 41, 42}));
    f[18] = 1;
    f[20] = f[222] = 0;
    f[19] = B(dataHardware || In(m, {26, 27, 29, 39, 40, 41, 42, 44, 49, 68}));
}

void CPNDFeatures::ComputeForModel() {
    CPDDevice& device = CPDDevice::Instance();
    int32_t* f = iValues;
    const int32_t m = device.ModelId();
    const bool noBfu = !WellKnownFileExists(132);
    const bool A = GroupA(m);
    const bool E = GroupE(m);
    const bool P = Pocket(m);
    const bool core = In(m, {22, 29, 30, 42});  // the models with the full preference set

    // 1-4: modem, simplified menus, traffic receiver and storage.
    f[181] = device.GprsMgr().CachedIsBuiltIn();
    f[231] = B(In(m, {43, 50, 51}) || (In(m, {45, 69, 70}) && noBfu));
    f[246] = B(In(m, {50, 51}) || (In(m, {45, 49, 69, 70}) && noBfu));
    const int32_t S = f[231];
    if (In(m, {12, 13, 18, 21, 22, 23, 26, 27, 29, 30, 37, 38, 39, 40, 41, 42, 44, 68}))
        f[182] = 1;
    else if (In(m, {43, 45, 49, 50, 51, 69, 70}))
        f[182] = device.SupportsRdsTmc();
    else
        f[182] = 0;
    f[183] = B(!(f[181] || In(m, {39, 40, 42, 43, 44, 45, 49, 50, 51, 68, 69, 70})));
    f[184] = B(device.BluetoothMgr().CachedIsBuiltIn() && !P);
    f[185] = IsAutoShutdownModel();
    f[186] = device.DiskMgr().StorageQuery(MDiskMgr::KHardDisk);
    f[187] = device.DiskMgr().StorageQuery(MDiskMgr::KCardOperation);
    f[188] = device.DiskMgr().StorageQuery(MDiskMgr::KInternalFlash);
    f[189] = device.AudioMgr().HasMicrophone();
    f[191] = 1;
    for (int32_t n = 198; n <= 205; ++n) f[n] = 0;
    f[190] = f[183];

    // 5-8: online services.
    ComputeOnlineFeatures(0);
    f[21] = f[29] = B(!(In(m, {5000, 7, 39, 40, 43, 44, 68, 45, 49, 69, 70, 50, 51})));
    const bool connected = In(m, {29, 41}) || device.IsConnectedVariant() || (m == 42 && f[181]);
    f[22] = f[23] = f[24] = B(connected);
    if (connected) f[29] = 1;
    f[25] = 0;
    f[26] = B(In(m, {39, 40, 44, 49, 68}) || (m == 42 && !device.GprsMgr().IsAvailable()));
    f[31] = B(core);
    f[32] = 1;
    f[33] = B(f[181] || f[183]);

    // 9-12: sound, speech and music.
    MAudioMgr& audio = device.AudioMgr();
    f[34] = B(audio.CanRecord() && m != 42);
    f[35] = B(audio.HasMicrophone() && core && WellKnownFileExists(79));
    f[36] = B(f[35] && In(m, {29, 42}));
    f[37] = audio.SupportsSpeech();
    if (f[37]) {
        f[38] = B(m == 13);
        f[39] = B(m != 13);
        f[41] = B(In(m, {21, 23, 26, 27, 37, 38}));
        f[40] = B(In(m, {29, 30, 39, 40, 41, 42, 43, 44, 45, 49, 50, 51, 68, 69, 70}));
    } else {
        f[38] = f[39] = f[40] = f[41] = 0;
    }
    if (In(m, {41, 42}))
        f[42] = 0;
    else if (In(m, {29, 30}))
        f[42] = device.RadioTransmitter().IsSupported();
    else
        f[42] = 1;
    f[43] = B(In(m, {12, 13, 16, 17, 22, 29, 30}));
    f[44] = B(!E);
    f[45] = B(f[42] || f[43]);
    f[46] = B(In(m, {13, 22, 29, 30, 42}));
    f[47] = f[48] = B(!(E || P));
    f[50] = 1;
    f[51] = B(audio.HasMicrophone() && !In(m, {9, 20}));
    f[52] = B(!(f[51] || In(m, {9, 20})));
    f[53] = B(In(m, {45, 49, 50, 51, 69, 70}));
    f[49] = 0;

    // 13-14: map services, phone.
    f[54] = f[55] = B((m < 71 && !In(m, {9, 20})) || P);
    f[56] = B(!(A && !In(m, {39, 49})));
    f[57] = 1;
    f[58] = S;
    f[59] = 1;
    f[60] = 0;
    f[61] = 1;
    f[62] = 0;
    f[63] = B(In(m, {50, 51}) || (In(m, {45, 49, 69, 70}) && noBfu));
    f[64] = 0;
    f[66] = audio.SupportsHandsfree();
    f[67] = B(!(In(m, {3, 7, 19, 25}) || E));
    f[68] = B(f[67] && !In(m, {29, 42}));
    f[28] = B(!(f[68] || f[183] || f[181]));
    f[69] = f[71] = 0;
    f[70] = B(f[184] || m == 41);

    // 15-18: menus and preference screens.
    int32_t width = 0;
    int32_t height = 0;
    HostValues().ScreenSize(width, height);
    f[75] = f[76] = 1;
    f[77] = B(!E);
    f[78] = B(P || (!E && HandheldStartOption(width == 240 && height == 320 ? 1 : 0) == 0));
    f[79] = B(In(m, {45, 49, 50, 51, 69, 70}));
    f[80] = B(E || In(m, {29, 42}));
    f[81] = B(In(m, {22, 29, 30, 39, 40, 41, 42, 44, 45, 49, 50, 51, 68, 69, 70}));
    f[82] = B(In(m, {23, 25, 26, 27, 37, 41, 43}));
    f[83] = B(!(In(m, {9, 20}) || S));
    f[84] = B(In(m, {9, 20}));
    f[85] = B(core || P);
    f[86] = B(E);
    f[87] = B(In(m, {39, 40, 49}));
    f[88] = B(!A);
    f[89] = B(A && !S);
    f[90] = B(core || P);
    f[91] = device.Dock().HasDock();
    f[92] = B(In(m, {9, 20}));
    f[93] = B(core);
    f[94] = B(core || P);
    f[95] = B(In(m, {45, 50, 51, 69, 70}));
    f[96] = B(core || GroupD(m));
    f[97] = f[98] = B(!E);
    f[99] = B(In(m, {7, 10, 14}));
    f[100] = B(In(m, {9, 20}));
    f[101] = B(In(m, {9, 10, 14, 20}));
    f[102] = B(In(m, {2, 3, 5}));
    f[103] = B(In(m, {2, 3, 5, 12, 13, 16, 17, 22, 29, 30, 42}));
    f[104] = B(In(m, {12, 13}));
    f[105] = B(core);
    f[106] = B(!E);
    f[107] = B(device.BluetoothMgr().CachedIsBuiltIn() && !P);
    f[108] = B(!(E || P));
    f[109] = B(core);
    f[110] = B(!E);
    f[111] = B(core);
    f[175] = B(In(m, {45, 50, 51, 69, 70}));
    f[112] = (E || P || In(m, {29, 41, 42})) ? B(In(m, {44, 68})) : 1;
    f[113] = f[114] = B(!E);
    f[73] = B(!f[112]);
    f[72] = B(In(m, {50, 51}) || (In(m, {45, 69, 70}) && noBfu));
    f[74] = B(In(m, {29, 42}));

    // 19-22: views, warnings, fonts and rendering.
    f[129] = f[130] = B(In(m, {22, 29, 30, 39, 40, 41, 42}) ||
                        (In(m, {43, 44, 45, 49, 50, 51, 68, 69, 70}) && device.IsAdvancedVariant()));
    f[153] = B(In(m, {29, 42}));
    f[163] = f[164] = B(core);
    f[118] = f[119] = 1;
    f[120] = B(m == 25);
    f[121] = In(m, {23, 37}) ? 1 : B(audio.SupportsSpeech() == 0 && In(m, {21, 26, 27, 38, 39, 40, 41, 44, 68}));
    f[122] = B(E);
    f[123] = B(m == 25);
    f[125] = B(In(m, {21, 22, 23, 26, 27, 29, 30, 37, 38, 39, 40, 41, 42, 43, 44, 45, 49, 50, 51, 68, 69, 70}));
    f[126] = B(In(m, {26, 27, 39, 40, 41, 42, 44, 45, 49, 50, 51, 68, 69, 70}));
    f[132] = B(In(m, {45, 49, 50, 51, 69, 70}));
    f[171] = f[172] = 1;
    f[173] = B(In(m, {45, 50, 51, 69, 70}));
    f[174] = 1;
    f[124] = B(WellKnownFileExists(121));
    f[170] = 1;
    f[128] = B(!In(m, {12, 13, 16, 17, 22}));
    f[115] = B(f[67] != 1);
    f[116] = 1;
    f[117] = 0;
    f[134] = 1;
    f[131] = 1;
    f[133] = 1;
    f[215] = B(In(m, {29, 42}));
    f[216] = B(!NewGeneration(m));
    f[217] = B(NewGeneration(m));
    f[218] = 1;
    for (int32_t n = 192; n <= 197; ++n) f[n] = 0;

    // 23-25: marker files.
    f[135] = B(In(m, {22, 25, 29, 30, 42}) && ResolvedFileExists(34, Tptr("allowskins.dat")) &&
               (!HasSingleDeviceMarker() || m < 71));
    f[136] = 0;
    {
        Tbuf<512> stats;
        stats.Copy(HostValues().BasePath());
        stats.Append(Tptr("allowstats.dat"));
        f[137] = B(In(m, {9, 20}) && (!HasSingleDeviceMarker() || FileExistsCached(stats)));
    }
    f[138] = B(m <= 70 && (WellKnownFileExists(10) || ResolvedFileExists(20, Tptr("demo1.jpg"))));

    // 26-33: the rest of the screens, routing and services.
    for (int32_t n = 139; n <= 144; ++n) f[n] = 0;
    f[146] = B(m == 42);
    f[147] = B(!In(m, {39, 40, 41, 43, 44, 45, 49, 50, 68, 69, 70}));
    f[148] = B(In(m, {27, 39, 40, 41, 44, 68}) || (In(m, {45, 49, 69, 70}) && !noBfu));
    f[149] = B(S || m == 49);
    f[127] = 1;
    f[206] = f[208] = 0;
    f[150] = B(In(m, {29, 42}));
    f[151] = B(In(m, {22, 29, 30, 39, 40, 41, 42, 44, 45, 49, 50, 51, 68, 69, 70}));
    f[152] = B(In(m, {29, 42}));
    f[154] = 1;
    f[155] = B(In(m, {22, 29, 30, 39, 40, 41, 42, 44, 68}));
    f[156] = B(In(m, {29, 39, 40, 41, 42, 43, 44, 45, 49, 50, 51, 68, 69, 70}));
    f[157] = B(In(m, {29, 41, 42}));
    f[168] = 1;
    f[169] = 0;
    for (int32_t n = 176; n <= 180; ++n) f[n] = 1;
    f[209] = f[210] = 0;
    f[212] = B(In(m, {29, 41, 42}));
    f[213] = B((In(m, {39, 40, 43, 44, 45, 49, 50, 51, 68, 69, 70}) || f[212]) && f[133]);
    f[211] = B(NewGeneration(m));
    f[207] = B(!GroupC(m));
    f[219] = B(In(m, {22, 29, 30, 39, 40, 41, 42, 43, 45, 49, 50, 51, 69, 70}));
    f[220] = B(In(m, {22, 29, 30, 39, 40, 41, 42, 43, 44, 45, 49, 50, 51, 68, 69, 70}));
    f[221] = B(f[219] || f[220]);
    f[223] = 1;
    f[214] = 0;
    f[145] = f[220];
    f[158] = B(NewGeneration(m));
    f[159] = B(In(m, {50, 51}) || (In(m, {45, 49, 69, 70}) && noBfu));
    f[224] = B(In(m, {39, 40, 41, 44, 68}));
    f[225] = S;
    f[226] = B(WellKnownFileExists(115));
    f[160] = f[161] = 1;
    f[162] = f[212];
    f[227] = B(!In(m, {29, 41, 42}));
    f[228] = B(In(m, {29, 41, 42}));
    f[229] = B(connected);
    f[230] = B(In(m, {29, 41, 42}) && device.GprsMgr().ModemKind() == 2);
    f[165] = f[166] = 1;
    f[167] = B(m == 42);
    f[248] = 1;
    f[232] = f[233] = S;
    f[234] = B(In(m, {29, 42}));
    f[235] = S;
    f[237] = B(m == 43);
    f[249] = 1;
    f[250] = f[238] = S;
    for (int32_t n = 239; n <= 245; ++n) f[n] = S;
    f[236] = S;
    f[253] = 1;
    f[247] = 1;
    f[259] = f[260] = S;
    f[261] = 0;
    f[262] = B(!In(m, {39, 43}));
    f[263] = 1;
    f[264] = B(!WellKnownFileExists(133));
    f[254] = B(f[182] || f[11] || f[21]);
    f[255] = B(!S);
    f[256] = B(!(S || m == 49));
    f[257] = B(!S);
    f[258] = f[34];
}
