#pragma once
// The play scene's waits that decide how a game goes, in one place: the scene runs on them,
// and the level checker's rules game counts the same waits in board ticks.
namespace tf::timing {

// A drop's routine waits this long (game time) before the tray's fit test.
constexpr double kTrayTestWait = 0.45;
// A picked-up shape grows into the hand at this rate (share of the way per second); it
// follows the finger from the frame the share reaches 1.
constexpr int kPickUpRate = 20;
constexpr int kPickUpFrames = (60 + kPickUpRate - 1) / kPickUpRate;
// A coin waits this long (real time) on its cell before it flies and draws its speed.
constexpr double kCoinFlyWait = 0.5;
// A clear burst lives this long (game time) from its first frame.
constexpr float kClearBurstLife = 0.35f;
// The lose sequence: a first look after kLoseFirstWait, then one every kLoseLookWait while
// clears are still pending, kLoseLooks at most (real time).
constexpr double kLoseFirstWait = 1.0;
constexpr double kLoseLookWait = 0.1;
constexpr int kLoseLooks = 90;
// A board booster's cells clear this long after the tap.
constexpr double kBoosterClearDelay = 0.1;
// The win sequence: a bomb on an occupied cell every kWinBombEvery (real time), all set off
// kWinClearDelay (game time) after the last, and the popup kWinPopupWait later.
constexpr double kWinBombEvery = 0.2;
constexpr double kWinClearDelay = 0.2;
constexpr double kWinPopupWait = 3;

}  // namespace tf::timing
