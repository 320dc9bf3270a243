#include "services/connection/DataConnection.h"

int32_t CDataConnection::Open() {
    // The first user holds the link: one opened on demand starts opening.
    const bool first = iHolds == 0 && iLink;
    if (first && !iLink->Hold()) return 0;
    switch (LinkState()) {
    case ELinkOpened:
        ++iHolds;
        return 1;
    case ELinkSetup:
    case ELinkOpening:
        ++iHolds;
        return 2;
    default:
        if (first) iLink->LetGo();
        return 0;
    }
}

void CDataConnection::Release() {
    if (iHolds <= 0) return;
    if (--iHolds == 0 && iLink) iLink->LetGo();
}
