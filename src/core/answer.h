#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/json.h"

namespace tarsel {

// One answer to one invocation: a JSON value, or an error string.
// NOLINTNEXTLINE(bugprone-exception-escape): the implicit moves of a Json member do not throw
struct Answer {
  bool ok = true;
  Json value;  // the reply when ok, else the error text as a JSON string

  static Answer success(Json v) { return Answer{true, std::move(v)}; }
  static Answer failure(std::string text) { return Answer{false, Json(std::move(text))}; }
  std::string error_text() const { return ok ? std::string() : value.get<std::string>(); }
};

// Where answers go. The shell posts them to the UI thread's FIFO; the
// headless runner prints them. Callable from any thread.
using AnswerFn = std::function<void(Answer)>;

// One-shot, thread-safe responder. The first answer wins; later ones are
// dropped. A responder that is destroyed unanswered answers with an error,
// so no caller is ever left waiting.
class Responder {
 public:
  explicit Responder(AnswerFn fn);
  Responder(Responder&&) noexcept = default;
  Responder& operator=(Responder&&) noexcept = default;
  ~Responder();

  void answer(Answer a);
  void ok(Json v) { answer(Answer::success(std::move(v))); }
  void err(std::string text) { answer(Answer::failure(std::move(text))); }
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace tarsel
