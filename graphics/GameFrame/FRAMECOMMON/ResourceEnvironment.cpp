/*
 * Keeps the single borrowed environment pointer that pack readers fetch; nothing here deletes it.
 */
#include "graphics/GameFrame/FRAMECOMMON/ResourceEnvironment.h"

namespace {
MResourceEnvironment* gEnvironment = nullptr;
}

void SetResourceEnvironment(MResourceEnvironment* aEnvironment) { gEnvironment = aEnvironment; }

MResourceEnvironment* ResourceEnvironment() { return gEnvironment; }
