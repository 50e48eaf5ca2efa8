/*
 * Carries out one growth step of slot k. BeginGrowthStep checks the step limit and the count of
 * crystallised cells, then advances StepIndex. A Claimer then takes the step's points in the
 * mode's fixed order; it holds the grid, the picture and a reference to the store's CrystalCount.
 * Each grow function returns at the first claim that fills the field, so the rest of that step's
 * points are skipped. RecordGrowthStep then stores X and its rate, whether or not the field
 * filled.
 */
#include "sim/growth.hpp"

#include <algorithm>
#include <cmath>

#include "sim/colours.hpp"
#include "sim/nucleation.hpp"

namespace polycryst::sim {

namespace {

// The state one step's claims share, kept in locals so the hot loop stays in registers.
class Claimer {
 public:
  // count is held by reference, so every successful claim raises store.CrystalCount at once, and
  // cells is the total it is compared with.
  Claimer(Field& field, std::int32_t& count, std::int32_t cells)
      : grid_(field.Grid.data()),
        size_(field.FieldSize),
        pixelScale_(field.PixelScale),
        picture_(field.FieldBitmap),
        width_(field.FieldBitmap.Width()),
        height_(field.FieldBitmap.Height()),
        count_(count),
        cells_(cells) {}

  void SetColour(toolkit::Rgb c) { colour_ = c; }

  // Returns true when this claim filled the field.
  bool Claim(double px, double py) {
    // The cast truncates toward zero, and the decrement below turns that into a floor: px = -0.5
    // casts to 0, and since -0.5 < 0, x becomes -1; the wrap then makes it size - 1.
    int x = static_cast<int>(px);  // floor without a libm call: coordinates stay far inside int
    if (px < x) --x;
    int y = static_cast<int>(py);
    if (py < y) --y;
    while (x < 0) x += size_;
    while (x > size_ - 1) x -= size_;
    while (y < 0) y += size_;
    while (y > size_ - 1) y -= size_;

    // The grid row stride is GridSide, not FieldSize, so a cell's index does not depend on the
    // field scale.
    std::int16_t& cell = grid_[static_cast<std::size_t>(x) * GridSide + y];
    // A cell that is already crystallised keeps its first owner, and is neither repainted nor
    // counted again.
    if (cell != 0) return false;
    const int column = static_cast<int>(x / pixelScale_);
    const int row = static_cast<int>(y / pixelScale_);
    // The cell is taken and counted even when its pixel falls outside the picture and is not
    // painted.
    if (column < width_ && row < height_) picture_.SetPixel(column, row, colour_);
    cell = 1;
    ++count_;
    // True only on the claim that brings the count exactly to cells, for example 1,000,000 at
    // field scale 2.
    return count_ == cells_;
  }

