#include "device/downloads/verified_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "device/downloads/apk_error.h"
#include "device/downloads/keyed_lock.h"
#include "device/downloads/sha256.h"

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
  std::filesystem::path part;
  std::uint64_t expected = 0;
  std::uint64_t count = 0;
  Sha256 sha;
  int fd = -1;
  bool created = false;             // the temporary file exists and is ours to delete
  long refused_status = 0;         // a 400-599 answer seen before any byte was written
  std::optional<ApkError> failure;  // why the write callback stopped the transfer

  ~Transfer() { close_part(); }

  bool open_part() {
    fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      failure = ApkError::io(last_error());
      return false;
    }
    created = true;
    return true;
  }
  int close_part() {
    if (fd < 0) return 0;
    int rc = ::close(fd);
    fd = -1;
    return rc;
  }
};

bool error_status(long code) { return code >= 400 && code <= 599; }

std::size_t on_body(char* data, std::size_t, std::size_t n, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.fd < 0) {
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
  for (std::size_t done = 0; done < n;) {
    ssize_t w = ::write(t.fd, data + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      t.failure = ApkError::io(last_error());
      return CURL_WRITEFUNC_ERROR;
    }
    done += static_cast<std::size_t>(w);
  }
  return n;
}

// Sockets are close-on-exec, like every descriptor of the process, so adb
// children spawned meanwhile never hold a download's connection open.
curl_socket_t open_socket_cloexec(void*, curlsocktype, struct curl_sockaddr* a) {
  int fd = ::socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
  return fd < 0 ? CURL_SOCKET_BAD : fd;
}

struct CurlHandle {
  CURL* h = curl_easy_init();
  ~CurlHandle() { curl_easy_cleanup(h); }
};

// Streams the body into `part`; returns the body's SHA-256. On any failure
// the temporary file is gone (or was never created) and ApkFailure is thrown.
std::string fetch_into(const std::string& url, const std::filesystem::path& part, std::uint64_t expected,
                       const DownloadOptions& opt) {
  curl_init_once();
  CurlHandle c;
  if (!c.h) throw ApkFailure(ApkError::download_failed("cannot start the HTTP client"));
  Transfer t;
  t.curl = c.h;
  t.part = part;
  t.expected = expected;
  char errbuf[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(c.h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c.h, CURLOPT_OPENSOCKETFUNCTION, open_socket_cloexec);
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

  auto fail = [&](ApkError e) -> std::string {
    t.close_part();
    if (t.created) {
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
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
  if (t.fd < 0 && !t.open_part()) fail(*t.failure);
  if (t.close_part() != 0) fail(ApkError::io(last_error()));
  if (t.expected != 0 && t.count != t.expected) fail(ApkError::size_mismatch(t.expected, t.count));
  return t.sha.hex_final();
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

  const std::filesystem::path final_path = folder / (digest + ".apk");
  const std::filesystem::path part_path = folder / (digest + ".apk.part");
  // One download per final file at a time: a second caller waits here and
  // then reuses the first one's verified file.
  const std::filesystem::path real_folder = std::filesystem::canonical(folder, ec);
  KeyedLock one_in_flight(ec ? final_path.string() : (real_folder / final_path.filename()).string());

  if (std::filesystem::exists(std::filesystem::status(final_path, ec))) {
    try {
      sha256_file_matches(final_path, digest);
      return final_path;
    } catch (const ApkFailure&) {
      // Another digest or unreadable: download again and replace it.
    }
  }

  const std::string got = fetch_into(std::string(url), part_path, expected_size, options);
  if (got != digest) {
    std::filesystem::remove(part_path, ec);
    throw ApkFailure(ApkError::checksum_mismatch());
  }
  std::filesystem::rename(part_path, final_path, ec);
  if (ec) throw ApkFailure(ApkError::io(ec));
  return final_path;
}

}  // namespace tarsel
