/*
 * Builds a structured rejection through chained calls and turns it into JSON.
 */
#include "core/error_info.h"

namespace lumvar {

ErrorInfo ErrorInfo::make(std::string code, std::string message) {
  return ErrorInfo{std::move(code), {}, std::move(message)};
}

ErrorInfo& ErrorInfo::with_param(const std::string& key, std::string value) {
  params[key] = std::move(value);
  return *this;
}

Json ErrorInfo::to_json() const {
  // Starting from an explicit object makes empty params serialise as {} instead of null.
  Json params_json = Json::object();
  for (const auto& [key, value] : params) params_json[key] = value;
  Json out = Json::object();
  out["code"] = code;
  out["params"] = std::move(params_json);
  out["message"] = message;
  return out;
}

}  // namespace lumvar
