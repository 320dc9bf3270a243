#include "platform/WallClock.h"

#include <ctime>

namespace platform {
namespace {

class TRealWallClock : public IWallClock {
public:
    int64_t UtcSeconds() override { return int64_t(std::time(nullptr)); }
};

TRealWallClock gRealWallClock;
IWallClock* gWallClock = &gRealWallClock;

} // namespace

IWallClock& WallClock() { return *gWallClock; }
void SetWallClock(IWallClock* aClock) { gWallClock = aClock ? aClock : &gRealWallClock; }

} // namespace platform
