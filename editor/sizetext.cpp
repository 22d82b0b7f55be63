#include "editor/sizetext.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace yp {

std::string formatNumber2(double value, char thousandsSep, char decimalSep) {
    if (!std::isfinite(value)) value = 0;
    const bool negative = value < 0;
    // glibc prints the exact decimal expansion of a double; the sums of byte counts divided
    // by 1024 or 1048576 are exact within 60 decimals, so no rounding happens here.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.60f", std::fabs(value));
    std::string text = buf;
    const auto point = text.find('.');
    std::string digits = text.substr(0, point) + text.substr(point + 1);
    int intDigits = int(point);

    // Keep seven significant digits, but never more than two decimals.
    const int significantInt = (text.substr(0, point) == "0") ? 0 : intDigits;
    const int keepDecimals = significantInt == 0 ? 2 : std::min(2, 7 - significantInt);
    const int cut = intDigits + keepDecimals;  // index of the first digit dropped

    if (cut >= 0 && cut < int(digits.size())) {
        const bool roundUp = digits[std::size_t(cut)] >= '5';
        std::fill(digits.begin() + cut, digits.end(), '0');
        if (roundUp) {
            int i = cut - 1;
            while (i >= 0 && digits[std::size_t(i)] == '9') digits[std::size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[std::size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++intDigits;
            }
        }
    }

    std::string intPart = digits.substr(0, std::size_t(intDigits));
    intPart.erase(0, std::min(intPart.find_first_not_of('0'), intPart.size() - 1));
    const std::string decimals = digits.substr(std::size_t(intDigits), 2);

    std::string out;
    for (std::size_t i = 0; i < intPart.size(); ++i) {
        if (i > 0 && (intPart.size() - i) % 3 == 0) out += thousandsSep;
        out += intPart[i];
    }
    const bool zero = intPart == "0" && decimals == "00";
    return (negative && !zero ? "-" : "") + out + decimalSep + decimals;
}

std::string sizeDisplayText(double totalBytes, SizeUnit unit, char thousandsSep, char decimalSep) {
    const double quotient = unit == SizeUnit::KB ? totalBytes / 1024 : totalBytes / 1048576;
    return formatNumber2(quotient, thousandsSep, decimalSep) + (unit == SizeUnit::KB ? " KB" : " MB");
}

} // namespace yp
