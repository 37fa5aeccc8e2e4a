/*
 * Puts one child under a component that passes each event on through the base class, then reports
 * the event and its outcome to a callback.
 */
#include "utils/event_hooks.hpp"

#include <utility>

#include <ftxui/component/component_base.hpp>

namespace {

class AfterEvent : public ftxui::ComponentBase {
 public:
  AfterEvent(ftxui::Component child, std::function<void(const ftxui::Event&, bool)> after)
      : mAfter(std::move(after)) {
    Add(std::move(child));
  }

  bool OnEvent(ftxui::Event event) override {
    // With only the child added in the constructor, the base class's answer is that child's own.
    const bool handled = ComponentBase::OnEvent(event);
    mAfter(event, handled);
    return handled;
  }

 private:
  std::function<void(const ftxui::Event&, bool)> mAfter;
};

}  // namespace

ftxui::Component withAfterEvent(ftxui::Component child,
                                std::function<void(const ftxui::Event&, bool handled)> after) {
  return ftxui::Make<AfterEvent>(std::move(child), std::move(after));
}
