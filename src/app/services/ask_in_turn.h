#pragma once

#include <QObject>
#include <functional>
#include <utility>

#include "app/bridge/pending.h"

namespace quorvane::app {

/// Calls `done` on `context`'s thread with the result, once `pending` is there.
template <typename T, typename Done>
void whenReady(Pending<T> pending, QObject* context, Done done) {
  pending.then(context, std::move(done));
}

/// The engine's answers, one after the other, on `context`'s thread: `ask(i)` for each i from `next`
/// below `count`, its answer to `take(i, answer)`, then `done()`. An answer that is there already is
/// taken in the same loop, so that a list of any length never deepens the stack; only one still to
/// come is waited for.
template <typename Answer>
void askInTurn(QObject* context, qsizetype next, qsizetype count,
               const std::function<Pending<Answer>(qsizetype)>& ask,
               const std::function<void(qsizetype, Answer)>& take, const std::function<void()>& done) {
  for (; next < count; ++next) {
    Pending<Answer> answer = ask(next);
    if (!answer.isFinished()) {
      whenReady(answer, context, [=](Answer value) {
        take(next, std::move(value));
        askInTurn(context, next + 1, count, ask, take, done);
      });
      return;
    }
    take(next, answer.result());
  }
  done();
}

}  // namespace quorvane::app
