/*
 * Builds a three-level index over the ID database text in one pass. Each readable line becomes an
 * Entry that holds its key and where its name sits in the kept text, and each parent holds the
 * contiguous run of its children in the next level. After the pass each run is sorted by key.
 * Lookups then binary-search the top level and go down through the child ranges, returning a view
 * into the text, or an empty view when any level misses.
 */
#include "pci/pci_ids.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "utils/hex.hpp"
#include "utils/printable.hpp"

namespace {

// Offsets into the text are 32-bit; a longer text is indexed up to there.
constexpr size_t kLongestText = std::numeric_limits<uint32_t>::max();

// Exactly `digits` hexadecimal digits at `at`, advancing past them.
std::optional<uint32_t> hexNumber(std::string_view line, size_t& at, size_t digits) {
  // Callers keep `at` at or below the line's size, so the subtraction cannot wrap; too few
  // characters left gives no number.
  if (line.size() - at < digits) {
    return std::nullopt;
  }
  const std::optional<uint64_t> value = parseHex(line.substr(at, digits));
  if (!value) {
    return std::nullopt;
  }
  at += digits;
  return static_cast<uint32_t>(*value);
}

// "SSSS DDDD": the subsystem's vendor in the high half, its device in the low half.
std::optional<uint32_t> subsystemKey(std::string_view line, size_t& at) {
  const auto vendor = hexNumber(line, at, 4);
  if (!vendor || at >= line.size() || line[at] != ' ') {
    return std::nullopt;
  }
  ++at;
  const auto device = hexNumber(line, at, 4);
  // Example: "1028 0001" gives 0x10280001.
  return device ? std::optional<uint32_t>(*vendor << 16 | *device) : std::nullopt;
}

}  // namespace

PciIds::PciIds(std::string text) : mText(std::move(text)) {
  // Truncating keeps every name offset and length within the 32-bit fields of Entry.
  if (mText.size() > kLongestText) {
    mText.resize(kLongestText);
  }
  index();
}

void PciIds::index() {
  size_t begin = 0;
  while (begin < mText.size()) {
    // A last line without a newline runs to the end of the text; begin then passes the size and
    // the loop ends.
    const size_t end = std::min(mText.find('\n', begin), mText.size());
    addLine(begin, end);
    begin = end + 1;
  }
  sortForLookup(mVendors);
  sortForLookup(mClasses);
}

// "VVVV  name", "\tDDDD  name", "\t\tSSSS SSSS  name"; "C CC  name", "\tSS  name", "\t\tPP  name".
void PciIds::addLine(size_t begin, size_t end) {
  std::string_view line(mText.data() + begin, end - begin);
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  if (line.empty() || line.front() == '#') {
    return;
  }
  // The number of leading tabs is the level: 0 for a vendor or class, 1 for a device or subclass,
  // 2 for a subsystem or interface.
  const size_t depth = std::min(line.find_first_not_of('\t'), line.size());
  size_t at = depth;
  std::optional<uint32_t> key;
  if (depth == 0) {
    // A top line starting "C " opens the class section with a 2-digit key, as "C 02  Network
    // controller" gives 0x02; any other top line is a 4-digit vendor.
    const bool classLine = line.size() > 2 && line[0] == 'C' && line[1] == ' ';
    mSection = classLine ? &mClasses : &mVendors;
    at = classLine ? 2 : 0;
    key = hexNumber(line, at, classLine ? 2 : 4);
  } else if (mSection != nullptr && depth == 1) {
    key = hexNumber(line, at, mSection == &mVendors ? 4 : 2);
  } else if (mSection != nullptr && depth == 2 && mMiddleOpen) {
    key = mSection == &mVendors ? subsystemKey(line, at) : hexNumber(line, at, 2);
  } else {
    return;
  }
  if (!key || at >= line.size() || line[at] != ' ') {
    // Nothing beneath an unreadable line is read either: it would land under another.
    if (depth == 0) {
      mSection = nullptr;
    } else if (depth == 1) {
      mMiddleOpen = false;
    }
    return;
  }
  while (at < line.size() && line[at] == ' ') {
    ++at;
  }
  const auto nameOffset = static_cast<uint32_t>(begin + at);
  const auto nameLength = static_cast<uint32_t>(line.size() - at);
  // makePrintable is given the name's span inside mText, and lookups return views of that same
  // span.
  makePrintable(mText.data() + nameOffset, nameLength);
  std::vector<Entry>* levels[] = {&mSection->top, &mSection->middle, &mSection->bottom};
  // The parent is the last entry of the level above, since children follow it directly. The checks
  // above ensure that parent exists.
  if (depth > 0) {
    ++levels[depth - 1]->back().count;
  }
  // Children get appended after the present end of the next level, so that end is this entry's
  // first child; bottom entries have none.
  const auto first = static_cast<uint32_t>(depth < 2 ? levels[depth + 1]->size() : 0);
  levels[depth]->push_back({*key, nameOffset, nameLength, first, 0});
  // A top line closes the middle level, a middle line opens it, and a bottom line leaves it as it
  // was.
  mMiddleOpen = depth == 0 ? false : depth == 1 || mMiddleOpen;
}

