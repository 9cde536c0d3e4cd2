/*
 * Turns a profile's two wheel functions into mouse hook rules: BuildWheelRules keeps a rule only
 * for a direction moved off its default, and SetupWheelHooks swaps the hook's rules for these and
 * restarts it.
 */
#include "monitor/wheel_rules.h"

namespace quorv {
namespace {

constexpr std::uint8_t kDefaultWheelGroup = 1;

bool KeepsDefault(const TBUTTONFUNCINFO& entry, std::uint16_t defaultRow) {
  return entry.FunctionGroup == kDefaultWheelGroup && entry.FunctionIndex == defaultRow;
}

TMouseHookDetail WheelRule(TMouseButtons button) {
  TMouseHookDetail rule;
  rule.MouseButton = button;
  rule.MouseStateSet = StateBit(MOUSEWHEEL);
  rule.ModifiedFunction = BUTTON_NONE;
  return rule;
}

}  // namespace

std::vector<TMouseHookDetail> BuildWheelRules(const TMOUSECONFIGINFO& config) {
  std::vector<TMouseHookDetail> rules;
  // For example, wheel up set to group 1 row 1 fails KeepsDefault, so it gets a WHEELUP rule.
  if (!KeepsDefault(config.VWheelButtonFuncInfo[0], 0)) rules.push_back(WheelRule(WHEELUP));
  if (!KeepsDefault(config.VWheelButtonFuncInfo[1], 1)) rules.push_back(WheelRule(WHEELDOWN));
  return rules;
}

void SetupWheelHooks(TuiHook& hook, const TMOUSECONFIGINFO& config) {
  // Stopping and clearing first means a profile with both defaults leaves no earlier rule and no
  // running hook.
  hook.StopHookMouse();
  hook.RemoveAllMouseHookObject();
  const auto rules = BuildWheelRules(config);
  for (const auto& rule : rules) hook.AddMouseHookObject(rule);
  if (!rules.empty()) hook.StartHookMouse();
}

}  // namespace quorv
