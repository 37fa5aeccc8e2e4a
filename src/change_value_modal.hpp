#pragma once

#include <memory>
#include <string>

#include <ftxui/component/component.hpp>

class TextField;

// The dialog that writes one unit of physical memory (`changeWidth` bytes at `changeAddress`,
// a byte unless the table shows wider units), then has the table that opened it read again.
class ChangeValueModal {
 public:
  ChangeValueModal();

  ftxui::Component getComponent();
  void changeValue();
  void close();

 private:
  bool cycleFocus(const ftxui::Event& event);
  size_t valueDigits() const;
  ftxui::Element draw();

  std::shared_ptr<TextField> mValueField;
  ftxui::Component mValueInput;
  std::string mValue;
  ftxui::Component mSubmitButton;
  ftxui::Component mCloseButton;
  ftxui::Component mContainer;
};
