/*
 * Walks the PCI Express extended capability chain from 0x100 with the shared list walker, names
 * each structure by its 16-bit ID, and decodes the fields of the IDs in kDecoders. Each decoder
 * reads registers at fixed offsets from the structure's start and turns them into short texts.
 * decodeFields checks the structure's needed length against the space first, so only Resizable
 * BAR, whose length grows with its BAR count, checks bounds again. An ID without a decoder gets a
 * name and no fields.
 */
#include "pci/extended_capabilities.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

constexpr size_t kFirst = 0x100;
// Extended structures lie at 0x100 or above and have a 4-byte header; their offsets print as 3
// hexadecimal digits.
constexpr ListRules kRules{kFirst, 4, 3};

// The table is indexed by ID, so its order must follow the IDs from 0x0000 up; an ID past its end
// reads as unknown.
constexpr std::array<const char*, 0x35> kNames = {
    "Null",
    "Advanced Error Reporting",
    "Virtual Channel",
    "Device Serial Number",
    "Power Budgeting",
    "Root Complex Link Declaration",
    "Root Complex Internal Link Control",
    "Root Complex Event Collector Endpoint Association",
    "Multi-Function Virtual Channel",
    "Virtual Channel (MFVC)",
    "Root Complex Register Block Header",
    "Vendor Specific",
    "Configuration Access Correlation",
    "Access Control Services",
    "Alternative Routing-ID Interpretation",
    "Address Translation Services",
    "SR-IOV",
    "MR-IOV",
    "Multicast",
    "Page Request Interface",
    "Reserved for AMD",
    "Resizable BAR",
    "Dynamic Power Allocation",
    "TPH Requester",
    "Latency Tolerance Reporting",
    "Secondary PCI Express",
    "Protocol Multiplexing",
    "PASID",
    "LN Requester",
    "Downstream Port Containment",
    "L1 PM Substates",
    "Precision Time Measurement",
    "PCI Express over M-PHY",
    "FRS Queueing",
    "Readiness Time Reporting",
    "Designated Vendor-Specific",
    "VF Resizable BAR",
    "Data Link Feature",
    "Physical Layer 16.0 GT/s",
    "Lane Margining at the Receiver",
    "Hierarchy ID",
    "Native PCIe Enclosure Management",
    "Physical Layer 32.0 GT/s",
    "Alternate Protocol",
    "System Firmware Intermediary",
    "Shadow Functions",
    "Data Object Exchange",
    "Device 3",
    "Integrity and Data Encryption",
    "Physical Layer 64.0 GT/s",
    "Flit Logging",
    "Flit Performance Measurement",
    "Flit Error Injection",
};

// The header holds the ID in bits 15:0, a version in 19:16 and the next offset in 31:20; for
// example, 0x14010001 gives next 0x140.
size_t nextPointer(const ConfigSpace& space, size_t at) { return space.u32(at) >> 20; }

std::string enabled(bool on) { return on ? "enabled" : "disabled"; }

// Latencies and thresholds: a value times 32^scale nanoseconds; scales past 5 are reserved.
std::string latency(unsigned value, unsigned scale) {
  if (scale > 5) {
    return "reserved scale " + std::to_string(scale);
  }
  // Example: value 3 and scale 2 give 3 << 10 = 3072 ns. The 64-bit shift also holds the 10-bit
  // values that callers pass at scale 5.
  return std::to_string(static_cast<uint64_t>(value) << (5 * scale)) + " ns";
}

Fields advancedErrorReporting(const ConfigSpace& space, size_t at) {
  const std::vector<BitName> uncorrectable = {
      {0, "Undefined"},
      {4, "Data Link Protocol Error"},
      {5, "Surprise Down Error"},
      {12, "Poisoned TLP Received"},
      {13, "Flow Control Protocol Error"},
      {14, "Completion Timeout"},
      {15, "Completer Abort"},
      {16, "Unexpected Completion"},
      {17, "Receiver Overflow"},
      {18, "Malformed TLP"},
      {19, "ECRC Error"},
      {20, "Unsupported Request"},
      {21, "ACS Violation"},
      {22, "Uncorrectable Internal Error"},
      {23, "MC Blocked TLP"},
      {24, "AtomicOp Egress Blocked"},
      {25, "TLP Prefix Blocked"},
      {26, "Poisoned TLP Egress Blocked"},
      {27, "DMWr Request Egress Blocked"},
      {28, "IDE Check Failed"},
      {29, "Misrouted IDE TLP"},
      {30, "PCRC Check Failed"},
      {31, "TLP Translation Egress Blocked"},
  };
  const std::vector<BitName> correctable = {
      {0, "Receiver Error"},
      {6, "Bad TLP"},
      {7, "Bad DLLP"},
      {8, "REPLAY_NUM Rollover"},
      {12, "Replay Timer Timeout"},
      {13, "Advisory Non-Fatal Error"},
      {14, "Corrected Internal Error"},
      {15, "Header Log Overflow"},
  };
  // The Uncorrectable Error Status register lies at +0x04 and the Correctable Error Status
  // register at +0x10.
  return {
      "uncorrectable: " + setBitNames(space.u32(at + 0x04), uncorrectable),
      "correctable: " + setBitNames(space.u32(at + 0x10), correctable),
  };
}

