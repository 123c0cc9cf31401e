#pragma once
// CSV exports saved into the user's Downloads folder. An export never
// replaces an earlier one: the second export of a name on the same day is
// saved beside the first.
#include <filesystem>
#include <string>
#include <string_view>

namespace tarsel {

inline constexpr std::string_view kDefaultReportFileName = "tarsel-install-report.csv";

// Keeps ASCII letters, digits, "-", "." and "_", drops leading dots; a name
// that then is not at least "x.csv" becomes the default name. The result
// always names a plain, visible file: it cannot leave the folder.
std::string report_file_name(std::string_view proposed);

// The n-th name tried for a report file name "x.csv": "x.csv", then
// "x-2.csv", "x-3.csv", ...
std::string report_file_candidate(std::string_view file_name, unsigned n);

// Creates `dir` with its missing parents; throws CommandError with the I/O text.
void create_report_folder(const std::filesystem::path& dir);
// Writes `contents` into a temporary file in `dir`, flushes it to disk and
// then links it to the first free candidate of `file_name`: an existing
// entry (a symbolic link included) is never replaced or followed. Returns
// the path written. On failure (disk full, no permission, ...) no partial
// file remains and earlier files are untouched; throws CommandError with the
// I/O text.
std::filesystem::path save_report_file(const std::filesystem::path& dir, std::string_view file_name,
                                       std::string_view contents);

}  // namespace tarsel
