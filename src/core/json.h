#pragma once
// Every JSON value crossing the bridge keeps its keys in insertion order:
// replies are compared field by field by the front end and by tests.
#include <optional>

#include <nlohmann/json.hpp>

namespace tarsel {
using Json = nlohmann::ordered_json;

// The value, or null when there is none.
template <typename T>
Json or_null(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// The value as `to_json` writes it, or null when there is none.
template <typename T, typename F>
Json or_null(const std::optional<T>& v, F to_json) {
  return v ? Json(to_json(*v)) : Json(nullptr);
}
}  // namespace tarsel
