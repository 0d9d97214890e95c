/*
 * Holds the product's identity strings and window sizes in one place; version_text() builds its
 * line from the name and version here.
 */
#pragma once

namespace lumvar {

inline constexpr const char* kProductName = "Lumvar";
inline constexpr const char* kVersion = "1.0.0";
inline constexpr const char* kApplicationId = "dev.lumvar.Lumvar";
inline constexpr const char* kMainWindowLabel = "main";
inline constexpr int kDefaultWidth = 1240;
inline constexpr int kDefaultHeight = 860;
inline constexpr int kMinWidth = 640;
inline constexpr int kMinHeight = 400;

}  // namespace lumvar
