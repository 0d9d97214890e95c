#pragma once

#include <map>
#include <string>

#include "core/json.h"

namespace lumvar {

// The structured rejection of read_markdown_file. Serialised as
// {code, params, message} in that order; params order is unspecified.
struct ErrorInfo {
  std::string code;
  std::map<std::string, std::string> params;
  std::string message;

  static ErrorInfo make(std::string code, std::string message);
  // A second value for the same key replaces the first.
  ErrorInfo& with_param(const std::string& key, std::string value);

  Json to_json() const;
};

}  // namespace lumvar
