#pragma once
// Layout extents as the platform the window was designed on computes them: in x87
// extended precision, a 64-bit significand rounded to nearest (ties to even), whatever
// the compiler's long double is (80-bit on x86, 128-bit on ARM64 and in wasm):
//
//   ScaledExtent(page, designPage, design) = trunc( r( r( page * r(1 / designPage) ) * design ) )
//
// with r() rounding to 64 significant bits. The truncation sees the rounding: a page of
// 594 gives 594 * (1/594) * 180 = 179.99999... and so 179, not 180.

namespace polycryst::toolkit {

// page >= 0, designPage >= 1, design >= 0.
int ScaledExtent(int page, int designPage, int design);

}  // namespace polycryst::toolkit
