// The manager interface that panels, the status bar and several services
// share, and its default implementation that supports nothing.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class IManager {
public:
    virtual ~IManager() = default;
    virtual int32_t IsSupported() = 0;
    virtual int32_t IsEnabled() = 0;
    virtual Tptr Version() = 0;
    virtual Tptr Name() = 0;
    virtual void Hook() = 0;
    virtual void HookArg(int32_t aArgument) = 0;
};

// Answers 0 to both queries and empty texts, and ignores the hooks. Holds no
// data; derived managers override what they offer.
class CManager : public IManager {
public:
    int32_t IsSupported() override { return 0; }
    int32_t IsEnabled() override { return 0; }
    Tptr Version() override { return Tptr(); }
    Tptr Name() override { return Tptr(); }
    void Hook() override {}
    void HookArg(int32_t) override {}
};
