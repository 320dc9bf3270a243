// The trip logs: the location tracker that keeps them (tracking/trips; a
// factory set here makes another, which tests use) and
// the permission files in the "statdata" folder that decide whether
// logging is allowed: "allowtrip.dat" (allowed, holds "1" when the system
// writes it) and "disallowtrip.dat" (refused).
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "tracking/trips/LocationTracker.h"

class CGameEnvironment;

using TLocationTrackerFactory = CLocationTracker* (*)(CGameEnvironment& aEnvironment);
void SetLocationTrackerFactory(TLocationTrackerFactory aFactory);
TLocationTrackerFactory LocationTrackerFactory();

// When "disallowtrip.dat" and "allowtrip.dat" both exist the first goes;
// when neither exists "allowtrip.dat" is written with "1" (the folder made
// first); with only one of them nothing changes.
void SyncTripPermissionFiles();
int32_t IsTripLoggingAllowed();  // "allowtrip.dat" exists
// Mode 1: every file of the "statdata" folder. Other modes: the six trip
// files, "allowtrip.dat" and every file whose name starts with "triplog"
// in any letter case. Missing files are passed over. Mode 2 keeps the
// offline camera data put aside while the services are off.
constexpr int32_t KKeepPrivacyCopy = 2;
void DeleteTripLogFiles(int32_t aMode);
