#include "services/connection/DataConnection.h"

int32_t CDataConnection::Open() {
    switch (LinkState()) {
    case ELinkOpened:
        ++iHolds;
        return 1;
    case ELinkSetup:
    case ELinkOpening:
        ++iHolds;
        return 2;
    default:
        return 0;
    }
}
