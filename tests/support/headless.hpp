#pragma once
// The backend of the tests: no display. Dialogs are answered from a script and logged,
// paints run when the test asks for them, ticks are delivered by the test.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/form.hpp"
#include "support/recording_canvas.hpp"

namespace polycryst::testing {

class HeadlessHost final : public toolkit::Host {
 public:
  struct Message {
    std::string text;
    std::string caption;
    friend bool operator==(const Message&, const Message&) = default;
  };
  struct Input {
    std::string caption;
    std::string prompt;
    std::string defaultText;
  };

  void MessageBox(std::string_view text, std::string_view caption) override;
  // The next scripted answer; an answer of nullopt, or none left, is Cancel.
  std::string InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) override;
  // Kept by name; a name in refusedSaves is cancelled.
  bool SaveFile(std::string_view name, std::string_view mimeType, std::string_view bytes) override;
  toolkit::Size ForegroundWindowSize() override { return outerSize; }
  void RequestPageSize(toolkit::Control&, toolkit::Size size) override { pageRequests.push_back(size); }
  toolkit::Size PageSize(const toolkit::Control&) override { return pageSize; }
  void CloseWindow() override { closed = true; }

  // Paints every marked surface once, each on a recording canvas of its size; returns
  // how many were painted. The drawings are kept by control name.
  int PaintPending(toolkit::Form& form);

  std::vector<Message> messages;
  std::function<void()> whileMessageShows;  // runs as a message is shown (a window may paint then)
  std::deque<std::optional<std::string>> answers;
  std::vector<Input> inputs;
  toolkit::Size outerSize{1253, 668};
  toolkit::Size pageSize{1230, 594};
  std::vector<toolkit::Size> pageRequests;
  bool closed = false;
  struct Saved {
    std::string mimeType;
    std::string bytes;
  };
  std::map<std::string, Saved> saved;
  std::vector<std::string> refusedSaves;
  std::map<std::string, std::vector<DrawOp>> drawings;
  std::vector<std::string> paintOrder;
};

}  // namespace polycryst::testing
