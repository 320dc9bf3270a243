/*
 * Finds junction pictures for a route's instructions in time slices. SetFile supplies the picture
 * file and Begin the instruction list and route, all kept by pointer; Step is then called until it
 * returns 1. For each manoeuvre it picks a route node, compares the stored views' node paths with
 * the route there and loads the picture that fits. While appends succeed, instruction k has its
 * record at index k - 1, with or without a picture.
 */
#include "guidance/ImageInstructions.h"

#include <algorithm>
#include <vector>

#include "foundation/geometry/Headings.h"
#include "foundation/stream/MapRecords.h"
#include "guidance/InstructionList.h"
#include "routing/route/Route.h"

void CImageInfoInstructionBuilder::SetFile(CJunctionViewFile* aFile) {
    iFile = aFile;
    iRecords.Reset();
    // With both at zero, a Step before the next Begin returns 1 at once and leaves the pointers of
    // an earlier Begin untouched.
    iLimit = iPosition = 0;
    iDone = 0;
    iNewData = 1;
}

int32_t CImageInfoInstructionBuilder::Begin(CInstructionBase& aInstructions, CRouteBase& aRoute) {
    iRecords.Reset();
    iDone = 0;
    iNewData = 1;
    iInstructions = &aInstructions;
    iRoute = &aRoute;
    iPosition = 1;
    // The limit is exclusive: of 5 instructions, 1 to 3 are examined.
    iLimit = aInstructions.Count() - 1;
    return 0;
}

int32_t CImageInfoInstructionBuilder::JunctionNode(int32_t aInstruction) const {
    const TInstruction& instruction = iInstructions->GetInstruction(aInstruction);
    const int32_t first = instruction.iNodeIndex, last = instruction.iEndNodeIndex;
    if (first == last || first == 0) return first;
    // The node of the manoeuvre: the first whose own turn goes the way the
    // instruction says.
    for (int32_t j = first; j <= last && j < iRoute->NodeCount(); ++j) {
        if (j < 1) continue;
        const int32_t start = iRoute->Node(j).iHeadingIn, end = iRoute->Node(j - 1).iHeadingOut;
        if (start == KNoRouteHeading || end == KNoRouteHeading) continue;
        // Adding 382, a full turn plus 22, keeps the dividend positive and centres sector 0 on
        // straight ahead: 90 gives 472 / 45 = 10, so sector 2, and -90 gives 292 / 45 = 6.
        const int32_t sector = ((NormaliseAngle(start - end) + 382) / 45) % 8;
        const int32_t wanted = instruction.iSector;
        if (sector == wanted || ((sector == 1 || sector == 2) && (wanted == 1 || wanted == 2)) ||
            ((sector == 6 || sector == 7) && (wanted == 6 || wanted == 7)))
            return j;
    }
    return first;
}

CImageInfoInstructionBuilder::TMatch CImageInfoInstructionBuilder::FindView(int32_t aJunction, uint32_t& aPicture) {
    const int32_t nodes = iRoute->NodeCount();
    if (!iFile || aJunction < 1 || aJunction + 1 >= nodes) return ENoMatch;
    TLineRec arriving, leaving;
    if (iRoute->GetLineToNext(arriving, aJunction - 1, 0) < 0 || iRoute->GetLineToNext(leaving, aJunction, 0) < 0)
        return ENoMatch;
    const uint32_t a = iRoute->Node(aJunction - 1).iNodeId, b = iRoute->Node(aJunction).iNodeId;
    const uint32_t n = iRoute->Node(aJunction + 1).iNodeId;
    const bool format2 = iFile->Format() == 2;
    std::vector<TJunctionView> views;
    // Format 2 is looked up by the node before the junction, other formats by the junction itself;
    // the candidate test compares the two path nodes this lookup leaves open.
    const int32_t count = iFile->ReadJunctionViews(format2 ? a : b, views);
    if (count <= 0 || count >= CJunctionViewFile::KNoFile) return ENoMatch;
    for (const TJunctionView& view : views) {
        const std::vector<uint32_t>& path = view.iPath;
        if (path.size() < 3) continue;
        const bool candidate = format2 ? path[1] == b && path[2] == n : path[0] == a && path[2] == n;
        if (!candidate) continue;
        const int32_t length = int32_t(path.size());
        // A short path, or one that goes on past the route's end, fits as
        // far as it can be told.
        if (length <= 3 || length + aJunction - 2 >= nodes) {
            aPicture = view.iPicture;
            return EPartial;
        }
        bool agrees = true;
        // Path entry e belongs to route node aJunction + e - 1. At junction 5 a path of 6 ends at
        // node 9, so the length test above lets it get here only if the route has at least 10
        // nodes.
        for (int32_t e = 3; e < length && agrees; ++e) agrees = path[size_t(e)] == iRoute->Node(aJunction + e - 1).iNodeId;
        if (agrees) {
            aPicture = view.iPicture;
            return EFull;
        }
    }
    return ENoMatch;
}

