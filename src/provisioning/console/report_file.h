#pragma once
// CSV exports saved into the user's Downloads folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace tarsel {

inline constexpr std::string_view kDefaultReportFileName = "tarsel-install-report.csv";

// Keeps ASCII letters, digits, "-", "." and "_", drops leading dots; a name
// that then is not at least "x.csv" becomes the default name. The result
// always names a plain, visible file: it cannot leave the folder.
std::string report_file_name(std::string_view proposed);

// The I/O error's words: "<message> (os error N)".
std::string os_error_text(int err);

// Creates `dir` with its missing parents; throws CommandError with the I/O text.
void create_report_folder(const std::filesystem::path& dir);
// Creates or truncates `path` and writes `contents`; throws CommandError with the I/O text.
void write_report_file(const std::filesystem::path& path, std::string_view contents);

}  // namespace tarsel