Fields deviceSerialNumber(const ConfigSpace& space, size_t at) {
  std::string serial;
  // Goes from the highest serial byte at +0x0B down to the lowest at +0x04, so the number reads
  // most significant first, with dashes between the bytes.
  for (size_t i = 8; i-- > 0;) {
    serial += hexText(space.u8(at + 4 + i), 2).substr(2) + (i > 0 ? "-" : "");
  }
  return {"serial " + serial};
}

Fields accessControlServices(const ConfigSpace& space, size_t at) {
  const std::vector<BitName> controls = {
      {0, "Source Validation"},       {1, "Translation Blocking"}, {2, "P2P Request Redirect"},
      {3, "P2P Completion Redirect"}, {4, "Upstream Forwarding"},  {5, "P2P Egress Control"},
      {6, "Direct Translated P2P"},
  };
  return {
      "capable: " + setBitNames(space.u16(at + 4) & 0x7F, controls),
      "enabled: " + setBitNames(space.u16(at + 6) & 0x7F, controls),
  };
}

Fields singleRootIov(const ConfigSpace& space, size_t at) {
  // SR-IOV registers: Control at +0x08 (bit 0 is VF Enable), InitialVFs at +0x0C, TotalVFs at
  // +0x0E, NumVFs at +0x10, First VF Offset at +0x14, VF Stride at +0x16.
  return {
      "VFs " + enabled((space.u16(at + 0x08) & 1) != 0),
      "VFs total " + std::to_string(space.u16(at + 0x0E)) + ", initial " +
          std::to_string(space.u16(at + 0x0C)) + ", number " + std::to_string(space.u16(at + 0x10)),
      "VF offset " + std::to_string(space.u16(at + 0x14)) + ", stride " +
          std::to_string(space.u16(at + 0x16)),
  };
}

Fields latencyToleranceReporting(const ConfigSpace& space, size_t at) {
  const auto limit = [&space](size_t offset) {
    const uint16_t value = space.u16(offset);
    // Bits 9:0 hold the value and bits 12:10 the scale. For example, 0x1003 gives value 3 and
    // scale 4, which is 3 << 20 = 3145728 ns.
    return latency(value & 0x3FF, value >> 10 & 7);
  };
  return {"max snoop latency " + limit(at + 4), "max no-snoop latency " + limit(at + 6)};
}

Fields l1PmSubstates(const ConfigSpace& space, size_t at) {
  const std::vector<BitName> substates = {
      {0, "PCI-PM L1.2"}, {1, "PCI-PM L1.1"}, {2, "ASPM L1.2"}, {3, "ASPM L1.1"}};
  const uint32_t control = space.u32(at + 8);
  return {
      "supported: " + setBitNames(space.u32(at + 4) & 0xF, substates),
      "enabled: " + setBitNames(control & 0xF, substates),
      "LTR L1.2 threshold " + latency(control >> 16 & 0x3FF, control >> 29),
  };
}

std::string barSize(unsigned log2Mebibytes) {
  constexpr std::array<const char*, 4> kUnits = {" MiB", " GiB", " TiB", " PiB"};
  // The argument is log2 of the size in MiB, and each 10 steps move one unit up; for example, 8
  // gives 256 MiB and 12 gives 4 GiB.
  return std::to_string(1ULL << (log2Mebibytes % 10)) + kUnits[log2Mebibytes / 10];
}

// Runs of supported sizes: bit n of the capability (from bit 4) is 2^(n - 4) MiB.
std::string supportedSizes(uint32_t capability) {
  std::string text;
  for (unsigned bit = 4; bit < 32; ++bit) {
    if ((capability >> bit & 1) == 0) {
      continue;
    }
    // Extends over consecutive set bits, then jumps past them. Bits 4 to 8 set read "1 MiB to 16
    // MiB", and a lone bit reads a single size.
    unsigned last = bit;
    while (last + 1 < 32 && (capability >> (last + 1) & 1) != 0) {
      ++last;
    }
    text += (text.empty() ? "" : ", ") + barSize(bit - 4);
    text += last > bit ? " to " + barSize(last - 4) : "";
    bit = last;
  }
  return text.empty() ? "none" : text;
}

Fields resizableBar(const ConfigSpace& space, size_t at) {
  // The number of resizable BARs lies in bits 7:5 of the first Control register; only 1 to 6 are
  // accepted.
  const unsigned count = space.u32(at + 8) >> 5 & 7;
  if (count == 0 || count > 6) {
    return {"number of BARs " + std::to_string(count) + " (invalid)"};
  }
  // Entry i has its Capability register at +4+8i and its Control register at +8+8i. So count
  // entries need 4 + 8 * count bytes, which can be more than the 0x0C that decodeFields checked.
  if (!space.holds(at, 4 + 8 * count)) {
    return {"runs past the end of the space"};
  }
  Fields fields;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t control = space.u32(at + 8 + 8 * i);
    // Control bits 2:0 give the BAR index, and bits 13:8 give its current size as log2 MiB.
    fields.push_back("BAR" + std::to_string(control & 7) + " size " + barSize(control >> 8 & 0x3F) +
                     ", supported " + supportedSizes(space.u32(at + 4 + 8 * i)));
  }
  return fields;
}

