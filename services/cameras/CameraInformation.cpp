#include "services/cameras/CameraInformation.h"

int32_t CCameraInformationManager::AddCell(int32_t aCornerX, int32_t aCornerY, int32_t aFirst) {
    TCameraCell cell;
    cell.iCornerX = aCornerX;
    cell.iCornerY = aCornerY;
    cell.iWidth = iGrid.iMember[3];
    cell.iHeight = iGrid.iMember[4];
    cell.iFirst = aFirst;
    if (iCells.Append(cell) != KErrNone) return KErrNoMemory;
    iCellsChanged = 1;
    return iCells.Count() - 1;
}

int32_t CCameraInformationManager::AddFixedCamera(int32_t aFirst, int32_t aX, int32_t aY, int32_t aSecond) {
    if (iFixed.Count() >= KMaxCameras) return KErrNoMemory;
    if (iFixed.Append(TSafetyCamera{aFirst, aX, aY, aSecond}) != KErrNone) return KErrNoMemory;
    iFixedChanged = 1;
    return KErrNone;
}

int32_t CCameraInformationManager::AddSpecialCamera(int32_t aFirst, int32_t aX, int32_t aY, int32_t aSecond) {
    if (iSpecial.Count() >= KMaxCameras) return KErrNoMemory;
    if (iSpecial.Append(TSafetyCamera{aFirst, aX, aY, aSecond}) != KErrNone) return KErrNoMemory;
    iSpecialChanged = 1;
    return KErrNone;
}

int32_t CCameraInformationManager::RemoveCamerasAt(int32_t aX, int32_t aY) {
    int32_t removed = 0;
    auto drop = [&](CSimpleArray<TSafetyCamera>& aList, int32_t& aChanged) {
        for (int32_t i = aList.Count() - 1; i >= 0; --i) {
            if (aList[i].iX != aX || aList[i].iY != aY) continue;
            aList.DeleteRange(i, 1);
            aChanged = 1;
            ++removed;
        }
    };
    drop(iFixed, iFixedChanged);
    drop(iSpecial, iSpecialChanged);
    return removed;
}

void CCameraInformationManager::ClearAll() {
    iGrid = TCameraGrid();
    iCells.Reset();
    iFixed.Reset();
    iSpecial.Reset();
    iCellsChanged = iFixedChanged = iSpecialChanged = 1;
}
