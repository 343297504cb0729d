#pragma once
// Rounding a measure to a number of decimal places the way formatted output does, so the stored value
// is exactly the one its text shows.
namespace rirazovar::PhotoMath {

// The value written with "%.<places>f" and read back; the value itself when the text does not read.
[[nodiscard]] double rounded(double value, int places);

}  // namespace rirazovar::PhotoMath
