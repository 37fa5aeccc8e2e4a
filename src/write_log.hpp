#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

class DataView;

// One store memquill made this run: where, how wide, what the table showed there before and
// what was written. An undo is a write of its own, marked as one.
struct WriteRecord {
  std::time_t time;
  uint64_t address;
  unsigned width;  // in bytes
  uint64_t before;
  uint64_t written;
  DataView* table;  // the table that shows it, to read again after an undo
  bool undo = false;
  bool undone = false;
};

// The newest write made by the user (not an undo) that is not undone yet.
std::optional<size_t> undoTarget(const std::vector<WriteRecord>& log);

// "15:04:05 0x00001000 32-bit 12345678 -> DEADBEEF", with " undo" or " undone": at most
// 78 characters, what a dialog in the frame holds.
std::string describeWrite(const WriteRecord& record);
