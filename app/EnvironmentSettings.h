// The settings store as the environment runs it: the settings words and
// their files, the language switch, and the answers the store asks of the
// device and the environment. The environment makes one through the
// settings-service factory (the default one below).
#pragma once
#include "app/environment/Services.h"

// Makes the environment's settings store; null when memory runs out.
MSettingsService* NewEnvironmentSettings(CGameEnvironment& aEnvironment);
