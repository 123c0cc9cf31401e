#include "core/answer.h"

#include <atomic>

namespace tarsel {

struct Responder::State {
  AnswerFn fn;
  std::atomic<bool> done{false};
};

Responder::Responder(AnswerFn fn) : state_(std::make_shared<State>()) { state_->fn = std::move(fn); }

Responder::~Responder() {
  if (state_ && !state_->done.load()) answer(Answer::failure("command ended without an answer"));
}

void Responder::answer(Answer a) {
  if (!state_) return;
  bool expected = false;
  if (!state_->done.compare_exchange_strong(expected, true)) return;
  if (state_->fn) state_->fn(std::move(a));
}

bool Responder::answered() const { return state_ && state_->done.load(); }

}  // namespace tarsel
