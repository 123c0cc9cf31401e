#include "provisioning/tv_text.h"

#include "core/text_lines.h"
#include "core/utf8_text.h"

namespace tarsel::tvtext {

std::string_view trim(std::string_view s) { return utf8_trim(s); }

std::string cut_chars(std::string_view s, std::size_t max_chars) { return std::string(utf8_cut(s, max_chars)); }

std::optional<std::string> trimmed_cut(std::string_view text, std::size_t max_chars) {
  auto t = trim(text);
  if (t.empty()) return std::nullopt;
  return cut_chars(t, max_chars);
}

bool has_success_line(std::string_view text) {
  for (auto line : split_lines(text))
    if (trim(line) == "Success") return true;
  return false;
}

std::optional<std::string_view> last_nonempty_line(std::string_view text) {
  std::optional<std::string_view> last;
  for (auto line : split_lines(text)) {
    auto t = trim(line);
    if (!t.empty()) last = t;
  }
  return last;
}

std::string replace_all(std::string_view text, std::string_view needle, std::string_view with) {
  if (needle.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = text.find(needle, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(with);
    pos = hit + needle.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::optional<std::string> join_detail_parts(const std::optional<std::string>& first,
                                             const std::optional<std::string>& second) {
  std::string joined;
  for (const auto* part : {&first, &second}) {
    if (!*part || (*part)->empty()) continue;
    if (!joined.empty()) joined += " \xC2\xB7 ";
    joined += **part;
  }
  if (joined.empty()) return std::nullopt;
  return cut_chars(joined, 500);
}

}  // namespace tarsel::tvtext
