/*
 * Formats what the PCI decoders return into the Devices page's texts. `detailLines` builds an
 * Identity section with the driver, then Regions, then a Bridge section for header type 1, then
 * Capabilities. Extended capabilities follow only when more than 0x100 bytes were read. Lines that
 * lead somewhere carry a `Target` and an address or offset. `addWrapped` breaks long text at
 * `kDetailWidth` and gives every piece the same target. Names come from `PciIds` when it is given;
 * otherwise identifiers appear in hex alone.
 */
#include "devices_text.hpp"

#include <array>
#include <string_view>

#include "pci/bars.hpp"
#include "pci/capabilities.hpp"
#include "pci/capability_list.hpp"
#include "pci/extended_capabilities.hpp"
#include "pci/identity.hpp"
#include "pci/pci_ids.hpp"
#include "pci/sysfs_resources.hpp"
#include "utils/hex.hpp"

namespace {

using Lines = std::vector<DetailLine>;

// Label names shorter than 20 characters are padded to 20 columns; longer ones get a single space.
constexpr size_t kLabelWidth = 20;
// This is the largest 32-bit address. Addresses above it are shown with 16 digits.
constexpr uint32_t kFourGiB = 0xFFFFFFFF;

// "Vendor" becomes two spaces, the name and 14 spaces, which is 22 columns before the value.
std::string label(const std::string& name) {
  return "  " + name + std::string(kLabelWidth > name.size() ? kLabelWidth - name.size() : 1, ' ');
}

// "0x8086  Intel Corporation", or the identifier alone when it has no name.
std::string named(uint64_t id, int digits, std::string_view name) {
  return hexText(id, digits) + (name.empty() ? "" : "  " + std::string(name));
}

// The database's names for an identity; empty where it has none, all empty without it.
struct Names {
  std::string_view vendor;
  std::string_view device;
  std::string_view subsystemVendor;
  std::string_view subsystem;
  std::string_view classCode;
  std::string_view subclass;
  std::string_view interface;
};

// Without the database, every field is empty.
Names namesOf(const Identity& identity, const PciIds* ids) {
  if (ids == nullptr) {
    return {};
  }
  Names names{ids->vendor(identity.vendor),
              ids->device(identity.vendor, identity.device),
              {},
              {},
              ids->deviceClass(identity.classCode),
              ids->subclass(identity.classCode, identity.subclass),
              ids->programmingInterface(identity.classCode, identity.subclass,
                                        identity.programmingInterface)};
  // Subsystem names are looked up only when the function reports both subsystem identifiers.
  if (identity.subsystemVendor && identity.subsystem) {
    names.subsystemVendor = ids->vendor(*identity.subsystemVendor);
    names.subsystem = ids->subsystem(identity.vendor, identity.device, *identity.subsystemVendor,
                                     *identity.subsystem);
  }
  return names;
}

void addIdentity(Lines& lines, const Identity& identity, const PciIds* ids) {
  // The array is indexed by header type: 0, 1 and 2. Any other value gives "unknown layout".
  constexpr std::array<const char*, 3> kLayouts = {"general device", "PCI-to-PCI bridge",
                                                   "CardBus bridge"};
  const Names names = namesOf(identity, ids);
  lines.push_back({label("Vendor") + named(identity.vendor, 4, names.vendor)});
  lines.push_back({label("Device") + named(identity.device, 4, names.device)});
  if (identity.subsystemVendor && identity.subsystem) {
    lines.push_back(
        {label("Subsystem vendor") + named(*identity.subsystemVendor, 4, names.subsystemVendor)});
    lines.push_back({label("Subsystem") + named(*identity.subsystem, 4, names.subsystem)});
  } else {
    lines.push_back({label("Subsystem") + "none"});
  }
  lines.push_back({label("Class") + named(identity.classCode, 2, names.classCode)});
  lines.push_back({label("Subclass") + named(identity.subclass, 2, names.subclass)});
  lines.push_back(
      {label("Prog. interface") + named(identity.programmingInterface, 2, names.interface)});
  lines.push_back({label("Revision") + hexText(identity.revision, 2)});
  const char* layout =
      identity.headerType < kLayouts.size() ? kLayouts[identity.headerType] : "unknown layout";
  lines.push_back({label("Header type") + named(identity.headerType, 2, layout) +
                   (identity.multiFunction ? ", multi-function" : ", single function")});
}

std::string sizeOf(const std::optional<uint64_t>& size) {
  return size ? "size " + sizeText(*size) : "size unknown";
}

// `text` after `head`, its words wrapped at kDetailWidth onto lines indented as far as `head`
// reaches; every line leads where the first does.
void addWrapped(Lines& lines, const std::string& head, const std::string& text,
                DetailLine::Target target = DetailLine::Target::None, uint64_t at = 0) {
  // The loop splits on single spaces. A line is pushed when adding the next word would pass
  // `kDetailWidth`. Each line holds at least one word, so a word longer than the width stays whole
  // on a line of its own. Lines after the first are indented with spaces as wide as `head`.
  std::string line = head;
  bool empty = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    end = end == std::string::npos ? text.size() : end;
    const std::string_view word = std::string_view(text).substr(start, end - start);
    if (!empty && line.size() + 1 + word.size() > kDetailWidth) {
      lines.push_back({std::move(line), target, at});
      line = std::string(head.size(), ' ');
      empty = true;
    }
    line += empty ? "" : " ";
    line += word;
    empty = false;
    // Adding one steps past the space. After the last word, start exceeds the size and the loop
    // ends.
    start = end + 1;
  }
  // Empty text adds no line at all.
  if (!empty) {
    lines.push_back({std::move(line), target, at});
  }
}

