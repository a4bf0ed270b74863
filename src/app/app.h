#pragma once
// The tenfold program: reads the options, picks the backends, runs the window's frame loop or
// plays a script headless.
#include <string>

namespace tf {

struct Options;

int RunTenfold(int argc, char** argv);

// The settings file: `--config`, else the one shipped beside the program or in its source tree
// (whatever `--assets` says); empty when there is none.
std::string FindSettingsFile(const Options& o);

}  // namespace tf