 private:
  std::int16_t* grid_;
  int size_;
  double pixelScale_;
  toolkit::Picture& picture_;
  int width_;
  int height_;
  std::int32_t& count_;
  std::int32_t cells_;
  toolkit::Rgb colour_{};
};

void GrowSpherulites(const Field& field, Claimer& claimer, int n, double r, double dtheta, Plate plate) {
  // theta grows by repeated addition, so the last angle swept depends on rounding. The order is
  // angle, then nucleus, then side A before side B.
  for (double theta = 0.0; theta <= Pi; theta += dtheta) {
    const double dx = std::cos(theta) * r;
    const double dy = -std::sin(theta) * r;
    claimer.SetColour(SpheruliteColour(theta, plate));
    for (int j = 1; j <= n; ++j) {
      const double x = field.NucleusX[j];
      const double y = field.NucleusY[j];
      if (claimer.Claim(x + dx, y + dy)) return;
      if (claimer.Claim(x - dx, y - dy)) return;
    }
  }
}

void GrowCylindrites(const Field& field, Claimer& claimer, int n, int h, double r, Plate plate) {
  // For h = 3, m runs over 0..16, so u runs from 0 to 2 in eighths: 17 positions on each side of
  // the needle.
  const int lastM = 8 * h - 8;
  for (int j = 1; j <= n; ++j) {
    const double a = field.NucleusAngle[j];
    const double sa = std::sin(a);
    const double ca = std::cos(a);
    claimer.SetColour(CylindriteColour(a, plate));
    const double x = field.NucleusX[j];
    const double y = field.NucleusY[j];
    // These are the offsets perpendicular to the needle, at distance r on either side.
    const double rsa = r * sa;
    const double rca = r * ca;
    for (int m = 0; m <= lastM; ++m) {
      const double u = m / 8.0;
      const double ax = x + u * ca;
      const double ay = y + u * sa;
      if (claimer.Claim(ax - rsa, ay + rca)) return;
      if (claimer.Claim(ax + rsa, ay - rca)) return;
    }
  }
}

// Sporadic: the births of step t, then the fronts of the nuclei born before it, each at
// its own radius, in the order of the spherulites' sweep.
void GrowSporadic(Field& field, store::SlotStore& store, int k, Claimer& claimer, int t, Plate plate,
                  Generator* generator) {
  bool full = false;
  if (generator != nullptr) {
    claimer.SetColour(SpheruliteColour(0.0, plate));
    const double mean = BirthMean(store.SlotNucleationRate[k], store.SlotCells[k]);
    // Births claim through the same Claimer, in the colour of angle 0, before any front moves.
    full = BearNuclei(field, *generator, mean, t, [&](int x, int y) { return claimer.Claim(x, y); });
    // SlotNuclei counts every nucleus born so far, including this step's.
    store.SlotNuclei[k] = static_cast<std::int32_t>(field.Born.size());
  }
  if (full) return;
  // Nuclei born at step t are last in Born and are left out here, since their radius would be 0.
  const int n = GrowingNuclei(field, t);
  const double dtheta = SweepAngleStep(store::SlotMode::Sporadic, n, field.FieldScale);
  for (double theta = 0.0; theta <= Pi; theta += dtheta) {
    const double c = std::cos(theta);
    const double s = -std::sin(theta);
    claimer.SetColour(SpheruliteColour(theta, plate));
    for (int j = 0; j < n; ++j) {
      const BornNucleus& b = field.Born[static_cast<std::size_t>(j)];
      // A nucleus born at step 3 has radius 7 TimeUnit at t = 10.
      const double r = (t - b.step) * store::TimeUnit;
      const double dx = c * r;
      const double dy = s * r;
      if (claimer.Claim(b.x + dx, b.y + dy)) return;
      if (claimer.Claim(b.x - dx, b.y - dy)) return;
    }
  }
}

}  // namespace

double SweepAngleStep(store::SlotMode mode, int nuclei, int fieldScale) {
  // Sporadic runs do not scale the step by the nucleus count.
  if (mode == store::SlotMode::Sporadic) return AngleCoefficient(fieldScale);
  // With 8 nuclei at field scale 2, 8^0.33 is about 1.986, giving a dtheta of about 0.00099.
  return std::pow(nuclei, 0.33) * AngleCoefficient(fieldScale);
}

double AngleCoefficient(int fieldScale) {
  switch (fieldScale) {
    case 1: return 0.00085;
    case 4: return 0.00025;
    default: return 0.0005;
  }
}

int BeginGrowthStep(Field& field, store::SlotStore& store, int k) {
  if (!store::IsSlotNumber(k)) return 0;
  // The pixel scale is recomputed every step from the current ImageSize: scale 2 with an ImageSize
  // of 500 gives 2.
  field.PixelScale = static_cast<double>(field.FieldScale * BaseFieldSize) / field.ImageSize;
  if (store.StepIndex >= store.SlotMaxSteps[k] || store.CrystalCount >= store.SlotCells[k] ||
      store.StepIndex >= store::MaxStepLimit || store.StepIndex < 0) {
    return 0;
  }
  // t is incremented before use, so the first step is FirstStep + 1.
  const int t = ++store.StepIndex;
  store.SlotTime[k][t] = t * store::TimeUnit;
  return t;
}

void RecordGrowthStep(store::SlotStore& store, int k, int t) {
  store.SlotX[k][t] = store.CrystalCount * 1.0 / store.SlotCells[k];
  // The rate is the change of X since step t - 1, divided by TimeUnit.
  store.SlotRate[k][t] = store.SlotX[k][t] / store::TimeUnit - store.SlotX[k][t - 1] / store::TimeUnit;
}

bool GrowthStep(Field& field, store::SlotStore& store, int k, Plate plate, Generator* generator) {
  const int t = BeginGrowthStep(field, store, k);
  if (t == 0) return false;
  const double r = t * store::TimeUnit;
  // n is clamped to the last usable nucleus index.
  const int n = std::min(store.SlotNuclei[k], NucleusEntries - 1);

  // Sporadic runs step even when no nuclei exist yet, because births happen inside the step.
  if (store.SlotMode[k] == store::SlotMode::Sporadic) {
    Claimer claimer(field, store.CrystalCount, store.SlotCells[k]);
    GrowSporadic(field, store, k, claimer, t, plate, generator);
  } else if (n >= 1) {
    Claimer claimer(field, store.CrystalCount, store.SlotCells[k]);
    if (store.SlotMode[k] == store::SlotMode::Cylindrite) {
      GrowCylindrites(field, claimer, n, store.SlotHeight[k], r, plate);
    } else if (store.SlotMode[k] == store::SlotMode::Spherulite) {
      const double dtheta = SweepAngleStep(store::SlotMode::Spherulite, n, field.FieldScale);
      GrowSpherulites(field, claimer, n, r, dtheta, plate);
    }
  }

  RecordGrowthStep(store, k, t);
  return true;
}

}  // namespace polycryst::sim
