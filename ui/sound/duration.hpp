#pragma once
// How long a sound plays, in the words the windows show it: worked out from its header (the
// bytes of its samples over the bytes a second of them takes), so nothing of the samples is read.
#include "sound/gameready.hpp"

#include <QString>
#include <optional>

namespace yp {

// The seconds a plain PCM sound plays; nothing when the header does not say (no data chunk,
// no rate, a compressed format whose length it does not give).
std::optional<double> durationSeconds(const gameready::HeaderFacts& facts);

// "0.260 s" under a second, "12.40 s" under a minute, "1:02.5" from a minute on; "" when the length is not known.
QString durationText(const gameready::HeaderFacts& facts);
QString durationText(double seconds);

} // namespace yp
