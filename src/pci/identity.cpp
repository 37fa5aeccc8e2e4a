/*
 * Decodes a function's identity from its header: the fixed fields come from their standard
 * offsets, then the subsystem IDs from a place chosen by the header type. A PCI-to-PCI bridge
 * keeps its subsystem IDs in a capability, so its offset comes from the capability list.
 */
#include "pci/identity.hpp"

#include <cstddef>

#include "pci/capabilities.hpp"

namespace {

constexpr uint8_t kBridgeSubsystemCapability = 0x0D;

// Where the subsystem vendor ID lies (the subsystem ID follows it), or 0.
size_t subsystemOffset(const ConfigSpace& space, uint8_t headerType) {
  switch (headerType) {
    case 0:
      return 0x2C;
    case 1: {
      const size_t capability = findCapability(space, kBridgeSubsystemCapability);
      // The capability's 4-byte header comes before the two IDs, so 8 bytes must lie in the space.
      return capability != 0 && space.holds(capability, 8) ? capability + 4 : 0;
    }
    case 2:
      return 0x40;
    default:
      return 0;
  }
}

}  // namespace

Identity decodeIdentity(const ConfigSpace& space) {
  // Every field is read even when the vendor ID is 0xFFFF; bytes past a short space read 0xFF.
  Identity identity{space.u16(0x00) != 0xFFFF,
                    space.u16(0x00),
                    space.u16(0x02),
                    space.u8(0x08),
                    space.u8(0x09),
                    space.u8(0x0A),
                    space.u8(0x0B),
                    static_cast<uint8_t>(space.u8(0x0E) & 0x7F),
                    (space.u8(0x0E) & 0x80) != 0,
                    std::nullopt,
                    std::nullopt};
  const size_t at = subsystemOffset(space, identity.headerType);
  // Header types 3 and above give offset 0, so both subsystem fields stay empty.
  if (at != 0 && space.holds(at, 4)) {
    identity.subsystemVendor = space.u16(at);
    identity.subsystem = space.u16(at + 2);
  }
  return identity;
}