void addRegion(Lines& lines, const Region& region) {
  const bool rom = region.kind == Region::Kind::Rom;
  std::string head = rom ? "ROM" : "BAR" + std::to_string(region.bar);
  // The name is padded to six characters: "BAR0" becomes "  BAR0  " and "ROM" becomes "  ROM   ".
  head = "  " + head + std::string(6 - head.size(), ' ');
  if (region.kind == Region::Kind::Io) {
    // I/O regions lead nowhere; only memory regions open the Memory page.
    addWrapped(lines, head, "I/O at " + hexText(region.address, 4) + ", " + sizeOf(region.size));
    return;
  }
  std::string text =
      "memory at " + hexText(region.address, region.wide || region.address > kFourGiB ? 16 : 8);
  if (rom) {
    text += region.enabled ? ", enabled" : ", disabled";
  } else {
    text += region.wide ? ", 64-bit" : ", 32-bit";
    text += region.below1MiB ? ", below 1 MiB" : "";
    text += region.upperMissing ? ", upper half missing" : "";
    text += region.prefetchable ? ", prefetchable" : ", non-prefetchable";
  }
  addWrapped(lines, head, text + ", " + sizeOf(region.size), DetailLine::Target::Memory,
             region.address);
}

void addRegions(Lines& lines, const ConfigSpace& space,
                const std::optional<std::string>& resources) {
  // Without a resource text, `parsed` stays empty, and `decodeRegions` gets nothing from sysfs.
  std::optional<std::vector<SysfsResource>> parsed;
  if (resources) {
    parsed = parseSysfsResources(*resources);
  }
  const std::vector<Region> regions = decodeRegions(space, parsed);
  for (const Region& region : regions) {
    addRegion(lines, region);
  }
  // An empty region list still shows a "none" line under its heading.
  if (regions.empty()) {
    lines.push_back({"  none"});
  }
}

void addWindow(Lines& lines, const Window& window) {
  constexpr std::array<const char*, 3> kNames = {"I/O window", "Memory window",
                                                 "Prefetchable window"};
  // Only wide prefetchable windows get 16 digits.
  const int digits = window.kind == Window::Kind::Prefetchable && window.wide ? 16 : 8;
  // `kNames` is indexed by the kind's enum value.
  const std::string head = label(kNames[static_cast<size_t>(window.kind)]);
  // A closed window prints its base and limit with no target.
  if (!window.open()) {
    addWrapped(lines, head,
               "closed (base " + hexText(window.base, digits) + " above limit " +
                   hexText(window.limit, digits) + ")");
    return;
  }
  std::string text = hexText(window.base, digits) + " to " + hexText(window.limit, digits) + ", " +
                     sizeText(window.limit - window.base + 1);
  if (window.kind == Window::Kind::Io) {
    addWrapped(lines, head, text + (window.wide ? " (32-bit)" : " (16-bit)"));
    return;
  }
  text +=
      window.kind == Window::Kind::Prefetchable ? (window.wide ? " (64-bit)" : " (32-bit)") : "";
  // Memory and prefetchable windows lead to the Memory page at their base.
  addWrapped(lines, head, text, DetailLine::Target::Memory, window.base);
}

