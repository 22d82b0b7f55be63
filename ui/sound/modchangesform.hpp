#pragma once
// The change list of the Sound Mods window: what an install, a remove, back to vanilla or a
// restore would write, shown before anything is written. Each sound with its fast file, old and
// new length, whose sound it becomes and whether the game plays it. OK writes, Cancel leaves
// every fast file alone.
//
// Two things must be said yes to before OK goes through: a pack made for other sounds than the
// game has (its mismatches listed) goes in only with "Install anyway" ticked, and sounds the
// game would not play go in only converted (the box ticked for them, as in Apply Sound Pack).

#include "mods/installed.hpp"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QTreeWidget;
class QVBoxLayout;

namespace yp {

class Dialogs;
class SoundService;

class Tmodchanges : public QDialog {
    Q_OBJECT
public:
    // `intro` says what is about to be done ("Installing Marine Voices 1.2 writes 3 sounds in 2
    // fast files:"); the plan says what changes.
    Tmodchanges(Dialogs& dialogs, const mods::Plan& plan, const QString& title, const QString& intro,
                QWidget* parent = nullptr);

    // Whether the install goes ahead over other sounds than the pack was made for.
    bool installAnyway() const;
    // Whether sounds the game would not play are converted on the way.
    bool convert() const;

    // Where choices about preparing the incoming sounds go, between the list and the buttons;
    // empty (and taking no room) until some are put there.
    QVBoxLayout* preparationSlot() const { return preparationSlot_; }

    // Lets a listed sound be heard A/B through `sound` (the button, or a double-click on its
    // row): the sound in the fast file against what goes in, prepared as the preparation
    // choices, when there are some, say. `store` holds what goes in when no WAV brings it (none:
    // such sounds are not compared).
    void enableComparing(SoundService& sound, const mods::Store* store);
    // Opens A/B for row `row` of the list.
    void compare(int row);

private:
    // The write listed at `row` (and its file); none for a row past the plan.
    const mods::SoundWrite* writeOf(int row, const mods::FileWrite** file = nullptr) const;
    // The file that brings what `write` puts in: the pack's WAV, or the store's copy.
    std::optional<std::string> comingFrom(const mods::SoundWrite& write) const;
    // Fills the Duration column for every row whose new sound can be read.
    void showDurations();

public:

    // OK: refused (the dialog stays open) while a mismatch is listed and "Install anyway" is
    // clear, or sounds the game would not play are listed and the convert box is clear.
    void accept() override;

private:
    QLabel* intro;
    QTreeWidget* changelist;
    QLabel* notes;
    QLabel* mismatches;
    QCheckBox* anywaybox;
    QCheckBox* convertbox;
    QDialogButtonBox* buttons;
    QVBoxLayout* preparationSlot_;

    Dialogs& dialogs_;
    SoundService* sound_ = nullptr;
    const mods::Store* store_ = nullptr;
    std::vector<mods::PlannedSound> planned_;
    std::vector<mods::FileWrite> files_;
    QStringList refusals_;      // neither a mismatch nor an unplayable sound: OK never goes through
    std::size_t mismatched_ = 0;
    std::size_t unready_ = 0;
};

} // namespace yp
