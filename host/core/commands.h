#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace lumvar {

// A command's outcome: the JSON result, or the rejection value exactly as the
// page will receive it (a JSON string for a sentence, an object for ErrorInfo).
using Outcome = Result<Json, Json>;

inline Outcome reject_text(std::string text) { return fail(Json(std::move(text))); }

enum class ArgType { String, Boolean, StringArray };

struct ArgSpec {
  std::string key;
  ArgType type;
};

// Arguments after decoding: every declared key is present with its declared
// type, so bodies read them without further checks.
class Args {
 public:
  explicit Args(const Json& object) : object_(object) {}
  std::string string(const std::string& key) const;
  bool boolean(const std::string& key) const;
  std::vector<std::string> strings(const std::string& key) const;

 private:
  const Json& object_;
};

// Answers one call exactly once. If a body drops its responder without
// answering, the call is rejected rather than left pending for ever.
class Responder {
 public:
  using Reply = std::function<void(const Outcome&)>;
  explicit Responder(Reply reply);
  Responder(Responder&&) noexcept;
  Responder& operator=(Responder&&) = delete;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void answer(const Outcome& outcome);
  bool answered() const { return !reply_; }

 private:
  Reply reply_;
};

using SyncBody = std::function<Outcome(const Args&)>;
using AsyncBody = std::function<void(const Args&, Responder)>;

// Where the page bridge runs a command. Worker: off the main loop, for a
// command that only reads files the added folders hold (the shared state it
// consults guards itself) and whose answer can be megabytes to read and
// encode.
enum class RunsOn { MainLoop, Worker };

// One table of named commands with their declared arguments, in the order they
// are decoded.
class CommandTable {
 public:
  void add(std::string name, std::vector<ArgSpec> args, SyncBody body, RunsOn runs_on = RunsOn::MainLoop);
  void add_async(std::string name, std::vector<ArgSpec> args, AsyncBody body);
  bool contains(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  friend class Dispatcher;
  struct Entry {
    std::vector<ArgSpec> args;
    AsyncBody body;
    RunsOn runs_on = RunsOn::MainLoop;
  };
  void insert(std::string name, Entry entry);
  std::map<std::string, Entry, std::less<>> entries_;
};

// Prefix that routes a call to the shell-operation table instead of the host
// commands, so the host's public surface stays the host table alone.
inline constexpr std::string_view kShellPrefix = "shell:";

// Matches a name exactly, decodes the declared arguments in order, runs the
// body, and answers through the responder exactly once. Runs on the event-loop
// thread, or, for a command that runs on a worker, on the page bridge's worker.
class Dispatcher {
 public:
  CommandTable& commands() { return commands_; }
  CommandTable& shell_operations() { return shell_; }

  void dispatch(std::string_view name, const Json& args, Responder responder) const;

  // Where the named command asked to run; MainLoop for a name no table holds.
  RunsOn runs_on(std::string_view name) const;

  // Convenience for tests and synchronous callers: the outcome of a call whose
  // body answers before returning.
  Outcome call(std::string_view name, const Json& args) const;

 private:
  CommandTable commands_;
  CommandTable shell_;
};

// The decoder's description of why `value` is not of type `type`, or empty
// when it is. Exposed for tests.
std::string describe_type_mismatch(const Json& value, ArgType type);

}  // namespace lumvar
