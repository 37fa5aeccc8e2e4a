#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The names of the PCI ID database (the pci.ids text: vendors with their devices and
// subsystems, then "C" classes with their subclasses and programming interfaces), indexed
// once for lookups by identifier. Lines it cannot read are skipped together with the lines
// beneath them; names come back printable. An identifier without a name gives an empty view.
class PciIds {
 public:
  // Takes the database's text, which the index keeps and points into.
  explicit PciIds(std::string text);

  std::string_view vendor(uint16_t vendor) const;
  std::string_view device(uint16_t vendor, uint16_t device) const;
  std::string_view subsystem(uint16_t vendor, uint16_t device, uint16_t subsystemVendor,
                             uint16_t subsystem) const;
  std::string_view deviceClass(uint8_t classCode) const;
  std::string_view subclass(uint8_t classCode, uint8_t subclass) const;
  std::string_view programmingInterface(uint8_t classCode, uint8_t subclass,
                                        uint8_t interface) const;

 private:
  // One line: its identifier, its name in the text, and its children in the next level.
  struct Entry {
    uint32_t key;
    uint32_t nameOffset;
    uint32_t nameLength;
    uint32_t first;
    uint32_t count;
  };
  struct Tree {
    std::vector<Entry> top;
    std::vector<Entry> middle;
    std::vector<Entry> bottom;
  };
  struct Range {
    const std::vector<Entry>* level;
    uint32_t first;
    uint32_t count;
  };

  void index();
  void addLine(size_t begin, size_t end);
  void sortForLookup(Tree& tree);
  const Entry* find(Range range, uint32_t key) const;
  std::string_view nameOf(const Entry* entry) const;
  static Range children(const std::vector<Entry>& level, const Entry* parent);

  std::string mText;
  Tree mVendors;             // vendors, devices, subsystems
  Tree mClasses;             // classes, subclasses, programming interfaces
  Tree* mSection = nullptr;  // where the lines beneath the last top line go; null: nowhere
  bool mMiddleOpen = false;  // whether the last middle line was read
};
