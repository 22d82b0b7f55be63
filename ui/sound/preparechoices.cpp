/*
 * Turns four check boxes into prepare::Options and keeps their ticks in the user settings between
 * runs. The constructor ticks the boxes from the settings, options() reads them as they stand,
 * remember() writes them back, and remembered() gives the same Options straight from the settings
 * without building a widget. The loudness box counts only when the object was built with
 * `matching`; otherwise it stays hidden and unticked, and its stored choice is neither read into
 * the Options nor overwritten.
 */
#include "ui/sound/preparechoices.hpp"

#include "ui/platform/usersettings.hpp"

#include <QCheckBox>
#include <QGridLayout>

namespace yp {

namespace {

// These keys are shared by the constructor, remember() and remembered(); renaming one loses what
// users had ticked under it.
constexpr const char* kMatch = "prepare/matchLoudness";
constexpr const char* kTrim = "prepare/trimSilence";
constexpr const char* kFade = "prepare/fade";
constexpr const char* kDc = "prepare/removeDc";

// Trim and fade are plain ticks that switch on the library's default amounts; left unticked, those
// fields keep whatever prepare::Options starts with.
prepare::Options optionsOf(bool match, bool trim, bool fade, bool dc) {
    prepare::Options o;
    o.matchReference = match;
    if (trim) o.trimDb = prepare::kDefaultTrimDb;
    if (fade) o.fadeMs = prepare::kDefaultFadeMs;
    o.removeDc = dc;
    return o;
}

} // namespace

PrepareChoices::PrepareChoices(bool matching, QWidget* parent) : QWidget(parent), matching_(matching) {
    setObjectName(QStringLiteral("preparechoices"));
    matchbox = new QCheckBox(QStringLiteral("&Match loudness to the original"), this);
    matchbox->setObjectName(QStringLiteral("matchbox"));
    matchbox->setToolTip(QStringLiteral("Bring the sound to the loudness of the sound it replaces (EBU R128; the peak "
                                        "for sounds under 0.4 s), never above -1 dBTP"));
    trimbox = new QCheckBox(QStringLiteral("&Trim silence at the ends"), this);
    trimbox->setObjectName(QStringLiteral("trimbox"));
    trimbox->setToolTip(QStringLiteral("Cut what is quieter than -60 dBFS at the start and the end"));
    fadebox = new QCheckBox(QStringLiteral("&Fade in and out"), this);
    fadebox->setObjectName(QStringLiteral("fadebox"));
    fadebox->setToolTip(QStringLiteral("A 3 ms fade where the sound starts or ends away from zero, so it does not click"));
    dcbox = new QCheckBox(QStringLiteral("Remove &DC offset"), this);
    dcbox->setObjectName(QStringLiteral("dcbox"));
    dcbox->setToolTip(QStringLiteral("Centre a sound whose samples lean to one side, so it does not thump"));

    const auto settings = userSettings();
    // The match box is ticked only when there is an original and the stored value is true, so a
    // hidden box is never left ticked.
    matchbox->setChecked(matching && settings->value(kMatch, false).toBool());
    trimbox->setChecked(settings->value(kTrim, false).toBool());
    fadebox->setChecked(settings->value(kFade, false).toBool());
    dcbox->setChecked(settings->value(kDc, false).toBool());
    matchbox->setVisible(matching);

    // Two columns: the four choices take two short lines under whatever they sit beside.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(matchbox, 0, 0);
    grid->addWidget(trimbox, 0, 1);
    grid->addWidget(fadebox, 1, 0);
    grid->addWidget(dcbox, 1, 1);
    for (QCheckBox* box : {matchbox, trimbox, fadebox, dcbox})
        connect(box, &QCheckBox::toggled, this, &PrepareChoices::changed);
}

prepare::Options PrepareChoices::options() const {
    // The `matching_` test keeps loudness matching off even if the hidden box were ever ticked.
    return optionsOf(matching_ && matchbox->isChecked(), trimbox->isChecked(), fadebox->isChecked(), dcbox->isChecked());
}

void PrepareChoices::remember() const {
    const auto settings = userSettings();
    // Without an original the hidden box would always store false, wiping the choice made where
    // there was one; so the key is left as it is.
    if (matching_) settings->setValue(kMatch, matchbox->isChecked());
    settings->setValue(kTrim, trimbox->isChecked());
    settings->setValue(kFade, fadebox->isChecked());
    settings->setValue(kDc, dcbox->isChecked());
}

// For example, remembered(false) gives matchReference false even when the stored match key is
// true.
prepare::Options PrepareChoices::remembered(bool matching) {
    const auto settings = userSettings();
    return optionsOf(matching && settings->value(kMatch, false).toBool(), settings->value(kTrim, false).toBool(),
                     settings->value(kFade, false).toBool(), settings->value(kDc, false).toBool());
}

} // namespace yp
