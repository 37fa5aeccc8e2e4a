/*
 * Tests the capability and extended capability walks against spaces built with ConfigBytes. Each
 * case writes structures, and expectList compares every entry's offset, name and fields, joined
 * with " | ", plus the reason the walk stopped. Some cases check the decoded fields of common
 * structures, and some check stops at bad pointers. Further tests cover a space with no list or no
 * answering function, and the names given to every ID.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pci/capabilities.hpp"
#include "pci/config_space.hpp"
#include "pci/extended_capabilities.hpp"
#include "pci/identity.hpp"
#include "support/config_bytes.hpp"

namespace {

struct Expected {
  size_t offset;
  std::string name;
  std::string fields;  // joined with " | "
};

std::string joined(const std::vector<std::string>& fields) {
  std::string text;
  for (const auto& field : fields) {
    // Puts the separator only between fields, so one field stands alone and none gives an empty
    // string.
    text += (text.empty() ? "" : " | ") + field;
  }
  return text;
}

void expectList(const CapabilityList& list, const std::vector<Expected>& expected,
                const std::string& stop, const std::string& what) {
  SCOPED_TRACE(what);
  // Stops this case on a count mismatch, since the loop below indexes both vectors by the expected
  // count.
  ASSERT_EQ(list.entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list.entries[i].offset, expected[i].offset);
    EXPECT_EQ(list.entries[i].name, expected[i].name);
    EXPECT_EQ(joined(list.entries[i].fields), expected[i].fields);
  }
  EXPECT_EQ(list.stop, stop);
}

struct ListCase {
  const char* what;
  std::function<void(ConfigBytes&)> write;
  std::vector<Expected> entries;
  // Empty when the walk ends at a zero next pointer rather than at a bad one.
  std::string stop{};
  // Bytes in the space: 4096 unless a case tests the end of a 256-byte or 0x180-byte space.
  size_t size = 4096;
};

TEST(Capabilities, DecodesTheFieldsOfTheCommonStructures) {
  // Power Management: control 0xC803 gives version 3 from bits 2:0 and PME support from bits 11,
  // 14 and 15 (D0, D3hot, D3cold). Status 0x8103 gives D3hot from bits 1:0 = 3, PME enable from
  // bit 8 and PME status from bit 15.
  const ListCase cases[] = {
      {"Power Management in D3hot with PME armed",
       [](ConfigBytes& c) { c.capability(0x40, 0x01, 0).set16(0x42, 0xC803).set16(0x44, 0x8103); },
       {{0x40, "Power Management",
         "version 3 | power state D3hot | PME enabled | PME status set | PME from D0, D3hot, "
         "D3cold"}}},
      {"64-bit MSI with 4 vectors requested and 2 enabled",
       [](ConfigBytes& c) {
         // MSI control 0x0095: bit 0 enabled, bits 3:1 = 2 request 4 vectors, bits 6:4 = 1 enable
         // 2, and bit 7 is 64-bit. The address therefore joins 0x58 above 0x54, and the data sits
         // at 0x5C.
         c.capability(0x50, 0x05, 0).set16(0x52, 0x0095).set32(0x54, 0xFEE00000);
         c.set32(0x58, 0x1).set16(0x5C, 0x4021);
       },
       {{0x50, "MSI",
         "enabled | 64-bit | vectors requested 4, enabled 2 | address 0x00000001FEE00000 | "
         "data 0x4021"}}},
      {"32-bit MSI with per-vector masking, data after the 32-bit address",
       [](ConfigBytes& c) {
         // Control 0x0100 sets only per-vector masking; without bit 7 the data follows the 32-bit
         // address at 0x58.
         c.capability(0x50, 0x05, 0).set16(0x52, 0x0100).set32(0x54, 0xFEE01000);
         c.set16(0x58, 0x0030);
       },
       {{0x50, "MSI",
         "disabled | 32-bit | vectors requested 1, enabled 1 | per-vector masking | address "
         "0xFEE01000 | data 0x0030"}}},
      {"MSI-X with its table and PBA in different BARs",
       [](ConfigBytes& c) {
         // MSI-X control 0xC00F: bit 15 enabled, bit 14 function masked, and bits 10:0 = 15 give
         // table size 16. The low three bits of 0x2000 and 0x3004 pick BAR 0 and BAR 4, and the
         // rest are offsets.
         c.capability(0x70, 0x11, 0).set16(0x72, 0xC00F).set32(0x74, 0x2000).set32(0x78, 0x3004);
       },
       {{0x70, "MSI-X",
         "enabled | function masked | table size 16 | table BAR 0 offset 0x00002000 | PBA BAR 4 "
         "offset 0x00003000"}}},
      {"PCI Express Root Port with a slot, trained below its capability",
       [](ConfigBytes& c) {
         // Capabilities 0x0142 give version 2, type 4 and slot bit 8. Device capability 1 supports
         // 256 bytes, and control 0x2000 gives payload 128 with read request code 2, which is 512.
         c.capability(0x80, 0x10, 0).set16(0x82, 0x0142).set32(0x84, 0x1).set16(0x88, 0x2000);
         // Link capability 0x103 has speed 3 and width 16, and status 0x41 has speed 1 and width
         // 4. The slot number lives in bits 31:19 of 0x94.
         c.set32(0x8C, 0x103).set16(0x92, 0x41).set32(0x94, 5U << 19);
       },
       {{0x80, "PCI Express",
         "version 2 | type Root Port | max payload 128 bytes (supported 256 bytes) | max read "
         "request 512 bytes | link capable 8 GT/s x16, status 2.5 GT/s x4 | slot 5"}}},
      {"PCI Express integrated endpoint: no link, reserved encodings named as such",
       [](ConfigBytes& c) {
         // Type 9 has no link registers to show, and code 7 in each size field is reserved, so it
         // is printed as such with its number.
         c.capability(0x80, 0x10, 0).set16(0x82, 0x0092).set32(0x84, 0x7).set16(0x88, 0x70E0);
       },
       {{0x80, "PCI Express",
         "version 2 | type Root Complex Integrated Endpoint | max payload reserved (7) "
         "(supported reserved (7)) | max read request reserved (7)"}}},
      {"Vendor Specific, then an ID no specification names",
       [](ConfigBytes& c) {
         // Byte 0x42 holds this structure's length, 0x18 = 24; the next structure's ID 0x16 lies
         // past the last named one.
         c.capability(0x40, 0x09, 0x48, true).set8(0x42, 0x18);
         c.capability(0x48, 0x16, 0);
       },
       {{0x40, "Vendor Specific", "length 24 bytes"}, {0x48, "unknown (0x16)", ""}}},
      {"a structure that runs past the end of a 256-byte space",
       [](ConfigBytes& c) { c.capability(0xF8, 0x11, 0); },
       {{0xF8, "MSI-X", "runs past the end of the space"}},
       "",
       0x100},
  };
  for (const auto& c : cases) {
    ConfigBytes bytes(c.size);
    // 0x10 at 0x06 is status bit 4, which announces a list, and 0x34 points at its first
    // structure. Every case here has an entry for front() to read.
    bytes.set16(0x06, 0x10).set8(0x34, static_cast<uint8_t>(c.entries.front().offset));
    c.write(bytes);
    expectList(capabilities(ConfigSpace(bytes.bytes)), c.entries, c.stop, c.what);
  }
}

TEST(Capabilities, WalksStopAtBadPointersWithTheReason) {
  // Each walk lists the structures it reached before a bad pointer: in a loop, both 0x40 and 0x50
  // come before the stop names the revisited offset.
  const ListCase cases[] = {
      {"a loop",
       [](ConfigBytes& c) { c.capability(0x40, 0x01, 0x50, true).capability(0x50, 0x05, 0x40); },
       {{0x40, "Power Management", ""}, {0x50, "MSI", ""}},
       "loop back to 0x40"},
      {"a pointer to itself",
       [](ConfigBytes& c) { c.capability(0x40, 0x09, 0x40, true); },
       {{0x40, "Vendor Specific", ""}},
       "loop back to 0x40"},
      {"a pointer into the header",
       [](ConfigBytes& c) { c.capability(0x40, 0x01, 0x20, true); },
       {{0x40, "Power Management", ""}},
       "pointer 0x20 below 0x40"},
      {"an unaligned pointer",
       [](ConfigBytes& c) { c.capability(0x40, 0x01, 0x45, true); },
       {{0x40, "Power Management", ""}},
       "pointer 0x45 not a multiple of 4"},
      {"a first pointer into the header",
       [](ConfigBytes& c) { c.capability(0x3C, 0x01, 0, true); },
       {},
       "pointer 0x3C below 0x40"},
  };
  for (const auto& c : cases) {
    ConfigBytes bytes;
    c.write(bytes);
    CapabilityList list = capabilities(ConfigSpace(bytes.bytes));
    for (auto& entry : list.entries) {
      entry.fields.clear();  // only the walk is looked at here
    }
    expectList(list, c.entries, c.stop, c.what);
  }
}

TEST(Capabilities, NoListWithoutStatusBit4AndNoneInAFunctionThatDoesNotAnswer) {
  ConfigBytes pointerOnly;
  // The pointer and the structure are present, but with status bit 4 clear no walk starts.
  pointerOnly.set8(0x34, 0x40).capability(0x40, 0x01, 0);
  EXPECT_TRUE(capabilities(ConfigSpace(pointerOnly.bytes)).entries.empty());

  // A function that does not answer reads as all ones, and it yields neither extended entries nor
  // a stop reason.
  const std::vector<uint8_t> absent(4096, 0xFF);
  const ConfigSpace space(absent);
  EXPECT_FALSE(decodeIdentity(space).responds);
  EXPECT_TRUE(extendedCapabilities(space).entries.empty());
  EXPECT_TRUE(extendedCapabilities(space).stop.empty());
}

TEST(Capabilities, EveryDefinedIdHasItsNameAndOthersReadUnknown) {
  for (int id = 0; id < 256; ++id) {
    const std::string name = capabilityName(static_cast<uint8_t>(id));
    // IDs up to 0x15 each have a name, and every higher one starts with "unknown"; extended IDs up
    // to 0x34 follow the same rule, checked from 0x00 to 0xFF.
    EXPECT_EQ(name.rfind("unknown", 0) == 0, id > 0x15) << id << " " << name;
  }
  EXPECT_EQ(capabilityName(0x15), "Flattening Portal Bridge");
  EXPECT_EQ(capabilityName(0xFF), "unknown (0xFF)");
  for (int id = 0; id < 0x100; ++id) {
    const std::string name = extendedCapabilityName(static_cast<uint16_t>(id));
    EXPECT_EQ(name.rfind("unknown", 0) == 0, id > 0x34) << id << " " << name;
  }
  EXPECT_EQ(extendedCapabilityName(0x0035), "unknown (0x0035)");
}

TEST(ExtendedCapabilities, DecodesTheFieldsOfTheCommonStructures) {
  const ListCase cases[] = {
      {"AER with named and unnamed status bits set",
       [](ConfigBytes& c) {
         // Uncorrectable bits 1, 14 and 20: bit 1 has no name and is shown by number. The second
         // AER with nothing set reads "none" on both sides.
         c.extended(0x100, 0x0001, 0x140).set32(0x104, 1U << 1 | 1U << 14 | 1U << 20);
         // Correctable bits 0 and 12 are Receiver Error and Replay Timer Timeout.
         c.set32(0x110, 1U << 0 | 1U << 12);
         c.extended(0x140, 0x0001, 0);
       },
       {{0x100, "Advanced Error Reporting",
         "uncorrectable: bit 1, Completion Timeout, Unsupported Request | correctable: Receiver "
         "Error, Replay Timer Timeout"},
        {0x140, "Advanced Error Reporting", "uncorrectable: none | correctable: none"}}},
      {"SR-IOV with four of 16 VFs enabled",
       [](ConfigBytes& c) {
         // SR-IOV control bit 0 enables VFs, with initial 8 at 0x10C and total 16 at 0x10E.
         c.extended(0x100, 0x0010, 0).set16(0x108, 1).set16(0x10C, 8).set16(0x10E, 16);
         // 4 VFs set at 0x110, first VF offset 0x80 = 128, and stride 2.
         c.set16(0x110, 4).set16(0x114, 0x80).set16(0x116, 2);
       },
       {{0x100, "SR-IOV",
         "VFs enabled | VFs total 16, initial 8, number 4 | VF offset 128, stride 2"}}},
      {"ACS",
       [](ConfigBytes& c) { c.extended(0x100, 0x000D, 0).set16(0x104, 0x1F).set16(0x106, 0x0D); },
       {{0x100, "Access Control Services",
         "capable: Source Validation, Translation Blocking, P2P Request Redirect, P2P "
         "Completion Redirect, Upstream Forwarding | enabled: Source Validation, P2P Request "
         "Redirect, P2P Completion Redirect"}}},
      {"LTR",
       [](ConfigBytes& c) {
         // LTR 0x0BE8 has value 0x3E8 = 1000 in bits 9:0 and scale 2 in bits 12:10, and 1000 × 32²
         // = 1024000 ns. In 0x1C00, scale 7 is reserved.
         c.extended(0x100, 0x0018, 0).set16(0x104, 0x0BE8).set16(0x106, 0x1C00);
       },
       {{0x100, "Latency Tolerance Reporting",
         "max snoop latency 1024000 ns | max no-snoop latency reserved scale 7"}}},
      {"L1 PM Substates",
       [](ConfigBytes& c) {
         // Control 0x5 enables bits 0 and 2; the threshold 100 in bits 25:16 with scale 2 in bits
         // 31:29 gives 100 × 1024 = 102400 ns.
         c.extended(0x100, 0x001E, 0).set32(0x104, 0x1F).set32(0x108, 0x5 | 100U << 16 | 2U << 29);
       },
       {{0x100, "L1 PM Substates",
         "supported: PCI-PM L1.2, PCI-PM L1.1, ASPM L1.2, ASPM L1.1 | enabled: PCI-PM L1.2, ASPM "
         "L1.2 | LTR L1.2 threshold 102400 ns"}}},
      {"Device Serial Number, most significant byte first",
       [](ConfigBytes& c) {
         // The upper dword prints first, then the lower, each from its top byte down.
         c.extended(0x100, 0x0003, 0).set32(0x104, 0x44332211).set32(0x108, 0x88776655);
       },
       {{0x100, "Device Serial Number", "serial 88-77-66-55-44-33-22-11"}}},
      {"Resizable BAR with two BARs",
       [](ConfigBytes& c) {
         // Capability 0x1FF0 sets bits 4 to 12, 1 MiB to 256 MiB. Control 0x0840 gives BAR 0, two
         // resizable BARs in bits 7:5, and size code 8, which is 256 MiB.
         c.extended(0x100, 0x0015, 0).set32(0x104, 0x1FF0).set32(0x108, 0x0840);
         // The second BAR's capability 0x50 sets bits 4 and 6, 1 MiB and 4 MiB, and control 2
         // names BAR2 at size code 0.
         c.set32(0x10C, 0x50).set32(0x110, 0x0002);
       },
       {{0x100, "Resizable BAR",
         "BAR0 size 256 MiB, supported 1 MiB to 256 MiB | BAR2 size 1 MiB, supported 1 MiB, 4 "
         "MiB"}}},
      {"DPC triggered by ERR_FATAL",
       [](ConfigBytes& c) {
         // Capability bit 5 marks Root Port extensions, and control 1 triggers on ERR_FATAL. In
         // status 0x5, bit 0 means triggered and bits 2:1 = 2 give the reason.
         c.extended(0x100, 0x001D, 0).set16(0x104, 0x20).set16(0x106, 0x1).set16(0x108, 0x5);
         c.set16(0x10A, 0x0100);
       },
       {{0x100, "Downstream Port Containment",
         "trigger on ERR_FATAL | triggered by ERR_FATAL, source 0x0100 | Root Port extensions"}}},
      {"PTM",
       [](ConfigBytes& c) { c.extended(0x100, 0x001F, 0).set32(0x104, 0x3).set32(0x108, 0x1); },
       {{0x100, "Precision Time Measurement", "capable: requester, responder | enabled"}}},
      {"Vendor Specific, then an ID no specification names",
       [](ConfigBytes& c) {
         // The header dword packs ID 1 in bits 15:0, revision 1 in bits 19:16 and length 0x18 = 24
         // in bits 31:20.
         c.extended(0x100, 0x000B, 0x200).set32(0x104, 0x1 | 1U << 16 | 0x18U << 20);
         c.extended(0x200, 0x0035, 0);
       },
       {{0x100, "Vendor Specific", "ID 0x0001, revision 1, length 24 bytes"},
        {0x200, "unknown (0x0035)", ""}}},
      {"AER whose status registers lie past the end of the space",
       [](ConfigBytes& c) { c.extended(0x100, 0x0002, 0xFF8).extended(0xFF8, 0x0001, 0); },
       {{0x100, "Virtual Channel", ""},
        {0xFF8, "Advanced Error Reporting", "runs past the end of the space"}}},
  };
  for (const auto& c : cases) {
    ConfigBytes bytes(c.size);
    c.write(bytes);
    expectList(extendedCapabilities(ConfigSpace(bytes.bytes)), c.entries, c.stop, c.what);
  }
}

TEST(ExtendedCapabilities, WalksStopAtBadPointersWithTheReason) {
  // Extended walks start at 0x100, so pointers below it or not on a dword boundary stop the walk.
  // A pointer past a short space's end also stops it, and an all-zero header gives no entry and no
  // reason.
  const ListCase cases[] = {
      {"a loop",
       [](ConfigBytes& c) { c.extended(0x100, 0x0001, 0x140).extended(0x140, 0x0003, 0x100); },
       {{0x100, "Advanced Error Reporting", ""}, {0x140, "Device Serial Number", ""}},
       "loop back to 0x100"},
      {"a pointer into the first 256 bytes",
       [](ConfigBytes& c) { c.extended(0x100, 0x0018, 0x0C0); },
       {{0x100, "Latency Tolerance Reporting", ""}},
       "pointer 0x0C0 below 0x100"},
      {"an unaligned pointer",
       [](ConfigBytes& c) { c.extended(0x100, 0x0018, 0x142); },
       {{0x100, "Latency Tolerance Reporting", ""}},
       "pointer 0x142 not a multiple of 4"},
      {"a pointer past the end of a short space",
       [](ConfigBytes& c) { c.extended(0x100, 0x0018, 0x180); },
       {{0x100, "Latency Tolerance Reporting", ""}},
       "pointer 0x180 past the end of the space",
       0x180},
      {"no extended capabilities: a zero header", [](ConfigBytes&) {}, {}, ""},
  };
  for (const auto& c : cases) {
    ConfigBytes bytes(c.size);
    c.write(bytes);
    CapabilityList list = extendedCapabilities(ConfigSpace(bytes.bytes));
    for (auto& entry : list.entries) {
      entry.fields.clear();
    }
    expectList(list, c.entries, c.stop, c.what);
  }
}

}  // namespace
