#include "discovery/ssdp_search.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/text_lines.h"
#include "core/utf8_text.h"
#include "discovery/hints.h"
#include "discovery/ssdp_replies.h"

namespace tarsel::discovery {

namespace {

using Clock = std::chrono::steady_clock;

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
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
    ::close(fd);
    return {};
  }

  sockaddr_in group{};
  group.sin_family = AF_INET;
  group.sin_port = htons(1900);
  group.sin_addr.s_addr = htonl(0xEFFFFFFAu);  // 239.255.255.250
  for (auto target : ssdp_search_targets()) {
    auto req = ssdp_request(target);
    (void)::sendto(fd, req.data(), req.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
  }

  const auto deadline = Clock::now() + window;
  std::array<char, kSsdpBufferSize> buf{};
  for (;;) {
    auto now = Clock::now();
    if (now >= deadline) break;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, static_cast<int>(wait.count()));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) continue;  // the loop head sees the deadline
    // Drain what is queued before polling again: a burst of replies should
    // not overflow the socket's buffer while we sleep in poll.
    bool failed = false;
    for (;;) {
      sockaddr_in from{};
      socklen_t from_len = sizeof from;
      ssize_t got = ::recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &from_len);
      if (got < 0) {
        failed = !(errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        break;
      }
      if (from.sin_family != AF_INET) continue;
      Ipv4 sender{};
      std::memcpy(sender.data(), &from.sin_addr, 4);
      if (!is_private_ipv4(sender)) continue;
      found.add(ssdp_candidate(ipv4_text(sender), std::string_view(buf.data(), static_cast<std::size_t>(got))));
    }
    if (failed) break;
  }
  ::close(fd);
  return found.take();
}

}  // namespace tarsel::discovery
