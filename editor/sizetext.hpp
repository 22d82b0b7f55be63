#pragma once
// The editor's size display: the total of the rows' byte lengths in KB or MB, with
// thousands separators and exactly two decimals ("1,024.00 KB").
#include <string>

namespace yp {

enum class SizeUnit { KB = 0, MB = 1 };  // the items of the "FFL Size In:" choice, in order

// Formats a number with thousands separators and two decimals after rounding it to seven
// significant digits; halves round away from zero, on the exact decimal value.
std::string formatNumber2(double value, char thousandsSep = ',', char decimalSep = '.');

// The text of the size display for `totalBytes`: the quotient by 1024 (KB) or 1048576 (MB),
// formatted by formatNumber2, then " KB" or " MB".
std::string sizeDisplayText(double totalBytes, SizeUnit unit, char thousandsSep = ',', char decimalSep = '.');

} // namespace yp
