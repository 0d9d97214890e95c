/*
 * Checks and runs commands by name. A registered command is an entry of argument specs and a body;
 * add() wraps a synchronous body so that both kinds have the same shape. Dispatcher::dispatch()
 * picks the table, checks the arguments against the specs, and only then hands the body an Args
 * and a Responder. The Responder passes on at most one answer, and sends a rejection if it is
 * dropped unanswered. Lookups take no lock here, so registration has to be finished before
 * commands run on other threads.
 */
#include "core/commands.h"

#include <cassert>

namespace lumvar {
namespace {

const char* expected_text(ArgType type) {
  switch (type) {
    case ArgType::String:
      return "a string";
    case ArgType::Boolean:
      return "a boolean";
    case ArgType::StringArray:
      return "a sequence";
  }
  return "a value";
}

// Names a JSON value the way serde-style decoders do in their messages, so the
// text says what was found, not only what was wanted.
std::string describe_found(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const Json& value, const char* expected) {
  return "invalid type: " + describe_found(value) + ", expected " + expected;
}

}  // namespace

// Returns an empty string for a match, which dispatch() takes as no problem. For a StringArray the
// first wrong item is reported instead of the array: ["a", 5] gives a message that found integer 5
// and expected a string.
std::string describe_type_mismatch(const Json& value, ArgType type) {
  switch (type) {
    case ArgType::String:
      return value.is_string() ? "" : invalid_type(value, expected_text(type));
    case ArgType::Boolean:
      return value.is_boolean() ? "" : invalid_type(value, expected_text(type));
    case ArgType::StringArray:
      if (!value.is_array()) return invalid_type(value, expected_text(type));
      for (const auto& item : value) {
        if (!item.is_string()) return invalid_type(item, "a string");
      }
      return "";
  }
  return "unknown argument type";
}

// These getters throw if the key is missing or its value has another type. dispatch() has checked
// the declared arguments by then, so a body should read only keys named in its specs.
std::string Args::string(const std::string& key) const { return object_.at(key).get<std::string>(); }

bool Args::boolean(const std::string& key) const { return object_.at(key).get<bool>(); }

std::vector<std::string> Args::strings(const std::string& key) const {
  return object_.at(key).get<std::vector<std::string>>();
}

Responder::Responder(Reply reply) : reply_(std::move(reply)) {}

// The source must end up empty, or its destructor would send a rejection as well.
Responder::Responder(Responder&& other) noexcept : reply_(std::move(other.reply_)) { other.reply_ = nullptr; }

Responder::~Responder() {
  if (reply_) answer(reject_text("The command ended without an answer"));
}

void Responder::answer(const Outcome& outcome) {
  if (!reply_) return;
  // Clear first so an answer given from inside the reply cannot recurse.
  Reply reply = std::move(reply_);
  reply_ = nullptr;
  reply(outcome);
}

void CommandTable::add(std::string name, std::vector<ArgSpec> args, SyncBody body, RunsOn runs_on) {
  insert(std::move(name),
         Entry{std::move(args),
               [body = std::move(body)](const Args& decoded, Responder responder) { responder.answer(body(decoded)); },
               runs_on});
}

void CommandTable::add_async(std::string name, std::vector<ArgSpec> args, AsyncBody body) {
  insert(std::move(name), Entry{std::move(args), std::move(body), RunsOn::MainLoop});
}

void CommandTable::insert(std::string name, Entry entry) {
  assert(!entries_.contains(name));
  entries_.emplace(std::move(name), std::move(entry));
}

bool CommandTable::contains(std::string_view name) const { return entries_.contains(name); }

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

void Dispatcher::dispatch(std::string_view name, const Json& args, Responder responder) const {
  const CommandTable& table = name.starts_with(kShellPrefix) ? shell_ : commands_;
  const auto found = table.entries_.find(name);
  if (found == table.entries_.end()) {
    responder.answer(reject_text("Command " + std::string(name) + " not found"));
    return;
  }
  static const Json kNoArgs = Json::object();
  // Anything but an object is treated as an empty one, so a command without specs still runs and
  // one with specs reports its first as missing.
  const Json& object = args.is_object() ? args : kNoArgs;
  // Checking stops at the first bad argument; keys that no spec names are not reported.
  for (const ArgSpec& spec : found->second.args) {
    const auto value = object.find(spec.key);
    std::string problem =
        value == object.end() ? "missing field `" + spec.key + "`" : describe_type_mismatch(*value, spec.type);
    if (!problem.empty()) {
      responder.answer(
          reject_text("invalid args `" + spec.key + "` for command `" + std::string(name) + "`: " + problem));
      return;
    }
  }
  found->second.body(Args(object), std::move(responder));
}

// dispatch() does not act on this value, so a caller that cares about the thread must ask first.
// An unknown name gets the main loop, and dispatch() then rejects it as not found.
RunsOn Dispatcher::runs_on(std::string_view name) const {
  const CommandTable& table = name.starts_with(kShellPrefix) ? shell_ : commands_;
  const auto found = table.entries_.find(name);
  return found == table.entries_.end() ? RunsOn::MainLoop : found->second.runs_on;
}

Outcome Dispatcher::call(std::string_view name, const Json& args) const {
  // Shared so that a body which keeps its responder and answers later writes
  // into live memory; such a late answer is simply not seen by this caller.
  auto outcome = std::make_shared<Outcome>(reject_text("The command did not answer synchronously"));
  // A body that drops its responder unanswered replaces the preset text with the destructor's
  // rejection; the preset stays only while the responder is kept unanswered.
  dispatch(name, args, Responder([outcome](const Outcome& result) { *outcome = result; }));
  return *outcome;
}

}  // namespace lumvar
