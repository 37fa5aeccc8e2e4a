/*
 * Parses a resource listing of three hexadecimal numbers per line (start, end and flags) into one
 * entry per line, in line order. A line that does not parse gives a default entry rather than
 * being dropped, so later lines keep their positions. size() then turns a readable, non-zero span
 * into its byte count.
 */
#include "pci/sysfs_resources.hpp"

#include <cstddef>

namespace {

constexpr size_t kMostLines = 64;

// One hexadecimal number with an optional "0x", at most 16 digits, after spaces.
std::optional<uint64_t> hexNumber(std::string_view line, size_t& at) {
  while (at < line.size() && line[at] == ' ') {
    ++at;
  }
  if (line.substr(at, 2) == "0x" || line.substr(at, 2) == "0X") {
    at += 2;
  }
  uint64_t value = 0;
  size_t digits = 0;
  // The loop may take a 17th digit, so that a run longer than 16 digits is seen and refused rather
  // than cut short.
  for (; at < line.size() && digits <= 16; ++at, ++digits) {
    const char c = line[at];
    const bool decimal = c >= '0' && c <= '9';
    const bool lower = c >= 'a' && c <= 'f';
    const bool upper = c >= 'A' && c <= 'F';
    if (!decimal && !lower && !upper) {
      break;
    }
    value =
        value << 4 | static_cast<uint64_t>(decimal ? c - '0' : (lower ? c - 'a' : c - 'A') + 10);
  }
  if (digits == 0 || digits > 16) {
    return std::nullopt;
  }
  return value;
}

SysfsResource parseLine(std::string_view line) {
  size_t at = 0;
  const auto start = hexNumber(line, at);
  const auto end = start ? hexNumber(line, at) : std::nullopt;
  const auto flags = end ? hexNumber(line, at) : std::nullopt;
  // Any text other than spaces after the third number makes the whole line unreadable.
  if (!flags || line.find_first_not_of(' ', at) != std::string_view::npos) {
    return {};
  }
  return {*start, *end, *flags, true};
}

}  // namespace

std::optional<uint64_t> SysfsResource::size() const {
  const bool unused = start == 0 && end == 0 && flags == 0;
  // A span of all 2^64 addresses has no size that fits.
  if (!readable || unused || end < start || end - start == UINT64_MAX) {
    return std::nullopt;
  }
  // Example: start 0xFE000000 and end 0xFE0FFFFF give 0x100000 bytes.
  return end - start + 1;
}

std::vector<SysfsResource> parseSysfsResources(std::string_view text) {
  std::vector<SysfsResource> lines;
  // At most 64 lines are read, and a final trailing newline adds no empty entry.
  while (!text.empty() && lines.size() < kMostLines) {
    const size_t newline = text.find('\n');
    lines.push_back(parseLine(text.substr(0, newline)));
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  }
  return lines;
}
