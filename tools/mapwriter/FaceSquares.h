// Faces cut along a grid of squares. The face index finds a face through
// the cell that holds its index point, and a query meets the cells around
// its rectangle only: a face that reaches far beyond the cell of its point
// is missed by a query elsewhere over it. Cut into the squares of a grid and
// indexed by each square's corner, every piece lies in the cell of its
// point (the index splits cells at its items' coordinates, all on the
// grid's lines), so a query over any part of a face meets that part.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/mapwriter/FaceWriter.h"

namespace mapwriter {

// Side of the squares, map units (about 400 m by 550 m).
constexpr int32_t KFaceSquare = 512;

// Each face cut into its pieces inside the squares of side aSquare (grid
// lines at multiples of aSquare), each piece with its square's corner as its
// index point; pieces of no area are left out. Holes stay holes of the piece
// they fall in.
std::vector<TFaceDesc> CutFacesToSquares(const std::vector<TFaceDesc>& aFaces, int32_t aSquare);

// The faces cut along the coarsest grid, from KFaceSquare down to 32 units,
// whose squares each hold at most aMaxLeaf pieces of one index level (the
// most a cell of the face index holds at one point); the faces as they are
// (indexed by their first points) when no grid is fine enough.
std::vector<TFaceDesc> CutFacesForIndex(const std::vector<TFaceDesc>& aFaces, int32_t aMaxLeaf);

} // namespace mapwriter
