#include "support/test_app.h"

#include <cstdlib>
#include <stdexcept>

namespace tarsel::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tarsel-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Answer TestApp::call(const std::string& command, Json args, const std::string& window) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto fut = promise->get_future();
  handle_invocation(dispatcher, Invocation{command, std::move(args), window, Responder([promise](Answer a) {
                                             promise->set_value(std::move(a));
                                           })},
                    true);
  return fut.get();
}

}  // namespace tarsel::testing
