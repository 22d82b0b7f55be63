#pragma once
// What the fast-file commands share: reading either kind of fast file (a file named
// COMMON.FFL in any case goes to the COMMON.FFL walker, any other to the RFFL reader) and
// turning the archive's single-byte texts into terminal and JSON text.
#include "fastfile/rffl.hpp"
#include "fastfile/wavrec.hpp"
#include "platform/files.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yp::cli {

struct SoundListing {
    std::vector<WavRec> recs;                    // the sounds read, in file order
    rffl::Refusal refusal = rffl::Refusal::None; // the file is not a sound fast file
    std::optional<IoError> error;                // reading stopped here; `recs` holds what came before
};

SoundListing listSounds(const std::string& path);

// Texts inside game files are single-byte (Latin-1); the terminal speaks UTF-8.
std::string latin1ToUtf8(std::string_view bytes);
// A name or path for one tab-separated line of terminal text: every byte that could break the
// line or the columns, or steer a terminal (C0 and C1 control bytes, DEL), and '%' itself, is
// written as '%' and two upper-case hex digits of the byte in the file ("%09" for a tab, "%0A"
// for a line feed, "%25" for '%'); the rest is turned into UTF-8. The game's "\" separators stay
// as they are.
std::string textField(std::string_view latin1);
// A JSON string literal, quotes included, of a UTF-8 text.
std::string jsonString(std::string_view utf8);
// The offset as the main window shows it: 8 upper-case hexadecimal digits.
std::string hex8(std::int32_t offset);

} // namespace yp::cli
