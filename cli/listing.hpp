#pragma once
// What the fast-file commands share: the sounds of a fast file as the commands go on with them,
// turning the archive's single-byte texts into terminal text, and printing JSON.
#include "fastfile/listing.hpp"
#include "fastfile/wavrec.hpp"
#include "platform/files.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yp::cli {

// A command reports a read error after it has done what it can with the sounds read before it.
struct CommandListing {
    std::vector<WavRec> recs;      // the sounds read, in file order
    std::optional<IoError> error;  // reading stopped here; `recs` holds what came before
};

// Lists the fast file (listSounds). A file that is not a sound fast file is refused: its
// message goes to stderr and nothing comes back, the command then exits with kExitRefused.
std::optional<CommandListing> listForCommand(const std::string& path);

// The sound a command's argument names: an index from 0 (up to nine digits) or else a name as
// the list command prints it (UTF-8). Nothing when no sound answers to it.
std::optional<std::size_t> findSound(const std::vector<WavRec>& recs, const std::string& wanted);

// Where a command that writes a fast file keeps its backup: the folder given with
// --fastfile-dir, else the fast file's own folder ("." for a bare file name).
std::string backupFolder(const std::string& fastFile, const std::string& given);
// The answer to "Cannot Backup <name> Proceed?": --yes says Yes, else No; the question and the
// answer go to stderr with the log lines.
bool answerProceed(const std::string& question, bool yes);

// A name or path for one tab-separated line of terminal text: every byte that could break the
// line or the columns, or steer a terminal (C0 and C1 control bytes, DEL), and '%' itself, is
// written as '%' and two upper-case hex digits of the byte in the file ("%09" for a tab, "%0A"
// for a line feed, "%25" for '%'); the rest is turned into UTF-8. The game's "\" separators stay
// as they are.
std::string textField(std::string_view latin1);
// Prints a command's JSON output on stdout, indented, one value, in ASCII (every other character
// as a \u escape, so no control character of a name reaches a terminal). Bytes that are not
// UTF-8 (a path given on the command line may hold any) are written as U+FFFD rather than
// stopping it.
void printJson(const nlohmann::ordered_json& json);

} // namespace yp::cli