void addBridge(Lines& lines, const ConfigSpace& space) {
  const Bridge bridge = decodeBridge(space);
  lines.push_back({"Bridge"});
  lines.push_back({label("Buses") + "primary " + hexText(bridge.primaryBus, 2) + ", secondary " +
                   hexText(bridge.secondaryBus, 2) + ", subordinate " +
                   hexText(bridge.subordinateBus, 2)});
  for (const Window& window : bridge.windows) {
    addWindow(lines, window);
  }
}

// Standard capabilities use 2 digits for the offset and 2 for the ID. Extended ones use 3 and 4.
void addCapabilities(Lines& lines, const CapabilityList& list, int digits, int idDigits) {
  for (const Capability& capability : list.entries) {
    const std::string head =
        "  " + hexText(capability.offset, digits) + "  " + hexText(capability.id, idDigits) + "  ";
    // The name line and its wrapped field lines all lead to the capability's offset.
    lines.push_back({head + capability.name, DetailLine::Target::Configuration, capability.offset});
    std::string fields;
    for (const std::string& field : capability.fields) {
      fields += (fields.empty() ? "" : ", ") + field;
    }
    addWrapped(lines, std::string(head.size(), ' '), fields, DetailLine::Target::Configuration,
               capability.offset);
  }
  // A stop reason is shown instead of "none" even when the list has no entries.
  if (!list.stop.empty()) {
    lines.push_back({"  end of list: " + list.stop});
  } else if (list.entries.empty()) {
    lines.push_back({"  none"});
  }
}

}  // namespace

std::string sizeText(uint64_t bytes) {
  constexpr std::array<const char*, 7> kUnits = {" bytes", " KiB", " MiB", " GiB",
                                                 " TiB",   " PiB", " EiB"};
  size_t unit = 0;
  // 4096 becomes "4 KiB" and 1536 stays "1536 bytes". Zero stays in bytes, and division stops at
  // EiB.
  while (bytes != 0 && bytes % 1024 == 0 && unit + 1 < kUnits.size()) {
    bytes /= 1024;
    ++unit;
  }
  return std::to_string(bytes) + kUnits[unit];
}

std::vector<DetailLine> detailLines(const FunctionReading& reading, const PciIds* ids) {
  const ConfigSpace space(reading.space);
  const Identity identity = decodeIdentity(space);
  const std::string driver = reading.driver.empty() ? "none" : reading.driver;
  Lines lines{{"Identity"}};
  // A function that does not respond gets only this note and its driver line.
  if (!identity.responds) {
    lines.push_back({"  The function does not respond: its configuration space reads all-FF."});
    lines.push_back({label("Driver") + driver});
    return lines;
  }
  addIdentity(lines, identity, ids);
  lines.push_back({label("Driver") + driver});
  lines.push_back({"Regions"});
  addRegions(lines, space, reading.resources);
  // Header type 1 is the PCI-to-PCI bridge layout, which has bus numbers and windows.
  if (identity.headerType == 1) {
    addBridge(lines, space);
  }
  lines.push_back({"Capabilities"});
  addCapabilities(lines, capabilities(space), 2, 2);
  // Only a configuration space read beyond 0x100 bytes can hold extended capabilities.
  if (space.size() > 0x100) {
    lines.push_back({"Extended capabilities"});
    addCapabilities(lines, extendedCapabilities(space), 3, 4);
  }
  return lines;
}

std::string listLine(const PciDeviceEntry& entry, const ConfigSpace& header, const PciIds* ids,
                     const std::string& driver) {
  const Identity identity = decodeIdentity(header);
  std::string line = pciDeviceText(entry) + "  ";
  if (!identity.responds) {
    line += "does not respond";
  } else {
    std::string_view kind;
    std::string_view vendor;
    std::string_view device;
    if (ids != nullptr) {
      kind = ids->subclass(identity.classCode, identity.subclass);
      // The subclass name is preferred, with the class name as the fallback.
      kind = kind.empty() ? ids->deviceClass(identity.classCode) : kind;
      vendor = ids->vendor(identity.vendor);
      device = ids->device(identity.vendor, identity.device);
    }
    // The class and subclass are shown as one code: class 0x02, subclass 0x00 prints "class 0200".
    line += kind.empty() ? "class " + hexText(identity.classCode << 8 | identity.subclass, 4)
                         : std::string(kind);
    line += ": " + (vendor.empty() ? hexText(identity.vendor, 4) : std::string(vendor));
    line += " " + (device.empty() ? hexText(identity.device, 4) : std::string(device));
  }
  // The driver is appended in brackets only when one is bound.
  return driver.empty() ? line : line + " [" + driver + "]";
}
