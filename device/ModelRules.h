// How the products of the family differ: predicates over the device's model
// id (asked afresh each time), a few model-dependent defaults, and the
// single-device marker. The feature rules that use them are
// CPNDFeatures::ComputeForModel and ComputeOnlineFeatures (ModelRules.cpp).
#pragma once
#include <cstdint>

int32_t CurrentModelId();

int32_t IsModelId9Or20();
int32_t IsModelId5000();
int32_t IsModelId16Or17();
int32_t IsModelId26();
int32_t IsModelId2000To2999();
int32_t IsModelId3000To3999();  // the phone models
int32_t IsModelId29();
int32_t IsModelId25();
int32_t IsModelId41();
int32_t IsModelId42();
int32_t IsModelId22();
int32_t IsModelId30();
int32_t IsModelId12Or13();
int32_t IsModelId21Or38();
int32_t IsModelId23Or37();
int32_t IsModelId27();
int32_t IsModelId39();
int32_t IsModelId40();
int32_t IsModelId43();
int32_t IsModelId49();
int32_t IsModelId45_49_69_70();
int32_t IsModelId50();
int32_t IsModelId51();
int32_t IsModelId44Or68();
int32_t IsModelId29WithModemKind2();
int32_t IsModelId41WithModemKind2();
int32_t IsModelGroupA();
int32_t IsModelGroupB();
int32_t IsModelGroupC();
int32_t IsModelGroupD();
int32_t IsModelGroupE();
int32_t IsAutoShutdownModel();

// Layout choices of the pocket-computer and phone builds (model ids 2901,
// 3100, 3901, 3902, 4001 to 4005); the argument answers for other models.
int32_t IsHandheldProduct();
int32_t HandheldIconLayout(int32_t aFlag);
int32_t HandheldIconOption(int32_t aFallback);
int32_t HandheldListOption(int32_t aFlag);
int32_t HandheldTitleOption();
int32_t HandheldMapOption(int32_t aFallback);
int32_t ProductIdIs3902Or(int32_t aFallback);
int32_t ProductIdInGroup(int32_t aFallback);
int32_t HandheldStartOption(int32_t aFallback);

// The brightness base of the power manager and the settings default: 80 or 100.
int32_t DefaultBacklightLevel();
int32_t IsWideLandscapeScreen(int32_t aWidth, int32_t aHeight);

// Whether "singledevice.dat" exists in the working folder; asked once.
int32_t HasSingleDeviceMarker();
void ForgetSingleDeviceMarker();  // tests: ask again next time
