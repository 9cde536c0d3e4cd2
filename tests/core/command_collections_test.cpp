/*
 * Tests the two command collections. TuiCommandSetting forwards SetData and GetData to each
 * command's OnExecute in collection order. Commands without a handler are skipped, a negative size
 * raises ERangeError, and a throwing handler stops the broadcast. TuiFunctionManager items call
 * their handler with their own id and the size of a byte buffer the item holds. Both collections
 * name unnamed entries with the smallest free number, and copying a collection gives the copy its
 * own entries that point at the new collection.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/range_error.h"
#include "core/ui_command_setting.h"
#include "core/ui_function_manager.h"

namespace quorv {
namespace {

TEST(TuiCommandSetting, BroadcastRunsAssignedHandlersInOrder) {
  TuiCommandSetting setting;
  std::vector<std::string> calls;
  const char* names[] = {"SetButton", "SetCPI", "SetMouseParam", "SetProfileBtn", "SetReport", "SetLED"};
  for (const char* name : names) {
    setting.Commands().Add(name).OnExecute = [&calls, name](TuiGetSet type, void* buffer, std::uint32_t size) {
      calls.push_back(std::string(name) + (type == uiSet ? " set " : " get ") + std::to_string(size));
    };
  }
  // The third command, SetMouseParam, loses its handler, so it is missing from both passes below.
  setting.Commands().Items(2).OnExecute = nullptr;
  int buffer = 0;
  // SetData passes uiSet and the size unchanged to each handler and returns true.
  EXPECT_TRUE(setting.SetData(&buffer, 30954));
  EXPECT_TRUE(setting.GetData(&buffer, 4));
  EXPECT_EQ(calls, (std::vector<std::string>{"SetButton set 30954", "SetCPI set 30954", "SetProfileBtn set 30954",
                                             "SetReport set 30954", "SetLED set 30954", "SetButton get 4",
                                             "SetCPI get 4", "SetProfileBtn get 4", "SetReport get 4",
                                             "SetLED get 4"}));
}

TEST(TuiCommandSetting, OnlyTheSecondOfThreeHasAHandler) {
  TuiCommandSetting setting;
  setting.Commands().Add();
  int called = 0;
  void* seen = nullptr;
  setting.Commands().Add().OnExecute = [&](TuiGetSet, void* buffer, std::uint32_t) { ++called, seen = buffer; };
  setting.Commands().Add();
  char buffer[8];
  EXPECT_TRUE(setting.SetData(buffer, 8));
  EXPECT_EQ(called, 1);
  EXPECT_EQ(seen, buffer);

  TuiCommandSetting empty;
  // A collection with no commands still reports success.
  EXPECT_TRUE(empty.SetData(buffer, 8));
}

TEST(TuiCommandSetting, NegativeSizeAndThrowingHandlerEndTheBroadcast) {
  TuiCommandSetting setting;
  int after = 0;
  setting.Commands().Add();  // no handler: no error raised here
  setting.Commands().Add().OnExecute = [](TuiGetSet, void*, std::uint32_t) { throw std::runtime_error("refresh failed"); };
  setting.Commands().Add().OnExecute = [&](TuiGetSet, void*, std::uint32_t) { ++after; };
  char buffer[4];
  // The negative size is refused before any handler runs, so the throwing handler is not reached
  // here.
  EXPECT_THROW(setting.GetData(buffer, -1), ERangeError);
  // The handler's exception passes through unchanged and stops the broadcast, so the third handler
  // never runs.
  EXPECT_THROW(setting.SetData(buffer, 4), std::runtime_error);
  EXPECT_EQ(after, 0);

  TuiCommandSetting none;
  none.Commands().Add();
  EXPECT_TRUE(none.SetData(buffer, -1));  // no handler, nothing to hand the size to
}

TEST(TuiCommandSetting, NamesNewCommandsWithTheSmallestFreeNumber) {
  TuiCommandSetting setting;
  // Lower-case "command1" still takes number 1, so the names are matched ignoring case and the
  // next name is Command2.
  setting.Commands().Add("command1");
  EXPECT_EQ(setting.Commands().Add().Name, "Command2");
  EXPECT_EQ(setting.Commands().Add().Name, "Command3");
  EXPECT_EQ(setting.Commands().Add("Mine").Name, "Mine");
  EXPECT_EQ(setting.Commands().Items(0).Collection()->GetOwner(), &setting);

  TuiCommandSetting copy;
  // Copied items belong to the copy's own collection, not the source's.
  copy.SetCommands(setting.Commands());
  ASSERT_EQ(copy.Commands().Count(), 4);
  EXPECT_EQ(copy.Commands().Items(3).Name, "Mine");
  EXPECT_EQ(copy.Commands().Items(3).Collection(), &copy.Commands());
  // Index 4 is one past the four items.
  EXPECT_THROW(copy.Commands().Items(4), ERangeError);
}

TEST(TuiFunctionManager, NamesItemsAndGivesThemTheirNumberAsId) {
  TuiFunctionManager manager;
  EXPECT_EQ(manager.Items().Add().Name, "Item1");
  manager.Items().Add("Item3");
  // The hand-named Item3 leaves 2 as the smallest free number; the item's id is that number.
  TuiFunctionItem& item = manager.Items().Add();
  EXPECT_EQ(item.Name, "Item2");
  EXPECT_EQ(item.ItemID(), 2u);
  EXPECT_EQ(manager.Items().GetItem(1).ItemID(), 0u);  // named by hand: no id
  EXPECT_EQ(item.GetDisplayName(), "Item2");
  item.Name.clear();
  // With an empty name, the display name falls back to the class name.
  EXPECT_EQ(item.GetDisplayName(), "TuiFunctionItem");
  EXPECT_EQ(item.GetOwner(), &manager.Items());
}

TEST(TuiFunctionManager, BufferAndRun) {
  TuiFunctionManager manager;
  TuiFunctionItem& item = manager.Items().Add();
  std::int32_t id = -1;
  std::uint32_t size = 99;
  item.OnExecute = [&](std::int32_t AFunctionID, void*, std::uint32_t Size) { id = AFunctionID, size = Size; };
  // RunIt hands the handler the item's id, 1, and its buffer size, which is 0 before any buffer is
  // set.
  item.RunIt();
  EXPECT_EQ(id, 1);
  EXPECT_EQ(size, 0u);

  std::uint8_t out[4] = {};
  // GetBuffer reports false while there is no buffer.
  EXPECT_FALSE(item.GetBuffer(out));
  const std::uint8_t data[3] = {7, 8, 9};
  item.SetBuffer(data);
  item.SetBuffer({});  // size 0 keeps the block
  EXPECT_EQ(item.GetBufferSize(), 3u);
  ASSERT_TRUE(item.GetBuffer(out));
  EXPECT_EQ(out[2], 9);
  std::uint8_t small[2] = {};
  EXPECT_FALSE(item.GetBuffer(small));  // never written past
  EXPECT_EQ(small[0], 0);
  item.RunIt();
  EXPECT_EQ(size, 3u);

  TuiFunctionManager copy;
  copy.SetItems(manager.Items());
  // The copy keeps the id and the three-byte buffer.
  EXPECT_EQ(copy.Items().GetItem(0).ItemID(), 1u);
  EXPECT_EQ(copy.Items().GetItem(0).GetBufferSize(), 3u);
  // A copy owns its own block.
  const std::uint8_t other[1] = {1};
  copy.Items().GetItem(0).SetBuffer(other);
  EXPECT_EQ(item.GetBufferSize(), 3u);

  TuiFunctionItem& silent = manager.Items().Add();
  // Item1 is the only name in use, so the new item becomes Item2 with id 2.
  EXPECT_EQ(silent.ItemID(), 2u);
  id = -1;
  size = 99;
  EXPECT_NO_THROW(silent.RunIt());  // no handler: nothing happens, no other item's handler runs
  EXPECT_EQ(id, -1);
  EXPECT_EQ(size, 99u);
}

}  // namespace
}  // namespace quorv
