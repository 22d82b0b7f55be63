#include "ui/sound/duration.hpp"

#include <cmath>

namespace yp {

std::optional<double> durationSeconds(const gameready::HeaderFacts& facts) {
    // Only plain PCM (and WAVE_FORMAT_EXTENSIBLE holding it) has a fixed number of bytes a second.
    const bool pcm = facts.formatTag == 1 || (facts.formatTag == 0xFFFE && facts.subFormatTag == 1) ||
                     facts.formatTag == 3 || (facts.formatTag == 0xFFFE && facts.subFormatTag == 3);
    if (!pcm || facts.dataBytes < 0 || facts.rate == 0 || facts.channels == 0 || facts.bits == 0) return std::nullopt;
    const double frameBytes = double(facts.channels) * double((facts.bits + 7) / 8);
    return double(facts.dataBytes) / frameBytes / double(facts.rate);
}

QString durationText(double seconds) {
    // A short sound keeps its milliseconds: many of the game's last a fraction of a second.
    if (seconds < 0.9995) return QStringLiteral("%1 s").arg(seconds, 0, 'f', 3);
    if (seconds < 59.995) return QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
    const int minutes = int(seconds / 60);
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds - minutes * 60.0, 4, 'f', 1, QLatin1Char('0'));
}

QString durationText(const gameready::HeaderFacts& facts) {
    const std::optional<double> seconds = durationSeconds(facts);
    return seconds ? durationText(*seconds) : QString();
}

} // namespace yp
