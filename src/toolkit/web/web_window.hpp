#pragma once
// The browser display of a Form: one DOM element per control (its id the control's
// name), every reported change mirrored into it, and the user's actions fed back into
// the model, which decides everything, as the Qt backend does. Images and paint boxes
// are <canvas> elements; dialogs are the browser's own modal ones.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/form.hpp"

namespace polycryst::toolkit::web {

class WebWindow final : public Host, public Observer {
 public:
  // Builds the elements inside the page's #polycryst element and becomes the form's
  // observer. A page of the page control is designPageSize.
  explicit WebWindow(Form& form, Size designPageSize = {1230, 594});
  ~WebWindow() override;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  // Runs callback once, after the page has laid the window out.
  void SetFirstActivation(std::function<void()> callback);

  void ControlChanged(Control& control, Change change) override;
  void CellChanged(Control& grid, int column, int row) override;

  void MessageBox(std::string_view text, std::string_view caption) override;
  std::string InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) override;
  bool SaveFile(std::string_view suggestedName, std::string_view mimeType, std::string_view bytes) override;
  Size ForegroundWindowSize() override;
  void RequestPageSize(Control& page, Size size) override;
  Size PageSize(const Control& page) override;
  void CloseWindow() override;

  // What the page reports; element numbers are those of the controls.
  void Clicked(int element);
  void Typed(int element, std::string text);
  void PageChosen(int element, int index);
  void RowChosen(int element, int row);
  void KeyPressed(int key, int focusedElement);  // -1: the window itself
  void Ticked(int element);
  void Paint(int element);
  const Picture* PictureOf(int element) const;
  void Activated();

 private:
  Control* At(int element) const;
  void Mirror(Control& control, Change change);

  Form& form_;
  Size designPageSize_;
  std::vector<Control*> controls_;
  std::unordered_map<const Control*, int> elements_;
  std::function<void()> firstActivation_;
  bool activated_ = false;
};

}  // namespace polycryst::toolkit::web