Fields downstreamPortContainment(const ConfigSpace& space, size_t at) {
  constexpr std::array<const char*, 4> kTriggers = {"trigger disabled", "trigger on ERR_FATAL",
                                                    "trigger on ERR_NONFATAL or ERR_FATAL",
                                                    "trigger reserved (3)"};
  constexpr std::array<const char*, 4> kReasons = {
      "an unmasked uncorrectable error", "ERR_NONFATAL", "ERR_FATAL", "a reason extension"};
  const uint16_t status = space.u16(at + 8);
  // Control bits 1:0 select the trigger. Status bit 0 says DPC fired and bits 2:1 give the reason,
  // and the Source ID lies at +0x0A; bit 5 of the Capability register at +4 marks the Root Port
  // extensions.
  Fields fields{kTriggers[space.u16(at + 6) & 3]};
  if ((status & 1) != 0) {
    fields.push_back(std::string("triggered by ") + kReasons[status >> 1 & 3] + ", source " +
                     hexText(space.u16(at + 0x0A), 4));
  } else {
    fields.emplace_back("not triggered");
  }
  if ((space.u16(at + 4) >> 5 & 1) != 0) {
    fields.emplace_back("Root Port extensions");
  }
  return fields;
}

Fields precisionTimeMeasurement(const ConfigSpace& space, size_t at) {
  const uint32_t control = space.u32(at + 8);
  // Capability bits 2:0 list the roles; Control bit 0 enables PTM, and bit 1 selects root.
  Fields fields{
      "capable: " +
          setBitNames(space.u32(at + 4) & 7, {{0, "requester"}, {1, "responder"}, {2, "root"}}),
      enabled((control & 1) != 0),
  };
  if ((control >> 1 & 1) != 0) {
    fields.emplace_back("root selected");
  }
  return fields;
}

Fields vendorSpecific(const ConfigSpace& space, size_t at) {
  const uint32_t header = space.u32(at + 4);
  // The second header dword holds the vendor ID in bits 15:0, the revision in 19:16 and the length
  // in 31:20.
  return {"ID " + hexText(header & 0xFFFF, 4) + ", revision " + std::to_string(header >> 16 & 0xF) +
          ", length " + std::to_string(header >> 20) + " bytes"};
}

// (cppcheck misses the reads through the pointer find_if returns.)
struct Decoder {
  // Length is counted from the structure's start; for example, AER's 0x14 covers its correctable
  // status register at +0x10.
  uint16_t id;
  // cppcheck-suppress unusedStructMember
  Fields (*decode)(const ConfigSpace&, size_t);
  // cppcheck-suppress unusedStructMember
  size_t length;  // bytes the decoded fields need
};

constexpr std::array<Decoder, 10> kDecoders = {{
    {0x0001, advancedErrorReporting, 0x14},
    {0x0003, deviceSerialNumber, 0x0C},
    {0x000B, vendorSpecific, 0x08},
    {0x000D, accessControlServices, 0x08},
    {0x0010, singleRootIov, 0x18},
    {0x0015, resizableBar, 0x0C},
    {0x0018, latencyToleranceReporting, 0x08},
    {0x001D, downstreamPortContainment, 0x0C},
    {0x001E, l1PmSubstates, 0x0C},
    {0x001F, precisionTimeMeasurement, 0x0C},
}};

Fields decodeFields(const ConfigSpace& space, size_t at, uint16_t id) {
  const auto* decoder = std::find_if(kDecoders.begin(), kDecoders.end(),
                                     [id](const Decoder& known) { return known.id == id; });
  if (decoder == kDecoders.end()) {
    return {};
  }
  // Checking the length here lets each decoder read its fixed registers without bounds checks. A
  // structure cut off by the end of the space gets one note in place of its fields.
  return space.holds(at, decoder->length) ? decoder->decode(space, at)
                                          : Fields{"runs past the end of the space"};
}

}  // namespace

std::string extendedCapabilityName(uint16_t id) {
  return id < kNames.size() ? kNames[id] : "unknown (" + hexText(id, 4) + ")";
}

CapabilityList extendedCapabilities(const ConfigSpace& space) {
  const uint32_t first = space.u32(kFirst);
  // `first` is read before the holds check, which is harmless because u32 never reads past the
  // size. These cases give an empty list with no stop text, unlike a chain that breaks later.
  if (!space.holds(kFirst, 4) || first == 0 || first == 0xFFFFFFFF) {
    return {};
  }
  const ListWalk walk = walkList(space, kFirst, kRules, nextPointer);
  CapabilityList list{{}, walk.stop};
  for (const size_t at : walk.offsets) {
    // The walk has already put each 4-byte header inside the space, so the ID comes from real
    // bytes.
    const auto id = static_cast<uint16_t>(space.u32(at) & 0xFFFF);
    list.entries.push_back({at, id, extendedCapabilityName(id), decodeFields(space, at, id)});
  }
  return list;
}
