#include "utils/ticker.hpp"

#include <csignal>
#include <utility>

Ticker::Ticker(std::chrono::milliseconds period, std::function<void()> tick)
    : mPeriod(period), mTick(std::move(tick)), mThread([this] { run(); }) {}

Ticker::~Ticker() {
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    mStopping = true;
  }
  mWake.notify_one();
  mThread.join();
}

void Ticker::setWanted(bool wanted) {
  {
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mWanted == wanted) {
      return;
    }
    mWanted = wanted;
  }
  mWake.notify_one();
}

void Ticker::run() {
  // Signals are the loop thread's: its handlers restore the terminal and guard page touches.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  std::unique_lock<std::mutex> lock(mMutex);
  for (;;) {
    mWake.wait(lock, [this] { return mStopping || mWanted; });
    if (mStopping) {
      return;
    }
    // A period from when watching began, then one after each tick; stopping or the end of
    // watching cuts it short (another thread sets them while this one waits).
    // cppcheck-suppress knownConditionTrueFalse
    if (!mWake.wait_for(lock, mPeriod, [this] { return mStopping || !mWanted; })) {
      lock.unlock();
      mTick();
      lock.lock();
    }
  }
}
