// The common root of the reply objects the online layer hands around (an
// XMsg reply, a binary tagged message): deleted by their last holder through
// this base.
#pragma once

#include "foundation/active/Base.h"

class CObjectContainer : public CBase {
public:
    ~CObjectContainer() override = default;
protected:
    CObjectContainer() = default;
};
