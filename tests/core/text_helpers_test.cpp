#include <gtest/gtest.h>

#include <cerrno>

#include "core/decimal.h"
#include "core/os_error.h"
#include "core/text_lines.h"

namespace tarsel {
namespace {

TEST(SplitLines, Table) {
  using Lines = std::vector<std::string_view>;
  struct Case {
    std::string_view text;
    Lines lines;
  };
  for (const Case& c : {
           Case{"", {}}, Case{"\n", {""}}, Case{"a\r\nb\n\nc", {"a", "b", "", "c"}}, Case{"a\nb\n", {"a", "b"}},
           Case{"a\n\n", {"a", ""}}, Case{"a\r", {"a\r"}},  // a carriage return ends no line
           Case{"a\r\r\nb", {"a\r", "b"}},                  // only the one just before the line feed goes
       })
    EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(UnsignedDecimal, Table) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> u32;
    std::optional<std::uint64_t> u64;
  };
  for (const Case& c : {
           Case{"0", 0, 0},
           Case{"+29", 29, 29},
           Case{"007", 7, 7},
           Case{"4294967295", 4294967295u, 4294967295u},
           Case{"4294967296", std::nullopt, 4294967296u},
           Case{"18446744073709551615", std::nullopt, 18446744073709551615u},
           Case{"18446744073709551616", std::nullopt, std::nullopt},
           Case{"", std::nullopt, std::nullopt},
           Case{"+", std::nullopt, std::nullopt},
           Case{"-1", std::nullopt, std::nullopt},
           Case{"++1", std::nullopt, std::nullopt},
           Case{" 1", std::nullopt, std::nullopt},
           Case{"1 ", std::nullopt, std::nullopt},
           Case{"12a", std::nullopt, std::nullopt},
       }) {
    EXPECT_EQ(parse_u32(c.text), c.u32) << c.text;
    EXPECT_EQ(parse_u64(c.text), c.u64) << c.text;
  }
}

TEST(OsErrorText, MessageThenNumber) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace tarsel
