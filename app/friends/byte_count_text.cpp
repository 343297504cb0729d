#include "app/friends/byte_count_text.h"

#include <QLocale>
#include <array>
#include <cmath>

#include "app/base/localized.h"

namespace rirazovar {

namespace {

// Kilobytes to exabytes: the largest signed 64-bit count is under 8 EB (or 9.3 EB in thousands).
constexpr int unitCount = 6;
constexpr std::array<int, unitCount> fractionDigits{0, 1, 2, 2, 2, 2};

QString unitText(int unit, const QString& number)
{
    switch (unit) {
    case 0: return ui::localized("%@ KB", {number});
    case 1: return ui::localized("%@ MB", {number});
    case 2: return ui::localized("%@ GB", {number});
    case 3: return ui::localized("%@ TB", {number});
    case 4: return ui::localized("%@ PB", {number});
    default: return ui::localized("%@ EB", {number});
    }
}

double rounded(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

// The number with its unit's decimals, the zeros at the end of the fraction dropped ("1.5", not "1.50").
QString decimalText(const QLocale& locale, double value, int digits)
{
    QString text = locale.toString(value, 'f', digits);
    if (digits == 0)
        return text;
    while (text.endsWith(locale.zeroDigit()))
        text.chop(locale.zeroDigit().size());
    if (text.endsWith(locale.decimalPoint()))
        text.chop(locale.decimalPoint().size());
    return text;
}

}  // namespace

QString byteCountText(std::int64_t bytes, ByteCountStyle style)
{
    if (bytes == 0)
        return ui::localized("Zero KB");
    const QLocale locale;
    const double step = style == ByteCountStyle::memory ? 1024 : 1000;
    const QString sign = bytes < 0 ? locale.negativeSign() : QString();
    // As a double the magnitude of the smallest count is exact too (2^63).
    const double magnitude = std::fabs(static_cast<double>(bytes));
    if (magnitude < step) {
        const auto count = static_cast<qlonglong>(magnitude);
        return ui::localizedCount("%@ bytes", magnitude, {sign + locale.toString(count)});
    }
    int unit = 0;
    double value = magnitude / step;
    while (unit + 1 < unitCount && value >= step) {
        value /= step;
        ++unit;
    }
    double shown = rounded(value, fractionDigits[static_cast<std::size_t>(unit)]);
    if (shown >= step && unit + 1 < unitCount) {
        ++unit;
        shown = rounded(value / step, fractionDigits[static_cast<std::size_t>(unit)]);
    }
    return unitText(unit, sign + decimalText(locale, shown, fractionDigits[static_cast<std::size_t>(unit)]));
}

}  // namespace rirazovar
