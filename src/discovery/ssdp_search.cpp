#include "discovery/ssdp_search.h"

#include "core/text_lines.h"
#include "core/utf8_text.h"
#include "discovery/hints.h"
#include "discovery/ssdp_replies.h"
#include "platform/udp_search.h"

namespace tarsel {

namespace {

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (auto& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

}  // namespace

const std::vector<std::string_view>& ssdp_search_targets() {
  static const std::vector<std::string_view> targets{
      "ssdp:all",
      "urn:dial-multiscreen-org:service:dial:1",
      "urn:lge-com:service:webos-second-screen:1",
      "urn:samsung.com:device:RemoteControlReceiver:1",
  };
  return targets;
}

std::string ssdp_request(std::string_view search_target) {
  std::string r;
  r += "M-SEARCH * HTTP/1.1\r\n";
  r += "HOST: 239.255.255.250:1900\r\n";
  r += "MAN: \"ssdp:discover\"\r\n";
  r += "MX: 2\r\n";
  r += "ST: ";
  r += search_target;
  r += "\r\n\r\n";
  return r;
}

std::map<std::string, std::string> parse_ssdp_headers(std::string_view text) {
  std::map<std::string, std::string> headers;
  auto lines = split_lines(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto colon = lines[i].find(':');
    if (colon == std::string_view::npos) continue;
    auto name = ascii_lower(utf8_trim(lines[i].substr(0, colon)));
    headers[name] = std::string(utf8_trim(lines[i].substr(colon + 1)));
  }
  return headers;
}

SurveyCandidate ssdp_candidate(const std::string& sender, std::string_view reply_bytes) {
  SurveyCandidate c;
  c.ip = sender;
  auto headers = parse_ssdp_headers(utf8_lossy(reply_bytes));
  for (const char* key : {"server", "st", "usn"}) {
    if (auto it = headers.find(key); it != headers.end()) c.names.push_back(it->second);
  }
  for (const auto& n : c.names) {
    if ((c.brand = brand_display_name(n))) break;
  }
  return c;
}

std::vector<SurveyCandidate> ssdp_search(std::chrono::milliseconds window) {
  SsdpReplies found;
  std::vector<std::string> requests;
  for (auto target : ssdp_search_targets()) requests.push_back(ssdp_request(target));
  udp_multicast_search({239, 255, 255, 250}, 1900, requests, window, kSsdpBufferSize,
                       [&](const Ipv4& sender, std::string_view datagram) {
                         if (is_private_ipv4(sender)) found.add(ssdp_candidate(ipv4_text(sender), datagram));
                       });
  return found.take();
}

}  // namespace tarsel