// Each level in order of identifier within its parent; equal identifiers keep the file's
// order, so the first line of a duplicate wins. The database is sorted already.
void PciIds::sortForLookup(Tree& tree) {
  const auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
  // Entries carry their own first and count, so moving them while sorting keeps each parent's
  // child range intact.
  const auto sortRange = [&byKey](std::vector<Entry>& level, uint32_t first, uint32_t count) {
    const auto begin = level.begin() + first;
    if (!std::is_sorted(begin, begin + count, byKey)) {
      std::stable_sort(begin, begin + count, byKey);
    }
  };
  sortRange(tree.top, 0, static_cast<uint32_t>(tree.top.size()));
  for (const Entry& parent : tree.top) {
    sortRange(tree.middle, parent.first, parent.count);
  }
  for (const Entry& parent : tree.middle) {
    sortRange(tree.bottom, parent.first, parent.count);
  }
}

PciIds::Range PciIds::children(const std::vector<Entry>& level, const Entry* parent) {
  // A missing parent gives an empty range, so a miss at one level makes every lookup below it come
  // back empty.
  return parent != nullptr ? Range{&level, parent->first, parent->count} : Range{&level, 0, 0};
}

const PciIds::Entry* PciIds::find(Range range, uint32_t key) const {
  const auto begin = range.level->begin() + range.first;
  const auto end = begin + range.count;
  const auto found = std::lower_bound(
      begin, end, key, [](const Entry& entry, uint32_t wanted) { return entry.key < wanted; });
  // lower_bound finds the first entry with this key, which after the stable sort is the first such
  // line in the file.
  return found != end && found->key == key ? &*found : nullptr;
}

std::string_view PciIds::nameOf(const Entry* entry) const {
  return entry != nullptr ? std::string_view(mText).substr(entry->nameOffset, entry->nameLength)
                          : std::string_view();
}

std::string_view PciIds::vendor(uint16_t vendor) const {
  return nameOf(find({&mVendors.top, 0, static_cast<uint32_t>(mVendors.top.size())}, vendor));
}

std::string_view PciIds::device(uint16_t vendor, uint16_t device) const {
  const Entry* owner = find({&mVendors.top, 0, static_cast<uint32_t>(mVendors.top.size())}, vendor);
  return nameOf(find(children(mVendors.middle, owner), device));
}

std::string_view PciIds::subsystem(uint16_t vendor, uint16_t device, uint16_t subsystemVendor,
                                   uint16_t subsystem) const {
  const Entry* owner = find({&mVendors.top, 0, static_cast<uint32_t>(mVendors.top.size())}, vendor);
  const Entry* model = find(children(mVendors.middle, owner), device);
  // Subsystem keys are built as in subsystemKey: the vendor in the high 16 bits and the device in
  // the low 16.
  return nameOf(find(children(mVendors.bottom, model),
                     static_cast<uint32_t>(subsystemVendor) << 16 | subsystem));
}

std::string_view PciIds::deviceClass(uint8_t classCode) const {
  return nameOf(find({&mClasses.top, 0, static_cast<uint32_t>(mClasses.top.size())}, classCode));
}

std::string_view PciIds::subclass(uint8_t classCode, uint8_t subclass) const {
  const Entry* owner =
      find({&mClasses.top, 0, static_cast<uint32_t>(mClasses.top.size())}, classCode);
  return nameOf(find(children(mClasses.middle, owner), subclass));
}

std::string_view PciIds::programmingInterface(uint8_t classCode, uint8_t subclass,
                                              uint8_t interface) const {
  const Entry* owner =
      find({&mClasses.top, 0, static_cast<uint32_t>(mClasses.top.size())}, classCode);
  const Entry* group = find(children(mClasses.middle, owner), subclass);
  return nameOf(find(children(mClasses.bottom, group), interface));
}
