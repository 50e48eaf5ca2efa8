#pragma once
// The field of cells, the nuclei and the field picture of the run in progress.
//
// The field is a torus of FieldSize x FieldSize cells (500, 1000 or 2000). Cell (x, y)
// is stored at x * GridSide + y; the grid keeps one row and one column beyond the
// largest field so that clearing 0..FieldSize inclusive stays inside it. The picture
// is always 500 x 500 pixels: cell (x, y) maps to pixel (trunc(x / PixelScale),
// trunc(y / PixelScale)), so a pixel covers 1, 4 or 16 cells.

#include <array>
#include <cstdint>
#include <vector>

#include "toolkit/picture.hpp"

namespace polycryst::sim {

inline constexpr std::int32_t BaseFieldSize = 500;
inline constexpr std::int32_t GridSide = 2501;
// Entries of each nucleus array: nucleus j at index j from 1, index 0 unused. The size
// is the window's fixed allocation and leaves room beyond MaxNuclei; only 1..N are read.
inline constexpr std::int32_t NucleusEntries = 3602;
inline constexpr std::int32_t MaxNuclei = 2500;
inline constexpr std::int32_t MaxNeedleHeight = 180;
inline constexpr std::int32_t FieldImageSide = 500;

inline constexpr bool IsFieldScale(int s) { return s == 1 || s == 2 || s == 4; }
inline constexpr std::int32_t FieldSizeOf(int fieldScale) { return BaseFieldSize * fieldScale; }
inline constexpr std::int32_t FieldCellsOf(int fieldScale) { return FieldSizeOf(fieldScale) * FieldSizeOf(fieldScale); }
// A run stops after 500 steps per field scale (as many steps as the field has cells
// along a side) if the field has not filled before.
inline constexpr std::int32_t StepLimitOf(int fieldScale) { return 500 * fieldScale; }

enum class Plate { Off, On };  // the retardation plate

// A nucleus of a sporadic run: its cell and the step it was born at.
struct BornNucleus {
  std::int32_t x = 0, y = 0, step = 0;
};

struct Field {
  Field();

  std::int32_t FieldScale = 2;
  std::int32_t FieldSize = BaseFieldSize * 2;
  std::int32_t ImageSize = 0;  // 0 until the window has measured itself
  double PixelScale = 0.0;

  std::vector<std::int16_t> Grid;  // 0 amorphous, 1 crystallised
  std::array<std::int32_t, NucleusEntries> NucleusX{};
  std::array<std::int32_t, NucleusEntries> NucleusY{};
  std::array<double, NucleusEntries> NucleusAngle{};  // needle direction, cylindrites only
  // The nuclei of a sporadic run in the order of their birth, so by birth step.
  std::vector<BornNucleus> Born;

  toolkit::Picture FieldBitmap;

  std::int16_t Cell(int x, int y) const { return Grid[static_cast<std::size_t>(x) * GridSide + y]; }
  // Every cell with x and y in 0..FieldSize, both ends included, back to amorphous.
  void ClearGrid();
  // The number of crystallised cells of the FieldSize x FieldSize field.
  std::int64_t CountCrystallised() const;
};

}  // namespace polycryst::sim
