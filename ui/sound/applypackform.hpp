#pragma once
// Apply Sound Pack: the list of what applying a folder of WAVs would change in the open fast
// file (each sound with its old and new length, and whether the game plays the new one), shown
// before anything is written. OK applies, Cancel leaves the fast file alone. A pack holding
// sounds the game would not play goes in only converted: the box that says so is ticked for
// them, and OK with it cleared is refused.

#include "sound/packapply.hpp"

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QTreeWidget;

namespace yp {

class Dialogs;
class PrepareChoices;
class SoundService;

class Tapplypack : public QDialog {
    Q_OBJECT
public:
    // `packFolder` and `shownName` only name things for the user: the plan says what changes.
    Tapplypack(Dialogs& dialogs, const pack::ApplyPlan& plan, const QString& packFolder, const QString& shownName,
               QWidget* parent = nullptr);

    // Whether the apply converts the sounds the game would not play.
    bool convert() const;
    // How each sound is prepared for the game's mix on its way in.
    prepare::Options preparation() const;

    // OK: refused (the dialog stays open) while sounds the game would not play are listed and
    // the convert box is cleared.
    void accept() override;

    // The words shown for a length in bytes.
    static QString lengthText(std::int64_t bytes);

    // Lets a listed change be heard A/B through `sound` (the button, a double-click or Enter on
    // its row): the sound in the fast file against the pack's, prepared as the boxes say.
    void enableComparing(SoundService& sound);
    // Opens A/B for row `row` of the list.
    void compare(int row);

private:
    QLabel* intro;
    QTreeWidget* changelist;
    QCheckBox* convertbox;
    PrepareChoices* choices;
    QDialogButtonBox* buttons;


    Dialogs& dialogs_;
    SoundService* sound_ = nullptr;
    std::string fastFilePath_;
    std::vector<pack::PlannedChange> changes_;
    std::size_t unready_ = 0;
};

} // namespace yp
