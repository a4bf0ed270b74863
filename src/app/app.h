#pragma once
// The tenfold program: reads the options, picks the backends, runs the window's frame loop or
// plays a script headless.
namespace tf {

int RunTenfold(int argc, char** argv);

}  // namespace tf
