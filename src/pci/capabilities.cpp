/*
 * Walks a function's standard capability list and turns each entry into a name and a few text
 * fields. walkList, driven by kRules and nextPointer, yields the entries' offsets and the reason
 * the walk stopped. capabilities decodes every offset, and findCapability returns the first offset
 * with a matching ID. Fields come from the kDecoders table, which holds a decoder and a length for
 * each known ID. An entry too close to the end of the space gets a single note, and an ID without
 * a decoder gets a name but no fields.
 */
#include "pci/capabilities.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

constexpr ListRules kRules{0x40, 2, 2};
constexpr uint8_t kStatusCapabilitiesList = 1U << 4;
constexpr uint8_t kCardBusHeader = 2;

// Indexed by capability ID, 0x00 through 0x15; capabilityName handles the higher IDs.
constexpr std::array<const char*, 0x16> kNames = {
    "Null",
    "Power Management",
    "AGP",
    "Vital Product Data",
    "Slot Identification",
    "MSI",
    "CompactPCI Hot Swap",
    "PCI-X",
    "HyperTransport",
    "Vendor Specific",
    "Debug Port",
    "CompactPCI Central Resource Control",
    "PCI Hot-Plug",
    "Bridge Subsystem Vendor ID",
    "AGP 8x",
    "Secure Device",
    "PCI Express",
    "MSI-X",
    "SATA Data/Index Configuration",
    "Advanced Features",
    "Enhanced Allocation",
    "Flattening Portal Bridge",
};

// The next pointer is the byte after the entry's ID.
size_t nextPointer(const ConfigSpace& space, size_t at) { return space.u8(at + 1); }

// Status bit 4 announces the list; when it is clear, 0 is passed as the first pointer. Otherwise
// the pointer is read at 0x34, or at 0x14 for CardBus.
size_t firstPointer(const ConfigSpace& space) {
  if ((space.u16(0x06) & kStatusCapabilitiesList) == 0) {
    return 0;
  }
  return space.u8((space.u8(0x0E) & 0x7F) == kCardBusHeader ? 0x14 : 0x34);
}

// 2^n, for the fields that count in powers of two; encodings past `largest` are reserved.
std::string powerOfTwo(unsigned n, unsigned largest, unsigned unit, const char* suffix) {
  if (n > largest) {
    return "reserved (" + std::to_string(n) + ")";
  }
  return std::to_string(unit << n) + suffix;
}

Fields powerManagement(const ConfigSpace& space, size_t at) {
  constexpr std::array<const char*, 4> kStates = {"D0", "D1", "D2", "D3hot"};
  const uint16_t pmc = space.u16(at + 2);
  const uint16_t control = space.u16(at + 4);
  // Bits 15:11 of the capabilities register, shifted down to bits 0 to 4, name the states that can
  // signal PME.
  return {
      "version " + std::to_string(pmc & 7),
      std::string("power state ") + kStates[control & 3],
      (control >> 8 & 1) != 0 ? "PME enabled" : "PME disabled",
      (control >> 15 & 1) != 0 ? "PME status set" : "PME status clear",
      "PME from " +
          setBitNames(pmc >> 11, {{0, "D0"}, {1, "D1"}, {2, "D2"}, {3, "D3hot"}, {4, "D3cold"}}),
  };
}

bool msi64(const ConfigSpace& space, size_t at) { return (space.u16(at + 2) >> 7 & 1) != 0; }

Fields msi(const ConfigSpace& space, size_t at) {
  const uint16_t control = space.u16(at + 2);
  const bool wide = msi64(space, at);
  // An upper dword of 0x1 and a lower dword of 0xFEE00000 give 0x1FEE00000.
  const uint64_t address =
      wide ? static_cast<uint64_t>(space.u32(at + 8)) << 32 | space.u32(at + 4) : space.u32(at + 4);
  Fields fields{
      (control & 1) != 0 ? "enabled" : "disabled",
      wide ? "64-bit" : "32-bit",
      "vectors requested " + powerOfTwo(control >> 1 & 7, 5, 1, "") + ", enabled " +
          powerOfTwo(control >> 4 & 7, 5, 1, ""),
  };
  if ((control >> 8 & 1) != 0) {
    fields.emplace_back("per-vector masking");
  }
  fields.push_back("address " + hexText(address, wide ? 16 : 8));
  // The data register sits at 0x0C in the 64-bit layout and at 0x08 in the 32-bit one;
  // decodeFields' length check depends on this.
  fields.push_back("data " + hexText(space.u16(at + (wide ? 0x0C : 0x08)), 4));
  return fields;
}

std::string msixLocation(const char* what, uint32_t value) {
  // The low three bits select the BAR and the rest is the offset: 0x2003 means BAR 3, offset
  // 0x2000.
  return std::string(what) + " BAR " + std::to_string(value & 7) + " offset " +
         hexText(value & ~7U, 8);
}

Fields msix(const ConfigSpace& space, size_t at) {
  const uint16_t control = space.u16(at + 2);
  Fields fields{(control >> 15 & 1) != 0 ? "enabled" : "disabled"};
  if ((control >> 14 & 1) != 0) {
    fields.emplace_back("function masked");
  }
  // The field holds the size minus one, so 0x7FF means 2048 entries.
  fields.push_back("table size " + std::to_string((control & 0x7FF) + 1));
  fields.push_back(msixLocation("table", space.u32(at + 4)));
  fields.push_back(msixLocation("PBA", space.u32(at + 8)));
  return fields;
}

