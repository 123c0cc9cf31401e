#include "invoke_runner.h"

#include <future>
#include <mutex>
#include <ostream>

#include "core/app_folders.h"
#include "core/app_state.h"
#include "core/dispatcher.h"
#include "core/event_sink.h"

namespace tarsel::tools {

namespace {

class PrintingEvents final : public EventSink {
 public:
  PrintingEvents(std::ostream& out, std::mutex& mu) : out_(out), mu_(mu) {}
  bool emit(std::string_view name, const Json& payload) override {
    std::lock_guard lock(mu_);
    out_ << "event " << name << " " << payload.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    out_.flush();
    return true;
  }

 private:
  std::ostream& out_;
  std::mutex& mu_;
};

bool looks_like_json_arg(const std::string& s) { return !s.empty() && (s[0] == '{' || s[0] == '['); }

}  // namespace

bool parse_invoke_args(const std::vector<std::string>& args, InvokeOptions& out, std::string& error) {
  std::size_t i = 0;
  while (i < args.size() && args[i].rfind("--", 0) == 0) {
    if (args[i] == "--window" && i + 1 < args.size()) {
      out.window = args[i + 1];
      i += 2;
    } else {
      error = "unknown option " + args[i];
      return false;
    }
  }
  for (; i < args.size(); ++i) {
    if (looks_like_json_arg(args[i])) {
      error = "JSON arguments without a command: " + args[i];
      return false;
    }
    InvokeStep step{args[i], "{}"};
    if (i + 1 < args.size() && looks_like_json_arg(args[i + 1])) {
      step.json_args = args[++i];
      if (!Json::accept(step.json_args)) {
        error = "arguments of " + step.command + " are not valid JSON";
        return false;
      }
    }
    out.steps.push_back(std::move(step));
  }
  if (out.steps.empty()) {
    error = "no command given";
    return false;
  }
  return true;
}

int run_invocations(const InvokeOptions& options, std::ostream& out) {
  static AppState state;  // one per process, like the application's
  std::mutex mu;
  PrintingEvents events(out, mu);
  AppHandle app{&state, &events, &app_folders()};
  Dispatcher dispatcher(app);
  int status = 0;
  for (const auto& step : options.steps) {
    std::promise<Answer> promise;
    auto answered = promise.get_future();
    auto shared = std::make_shared<std::promise<Answer>>(std::move(promise));
    Invocation inv{step.command, Json::parse(step.json_args), options.window,
                   Responder([shared](Answer a) { shared->set_value(std::move(a)); })};
    handle_invocation(dispatcher, std::move(inv), /*from_own_origin=*/true);
    Answer a = answered.get();
    std::lock_guard lock(mu);
    out << (a.ok ? "ok " : "err ") << a.value.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    out.flush();
    if (!a.ok) status = 1;
  }
  return status;
}

}  // namespace tarsel::tools
