#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/app_state.h"
#include "core/asset_scope.h"
#include "core/commands.h"
#include "files/file_commands.h"
#include "testing/temp_tree.h"

using lumvar::testing::run_unprivileged;
using lumvar::testing::TempTree;

// The file commands behind a real dispatcher, over a fresh temporary tree.
class FileCommandsTest : public ::testing::Test {
 protected:
  FileCommandsTest() { lumvar::register_file_commands(dispatcher.commands(), state, assets); }

  lumvar::Outcome call(std::string_view name, const lumvar::Json& args) const { return dispatcher.call(name, args); }

  // The result of a call expected to succeed (null after a failure is recorded).
  lumvar::Json value(std::string_view name, const lumvar::Json& args) const {
    const lumvar::Outcome outcome = call(name, args);
    if (!outcome.ok()) {
      ADD_FAILURE() << name << " " << args.dump() << " rejected: " << outcome.error().dump();
      return nullptr;
    }
    return outcome.value();
  }

  // The rejection of a call expected to fail (null after a failure is recorded).
  lumvar::Json rejection(std::string_view name, const lumvar::Json& args) const {
    const lumvar::Outcome outcome = call(name, args);
    if (outcome.ok()) {
      ADD_FAILURE() << name << " " << args.dump() << " succeeded: " << outcome.value().dump();
      return nullptr;
    }
    return outcome.error();
  }

  lumvar::Json add_root(const std::string& path) const { return value("add_root", {{"path", path}}); }

  TempTree tree;
  lumvar::AppState state;
  lumvar::AssetScope assets;
  lumvar::Dispatcher dispatcher;
};

// The `name` members of an array of entries, in order.
inline std::vector<std::string> names_of(const lumvar::Json& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(entry.at("name").get<std::string>());
  return out;
}
