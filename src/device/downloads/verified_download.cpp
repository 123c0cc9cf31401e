#include "device/downloads/verified_download.h"

#include <curl/curl.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "device/downloads/apk_error.h"
#include "device/downloads/sha256.h"
#include "platform/files.h"
#include "platform/sockets.h"

namespace tarsel {

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Release URLs may carry signed tokens: no error text may repeat them.
std::string without(std::string text, const std::string& needle) {
  if (needle.empty()) return text;
  for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos)) {
    text.erase(pos, needle.size());
  }
  return text;
}

// One transfer's streaming state, shared with libcurl's write callback.
struct Transfer {
  CURL* curl = nullptr;
  std::filesystem::path folder;
  std::string part_prefix;
  std::uint64_t expected = 0;
  std::uint64_t count = 0;
  Sha256 sha;
  TemporaryFile part;               // this transfer's own file, once the body starts
  long refused_status = 0;          // a 400-599 answer seen before any byte was written
  std::optional<ApkError> failure;  // why the write callback stopped the transfer

  bool open_part() {
    try {
      part = create_unique_file(folder, part_prefix);
      return true;
    } catch (const std::system_error& e) {
      failure = ApkError::io(e.code());
      return false;
    }
  }
};

bool error_status(long code) { return code >= 400 && code <= 599; }

std::size_t on_body(char* data, std::size_t, std::size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  if (!t.part.fd) {
    // The first byte of the final answer: decide on the status before any
    // file exists.
    long code = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &code);
    if (error_status(code)) {
      t.refused_status = code;
      return CURL_WRITEFUNC_ERROR;
    }
    if (!t.open_part()) return CURL_WRITEFUNC_ERROR;
  }
  t.count += n;
  if (t.expected != 0 && t.count > t.expected) {
    t.failure = ApkError::size_mismatch(t.expected, t.count);
    return CURL_WRITEFUNC_ERROR;
  }
  t.sha.update(data, n);
  try {
    write_all(t.part.fd.get(), std::string_view(data, n));
  } catch (const std::system_error& e) {
    t.failure = ApkError::io(e.code());
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

// Sockets are close-on-exec, like every descriptor of the process, so adb
// children spawned meanwhile never hold a download's connection open.
curl_socket_t open_curl_socket(void*, curlsocktype, struct curl_sockaddr* a) {
  int fd = open_socket_cloexec(a->family, a->socktype, a->protocol);
  return fd < 0 ? CURL_SOCKET_BAD : fd;
}

struct CurlHandle {
  CURL* h = curl_easy_init();
  ~CurlHandle() { curl_easy_cleanup(h); }
};

// What one transfer left: its own temporary file and the SHA-256 of the
// bytes written into it.
struct Fetched {
  std::filesystem::path part;
  std::string sha256;
};

// Streams the body into a new file `folder`/`part_prefix`XXXXXX, stopping as
// soon as it runs past a known size. On any failure the temporary file is
// gone (or was never created) and ApkFailure is thrown.
Fetched fetch_into(const std::string& url, const std::filesystem::path& folder, const std::string& part_prefix,
                   std::uint64_t expected, const DownloadOptions& opt) {
  curl_init_once();
  CurlHandle c;
  if (!c.h) throw ApkFailure(ApkError::download_failed("cannot start the HTTP client"));
  Transfer t;
  t.curl = c.h;
  t.folder = folder;
  t.part_prefix = part_prefix;
  t.expected = expected;
  char errbuf[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(c.h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c.h, CURLOPT_OPENSOCKETFUNCTION, open_curl_socket);
  curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c.h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c.h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c.h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (opt.ca_file) curl_easy_setopt(c.h, CURLOPT_CAINFO, opt.ca_file->c_str());
  curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(opt.connect_timeout.count()));
  curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_LIMIT, opt.low_speed_bytes);
  curl_easy_setopt(c.h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(opt.low_speed_time.count()));
  curl_easy_setopt(c.h, CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &t);

  const CURLcode rc = curl_easy_perform(c.h);
  long code = 0;
  curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &code);
  const char* effective = nullptr;
  curl_easy_getinfo(c.h, CURLINFO_EFFECTIVE_URL, &effective);

  auto fail = [&](ApkError e) -> Fetched {
    if (t.part.fd) {
      t.part.fd.reset();
      std::error_code ignored;
      std::filesystem::remove(t.part.path, ignored);
    }
    throw ApkFailure(std::move(e));
  };

  if (t.refused_status) fail(ApkError::download_failed("HTTP status " + std::to_string(t.refused_status)));
  if (t.failure) fail(*t.failure);
  if (rc != CURLE_OK) {
    std::string text = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    text = without(std::move(text), url);
    if (effective) text = without(std::move(text), effective);
    fail(ApkError::download_failed(text));
  }
  if (error_status(code)) fail(ApkError::download_failed("HTTP status " + std::to_string(code)));
  // An empty body never reached the callback.
  if (!t.part.fd && !t.open_part()) fail(*t.failure);
  if (t.part.fd.reset() != 0) {
    const std::error_code closing = last_error();
    std::error_code ignored;
    std::filesystem::remove(t.part.path, ignored);
    throw ApkFailure(ApkError::io(closing));
  }
  Fetched out{t.part.path, t.sha.hex_final()};
  if (t.expected != 0 && t.count != t.expected) {
    std::error_code ignored;
    std::filesystem::remove(out.part, ignored);
    throw ApkFailure(ApkError::size_mismatch(t.expected, t.count));
  }
  return out;
}

}  // namespace

std::filesystem::path download_verified_file(std::string_view url, std::string_view sha256,
                                             const std::filesystem::path& folder, std::uint64_t expected_size,
                                             const DownloadOptions& options) {
  if (url.size() < 8 || url.substr(0, 8) != "https://") throw ApkFailure(ApkError::https_only());
  const std::string digest = normalize_sha256(sha256);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw ApkFailure(ApkError::io(ec));

  std::filesystem::path final_path = folder / (digest + ".apk");
  // One download per final file at a time, across threads and processes: a
  // second caller waits here and then reuses the first one's verified file.
  std::optional<FileLock> one_in_flight;
  try {
    one_in_flight.emplace(folder / (digest + ".apk.lock"), true);
  } catch (const std::system_error& e) {
    throw ApkFailure(ApkError::io(e.code()));
  }

  if (std::filesystem::exists(std::filesystem::status(final_path, ec))) {
    try {
      sha256_file_matches(final_path, digest);
      return final_path;
    } catch (const ApkFailure&) {
      // Another digest or unreadable: download again and replace it.
    }
  }

  // Temporary files of this digest left by a writer that died: whoever
  // writes one holds the lock we hold now.
  remove_files_starting_with(folder, digest + ".apk.part");
  // The file renamed into place is the one whose own bytes were hashed.
  const Fetched fetched = fetch_into(std::string(url), folder, digest + ".apk.part.", expected_size, options);
  if (fetched.sha256 != digest) {
    std::filesystem::remove(fetched.part, ec);
    throw ApkFailure(ApkError::checksum_mismatch());
  }
  std::filesystem::rename(fetched.part, final_path, ec);
  if (ec) {
    const std::error_code renaming = ec;
    std::filesystem::remove(fetched.part, ec);
    throw ApkFailure(ApkError::io(renaming));
  }
  return final_path;
}

}  // namespace tarsel
