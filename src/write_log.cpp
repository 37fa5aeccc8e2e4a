/*
 * Picks the record an undo would reverse and formats one record as a line of the write log dialog.
 */
#include "write_log.hpp"

#include "utils/hex.hpp"

std::optional<size_t> undoTarget(const std::vector<WriteRecord>& log) {
  // Counting down from size skips the loop on an empty log, and the first match from the end is
  // the newest.
  for (size_t i = log.size(); i-- > 0;) {
    if (!log[i].undo && !log[i].undone) {
      return i;
    }
  }
  return std::nullopt;
}

std::string describeWrite(const WriteRecord& record) {
  std::string clock = "--:--:--";
  std::tm local{};
  char formatted[16];
  if (localtime_r(&record.time, &local) != nullptr &&
      std::strftime(formatted, sizeof formatted, "%H:%M:%S", &local) != 0) {
    clock = formatted;
  }
  const int digits = 2 * static_cast<int>(record.width);
  std::string bits = std::to_string(8 * record.width) + "-bit";
  // Pads the label to six columns: width 1 gives "8-bit" plus one space, and width 4 gives
  // "32-bit" with none.
  bits.insert(0, 6 - bits.size(), ' ');
  std::string text = clock + " 0x" + toHex(record.address, 8) + " " + bits + " " +
                     toHex(record.before, digits) + " -> " + toHex(record.written, digits);
  if (record.undo) {
    text += " undo";
  } else if (record.undone) {
    text += " undone";
  }
  return text;
}