std::string portType(unsigned type) {
  switch (type) {
    case 0x0:
      return "Endpoint";
    case 0x1:
      return "Legacy Endpoint";
    case 0x4:
      return "Root Port";
    case 0x5:
      return "Upstream Port";
    case 0x6:
      return "Downstream Port";
    case 0x7:
      return "PCI Express to PCI/PCI-X Bridge";
    case 0x8:
      return "PCI/PCI-X to PCI Express Bridge";
    case 0x9:
      return "Root Complex Integrated Endpoint";
    case 0xA:
      return "Root Complex Event Collector";
    default:
      return "unknown (" + hexText(type, 1) + ")";
  }
}

std::string linkSpeed(unsigned code) {
  constexpr std::array<const char*, 7> kSpeeds = {"",        "2.5 GT/s", "5 GT/s", "8 GT/s",
                                                  "16 GT/s", "32 GT/s",  "64 GT/s"};
  // Code 0 and codes past 6 are reported as unknown rather than indexing the table.
  if (code == 0 || code >= kSpeeds.size()) {
    return "unknown (" + std::to_string(code) + ")";
  }
  return kSpeeds[code];
}

std::string link(uint32_t speedAndWidth) {
  // Bits 3:0 give the speed and bits 9:4 the width: 0x43 reads as "8 GT/s x4".
  return linkSpeed(speedAndWidth & 0xF) + " x" + std::to_string(speedAndWidth >> 4 & 0x3F);
}

Fields pciExpress(const ConfigSpace& space, size_t at) {
  const uint16_t flags = space.u16(at + 2);
  const unsigned type = flags >> 4 & 0xF;
  const uint32_t deviceCapabilities = space.u32(at + 0x04);
  const uint16_t deviceControl = space.u16(at + 0x08);
  Fields fields{
      "version " + std::to_string(flags & 0xF),
      "type " + portType(type),
      "max payload " + powerOfTwo(deviceControl >> 5 & 7, 5, 128, " bytes") + " (supported " +
          powerOfTwo(deviceCapabilities & 7, 5, 128, " bytes") + ")",
      "max read request " + powerOfTwo(deviceControl >> 12 & 7, 5, 128, " bytes"),
  };
  // Root Complex integrated functions have no link.
  if (type != 0x9 && type != 0xA) {
    // Link capabilities are read at +0x0C and the link status at +0x12.
    fields.push_back("link capable " + link(space.u32(at + 0x0C)) + ", status " +
                     link(space.u16(at + 0x12)));
  }
  if ((flags >> 8 & 1) != 0) {
    // Flag bit 8 marks an implemented slot; its number is read from bits 31:19 of the slot
    // capabilities.
    fields.push_back("slot " + std::to_string(space.u32(at + 0x14) >> 19));
  }
  return fields;
}

Fields vendorSpecific(const ConfigSpace& space, size_t at) {
  return {"length " + std::to_string(space.u8(at + 2)) + " bytes"};
}

// (cppcheck misses the reads through the pointer find_if returns.)
struct Decoder {
  uint8_t id;
  // cppcheck-suppress unusedStructMember
  Fields (*decode)(const ConfigSpace&, size_t);
  // cppcheck-suppress unusedStructMember
  size_t length;  // bytes the decoded fields need; MSI's depends on its width
};

// Each length is the number of bytes from the entry's offset that must lie inside the space before
// its decoder runs.
constexpr std::array<Decoder, 5> kDecoders = {{
    {0x01, powerManagement, 8},
    {0x05, msi, 0x0E},
    {0x09, vendorSpecific, 3},
    {0x10, pciExpress, 0x24},
    {0x11, msix, 0x0C},
}};

Fields decodeFields(const ConfigSpace& space, size_t at, uint8_t id) {
  const auto* decoder = std::find_if(kDecoders.begin(), kDecoders.end(),
                                     [id](const Decoder& known) { return known.id == id; });
  if (decoder == kDecoders.end()) {
    return {};
  }
  // A 32-bit MSI entry ends after its data register at 0x08, so it needs 0x0A bytes instead of
  // 0x0E.
  const size_t length = id == 0x05 && !msi64(space, at) ? 0x0A : decoder->length;
  if (!space.holds(at, length)) {
    return {"runs past the end of the space"};
  }
  return decoder->decode(space, at);
}

}  // namespace

std::string capabilityName(uint8_t id) {
  // IDs past the table are named with their hex value.
  return id < kNames.size() ? kNames[id] : "unknown (" + hexText(id, 2) + ")";
}

CapabilityList capabilities(const ConfigSpace& space) {
  const ListWalk walk = walkList(space, firstPointer(space), kRules, nextPointer);
  // The walk's stop reason is kept, so callers can see why the list ended.
  CapabilityList list{{}, walk.stop};
  for (const size_t at : walk.offsets) {
    const uint8_t id = space.u8(at);
    list.entries.push_back({at, id, capabilityName(id), decodeFields(space, at, id)});
  }
  return list;
}

size_t findCapability(const ConfigSpace& space, uint8_t id) {
  const std::vector<size_t> offsets =
      walkList(space, firstPointer(space), kRules, nextPointer).offsets;
  const auto found = std::find_if(offsets.begin(), offsets.end(),
                                  [&space, id](size_t at) { return space.u8(at) == id; });
  // 0 means the ID was not found in the list.
  return found != offsets.end() ? *found : 0;
}