void CImageInfoInstructionBuilder::Fill(TMatch /*aMatch*/, TImageInfoInstruction& aRecord, int32_t aInstruction,
                                        uint32_t aPicture) {
    TJunctionViewImage images[4];
    // On failure iHasPicture stays 0, and Step still appends the record to keep later indexes
    // aligned.
    if (!iFile->ReadPictureRecord(int32_t(aPicture), images)) return;
    std::copy(images, images + 4, aRecord.iImages);
    aRecord.iHasPicture = 1;
    aRecord.iImagesPerSet = iFile->ImagesPerPicture();
    const int32_t night = std::clamp(aRecord.iImagesPerSet, 1, 2);
    // In format 2 the night set directly follows the day set, so with one image per set slot 1 is
    // tested; otherwise it starts at slot 2.
    aRecord.iHasNightSet = images[iFile->Format() == 2 ? night : 2].iLength > 0 ? 1 : 0;
    aRecord.iShowDistance = iInstructions->GetInstruction(aInstruction).iNearDistance;
    aRecord.iPicture = int32_t(aPicture);
}

int32_t CImageInfoInstructionBuilder::Step(int32_t& aProgress) {
    for (int32_t counted = 0; counted < KInstructionsPerStep && iPosition < iLimit; ++counted) {
        const int32_t k = iPosition;
        const TInstruction& instruction = iInstructions->GetInstruction(k);
        TImageInfoInstruction record;
        uint32_t picture = 0;
        const TMatch match = FindView(JunctionNode(k), picture);
        bool appended = false;
        if (match != ENoMatch) {
            Fill(match, record, k, picture);
            if (record.iHasPicture && match == EFull && (instruction.iFlags & KInstructionJoined) && k + 1 < iLimit) {
                // Joined with the next: both show the same picture.
                iRecords.Append(record);
                // With the increment at the end of the loop this skips instruction k + 1, which
                // gets the second copy instead of a lookup of its own.
                iPosition = k + 1;
                iRecords.Append(record);
                ++counted;
                appended = true;
            } else if (record.iHasPicture && match == EPartial && k > 1 && iRecords.Count() >= k - 1) {
                // Index k - 2 belongs to instruction k - 1; the count test above ensures that it
                // exists.
                TImageInfoInstruction& previous = iRecords[k - 2];
                const TInstruction& before = iInstructions->GetInstruction(k - 1);
                if (!previous.iHasPicture && (before.iFlags & KInstructionJoined)) {
                    previous = record;
                    previous.iShowDistance = std::min(before.iNearDistance, KTakenOverDistance);
                }
            }
        }
        // A record that cannot be kept is lost; the stage goes on.
        if (!appended) iRecords.Append(record);
        ++iPosition;
    }
    if (iPosition < iLimit) {
        // The quotient is 0 to 9 because iPosition is below iLimit: position 17 of 40 gives 4, so
        // 94.
        aProgress = iPosition * 10 / std::max(1, iLimit) + 90;
        return 0;
    }
    aProgress = 100;
    iDone = 1;
    return 1;
}
