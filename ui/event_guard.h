#pragma once
// The event boundary of the configuration program. Qt must never see an exception leave a
// slot, a timer or a message handler: a range error (or any other failure) raised inside
// one is caught here and shown as the program's error report, a message window, and the
// program goes on with the next event.
//
//   connect(button, &QAbstractButton::clicked, this, Guarded([this] { BtnCancelClick(); }));
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace quorv {

using TErrorReportFunction = std::function<void(const QString& text)>;

// Shows `text` as the error report. The default is a modal message window captioned with
// the application's name; tests install a recorder. An empty function restores the default.
void SetErrorReportFunction(TErrorReportFunction report);
void ShowErrorReport(const QString& text);
void ShowErrorReport(const std::exception& error);

// Runs `action`; an exception ends it and is reported. True when it ran to its end.
template <typename Action>
bool RunGuarded(Action&& action) noexcept {
  try {
    std::forward<Action>(action)();
    return true;
  } catch (const std::exception& error) {
    ShowErrorReport(error);
  } catch (...) {
    ShowErrorReport(QStringLiteral("Unknown error"));
  }
  return false;
}

// A callable for connect() that runs `action` guarded. An action that takes the signal's
// arguments gets them; one that takes none ignores them. The argument-taking form names
// its call in its return type, so connect() can probe it with other argument counts
// without a hard error (clang instantiates such probes).
template <typename Action>
auto Guarded(Action action) {
  if constexpr (std::is_invocable_v<Action&>) {
    return [action = std::move(action)](auto&&...) mutable { RunGuarded([&] { action(); }); };
  } else {
    return [action = std::move(action)](auto&&... args) mutable
           -> decltype(action(std::forward<decltype(args)>(args)...), void()) {
      RunGuarded([&] { action(std::forward<decltype(args)>(args)...); });
    };
  }
}

}  // namespace quorv
