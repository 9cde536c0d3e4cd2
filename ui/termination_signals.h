#pragma once
// SIGTERM (what a logout or `kill` sends) and SIGINT turned into an ordinary event of the
// main thread, so a program ends the way its own quit does (its windows' shutdown runs,
// held saves are stored) instead of dying between two instructions.
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace quorv {

// From now on SIGTERM and SIGINT run `arrived` on the main thread's event loop (once per
// burst of signals). Held for as long as the returned notifier lives; null when the pipe
// for the signals cannot be made (the signals then keep their default action).
std::unique_ptr<QSocketNotifier> InstallTerminationSignals(std::function<void()> arrived);

}  // namespace quorv
