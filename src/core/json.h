#pragma once
// Every JSON value crossing the bridge keeps its keys in insertion order:
// replies are compared field by field by the front end and by tests.
#include <nlohmann/json.hpp>

namespace tarsel {
using Json = nlohmann::ordered_json;
}
