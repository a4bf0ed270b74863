#pragma once
// The tenfold program: reads the options, picks the backends, runs the window's frame loop or
// plays a script headless.
#include <string>

#include "platform/settings.h"

namespace tf {

struct Options;

int RunTenfold(int argc, char** argv);

// The settings file: `--config`, else the one shipped beside the program or in its source tree
// (whatever `--assets` says); empty when there is none.
std::string FindSettingsFile(const Options& o);

// The keys the game reads from the settings file and what each may hold; a value of another
// kind ends the program at start-up with one line and status 2.
const SettingKinds& GameSettingKinds();

}  // namespace tf
