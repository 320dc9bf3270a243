// What the safety-camera information manager keeps between runs: the cell
// grid it fetched (six members), the cells, and the fixed and special
// cameras, each list with its change mark. The meaning of the members and
// of the two values belongs to the camera service; here they are numbers.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"

struct TCameraGrid {
    int32_t iMember[6] = {};  // members 1 to 6
};

struct TCameraCell {
    int32_t iCornerX = 0;
    int32_t iCornerY = 0;
    int32_t iWidth = 0;   // grid member 4
    int32_t iHeight = 0;  // grid member 5
    int32_t iFirst = 0;
    int32_t iSecond = 0;
};

struct TSafetyCamera {
    int32_t iFirst = 0;
    int32_t iX = 0;  // map coordinates, 1/100,000 degree
    int32_t iY = 0;
    int32_t iSecond = 0;
};

class CCameraInformationManager : public CBase {
public:
    static constexpr int32_t KMaxCameras = 1000;  // per list and file

    const TCameraGrid& Grid() const { return iGrid; }
    void SetGrid(const TCameraGrid& aGrid) { iGrid = aGrid; iCellsChanged = 1; }
    int32_t CellCount() const { return iCells.Count(); }
    const TCameraCell& Cell(int32_t aIndex) const { return iCells[aIndex]; }
    // A cell rebuilt from its corner, the grid's members 4 and 5 and its
    // first value: its index, or -4.
    int32_t AddCell(int32_t aCornerX, int32_t aCornerY, int32_t aFirst);
    void SetCellSecond(int32_t aIndex, int32_t aSecond) { iCells[aIndex].iSecond = aSecond; }

    int32_t FixedCount() const { return iFixed.Count(); }
    const TSafetyCamera& Fixed(int32_t aIndex) const { return iFixed[aIndex]; }
    int32_t SpecialCount() const { return iSpecial.Count(); }
    const TSafetyCamera& Special(int32_t aIndex) const { return iSpecial[aIndex]; }
    // 0, or -4 (also when the list holds 1,000 already).
    int32_t AddFixedCamera(int32_t aFirst, int32_t aX, int32_t aY, int32_t aSecond);
    int32_t AddSpecialCamera(int32_t aFirst, int32_t aX, int32_t aY, int32_t aSecond);

    // Forgets the cameras of both lists that stand at the point (a camera
    // the driver reported gone): how many went.
    int32_t RemoveCamerasAt(int32_t aX, int32_t aY);
    // Forgets everything (the change marks set, so that a save follows).
    void ClearAll();

    int32_t iCellsChanged = 0;
    int32_t iFixedChanged = 0;
    int32_t iSpecialChanged = 0;

private:
    TCameraGrid iGrid;
    CSimpleArray<TCameraCell> iCells{64};
    CSimpleArray<TSafetyCamera> iFixed{64};
    CSimpleArray<TSafetyCamera> iSpecial{64};
};
