#pragma once

#include <functional>

#include <ftxui/component/component.hpp>
#include <ftxui/component/event.hpp>

// Wraps `child` so that `after` runs once the child has had each event, with whether the child
// handled it: for state that must be right before the next event arrives, not at the next
// drawing, when keys come faster than frames.
ftxui::Component withAfterEvent(ftxui::Component child,
                                std::function<void(const ftxui::Event&, bool handled)> after);
