#pragma once
// Game-ready copies of sounds the game would not play, made on the way into a fast file (the
// import's and the editor's Convert, `yowlpad-cli build --convert`).
//
// Each copy is converted into a private temporary folder of its own (created for the current
// user only, under $TMPDIR or /tmp) under the file name of the original with the extension
// ".wav" (a name that already ends in ".wav", in any case, is kept as it is), so whatever takes
// the copy by its file name (an editor row's Filename cell, a built entry's name) sees the
// original's name. The folder and everything in it is removed when the
// ConvertedCopies object goes: nothing is left behind, and nothing is written beside the
// user's own file.
#include "sound/convert.hpp"
#include "sound/prepare.hpp"

#include <string>
#include <string_view>

namespace yp::convert {

class ConvertedCopies {
public:
    ConvertedCopies();                 // creates nothing yet
    ~ConvertedCopies();                // removes the folder and every copy in it
    ConvertedCopies(const ConvertedCopies&) = delete;
    ConvertedCopies& operator=(const ConvertedCopies&) = delete;

    struct Copy {
        std::string path;  // the game-ready WAV, ".../<original name, extension .wav>"
        Plan plan;         // what was written
    };
    // Converts `input` (options as for convertFile) into a copy. Two inputs with the same file
    // name get copies in different sub-folders, so neither replaces the other. Throws what
    // convertFile throws; IoError when the temporary folder cannot be made.
    Copy make(const std::string& input, const Options& options, const ProgressFn& progress = {});
    // Keeps `wav` (a sound prepared from `input`) as a copy of the same kind; its path.
    std::string place(const std::string& input, std::string_view wav);

private:
    // A new, empty place for a copy of `input`: its path.
    std::string slotFor(const std::string& input);

    std::string dir_;   // "" until the first copy
    int made_ = 0;
};

// The name a converted copy of `input` takes: its own with the extension ".wav" ("roar.flac" ->
// "roar.wav"; "ROAR.WAV" stays as it is).
std::string wavNameFor(const std::string& input);

// What a conversion on the way into a fast file asks for: the input's own quality where the
// game plays it, else the best quality that fits (Options::fit).
Options onTheWayOptions();

// How a plan reads in a log line or a message: "16-bit mono at 22,050 Hz, 3.2 s", followed by
// the --fit choice when there was one.
std::string describePlan(const Plan& plan);

// A conversion prepared for the game's mix on the way: converted into a private copy first,
// then prepared (matched to `reference` when given), and only the prepared sound written to
// `output` — whole or not at all, as a plain conversion writes it. Throws what convertFile and
// prepare::prepareImage throw.
struct PreparedConversion {
    Plan plan;
    prepare::Report report;
};
PreparedConversion convertPrepared(const std::string& input, const std::string& output, const Options& options,
                                   const prepare::Options& wanted, const prepare::Measure* reference,
                                   const ProgressFn& progress = {});

} // namespace yp::convert
