#include "app/network_info.h"

namespace tarsel {

Json network_info_json(const std::optional<LanInterface>& chosen) {
  Json j = Json::object();
  if (!chosen) {
    j["ip"] = nullptr;
    j["interface"] = nullptr;
    j["range"] = nullptr;
    return j;
  }
  const auto& a = chosen->ipv4;
  j["ip"] = chosen->ip_text();
  j["interface"] = chosen->name;
  j["range"] = std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + ".1\u2013254";
  return j;
}

}  // namespace tarsel
