#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>

#include "main_screen.hpp"
#include "support/fake_memory.hpp"
#include "utils/physical_memory.hpp"

namespace {

// The units of a table at 0x1F80, which runs across the page end at 0x2000, at each width;
// then one unit written at each width. tests/access/access_width_test.sh runs this test under
// a debugger to see each load and store the device gets.
TEST(PhysicalMemory, UnitsOfEachWidthAreReadAcrossAPageEndAndWrittenAlone) {
  FakeMemory memory{0x3000};
  memory.fillPattern(0x1000, 0x2000);
  for (const unsigned width : {1U, 2U, 4U, 8U}) {
    std::vector<uint64_t> units(256 / width);
    readPhysicalUnits(memory.fd, 0x1F80, width, units.data(), units.size(), MEMQUILL_HERE);
    for (size_t k = 0; k < units.size(); ++k) {
      uint64_t expected = 0;
      for (unsigned i = width; i-- > 0;) {
        expected = expected << 8 | FakeMemory::patternByte(0x1F80 + k * width + i);
      }
      ASSERT_EQ(units[k], expected) << width << "-byte unit " << k;
    }
  }
  for (const unsigned width : {1U, 2U, 4U, 8U}) {
    const uint64_t at = 0x2000 - width;
    writePhysicalUnit(memory.fd, at, width, 0x1122334455667788, MEMQUILL_HERE);
    for (unsigned i = 0; i < width; ++i) {
      EXPECT_EQ(memory.peek(at + i), static_cast<uint8_t>(0x1122334455667788 >> (8 * i)));
    }
    EXPECT_EQ(memory.peek(at - 1), FakeMemory::patternByte(at - 1)) << width;
    memory.fillPattern(0x1000, 0x2000);
  }
}

}  // namespace

namespace {

// The screen's own road to the device, for tests/access/access_width_test.sh to trace: the
// Memory page's table at 0 at each width, a 64-bit write through the change-value dialog and
// its undo through F7, each followed by the table's read.
TEST(PhysicalMemory, TheScreenReadsAndWritesThroughUnitsOfItsWidth) {
  FakeMemory memory{0x1000};
  memory.fillPattern(0, 0x1000);
  MainScreen mainScreen;
  auto component = mainScreen.getComponent();
  for (int i = 0; i < 3; ++i) {
    component->OnEvent(ftxui::Event::F3);
  }
  component->OnEvent(ftxui::Event::ArrowDown);  // into the table: the unit at 0
  component->OnEvent(ftxui::Event::ArrowDown);  // the unit at 0x10
  component->OnEvent(ftxui::Event::Return);
  for (const char digit : std::string("0123456789ABCDEF")) {
    component->OnEvent(ftxui::Event::Character(digit));
  }
  component->OnEvent(ftxui::Event::Tab);
  component->OnEvent(ftxui::Event::Return);  // " Submit "
  EXPECT_EQ(memory.peek(0x10), 0xEF);
  component->OnEvent(ftxui::Event::F7);
  component->OnEvent(ftxui::Event::ArrowLeft);
  component->OnEvent(ftxui::Event::Return);  // " Undo last "
  component->OnEvent(ftxui::Event::ArrowLeft);
  component->OnEvent(ftxui::Event::Return);  // " Undo "
  EXPECT_EQ(memory.peek(0x10), FakeMemory::patternByte(0x10));
}

}  // namespace
