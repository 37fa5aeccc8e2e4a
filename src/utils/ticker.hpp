#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Calls `tick` once a period from a thread of its own while `wanted` is set, and only then: a
// watched table wakes the loop once a second, an unwatched one never. `tick` must be safe to
// call from that thread (posting an event to the loop is); the thread takes no signals.
class Ticker {
 public:
  Ticker(std::chrono::milliseconds period, std::function<void()> tick);
  ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  void setWanted(bool wanted);

 private:
  void run();

  std::chrono::milliseconds mPeriod;
  std::function<void()> mTick;
  std::mutex mMutex;
  std::condition_variable mWake;
  bool mWanted = false;
  bool mStopping = false;
  std::thread mThread;
};
