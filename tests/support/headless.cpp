/*
 * Carries out the headless host's dialogs, saves and paints by recording them in its public
 * members, so a test scripts the answers and reads back what was asked, saved and drawn.
 */
#include "support/headless.hpp"

#include <algorithm>

namespace polycryst::testing {

void HeadlessHost::MessageBox(std::string_view text, std::string_view caption) {
  messages.push_back({std::string(text), std::string(caption)});
  // The hook runs after the message is logged, so anything it does already sees the message in
  // messages.
  if (whileMessageShows) whileMessageShows();
}

std::string HeadlessHost::InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) {
  inputs.push_back({std::string(caption), std::string(prompt), std::string(defaultText)});
  std::optional<std::string> answer;
  if (!answers.empty()) {
    answer = std::move(answers.front());
    answers.pop_front();
  }
  return answer ? *answer : std::string(defaultText);
}

bool HeadlessHost::SaveFile(std::string_view name, std::string_view mimeType, std::string_view bytes) {
  if (std::find(refusedSaves.begin(), refusedSaves.end(), name) != refusedSaves.end()) return false;
  saved[std::string(name)] = {std::string(mimeType), std::string(bytes)};
  return true;
}

int HeadlessHost::PaintPending(toolkit::Form& form) {
  int painted = 0;
  for (const auto& c : form.Controls()) {
    if (!c->dirty) continue;
    RecordingCanvas canvas(c->width, c->height);
    form.Paint(*c, canvas);
    // A later paint of the same control replaces its drawing here, while paintOrder keeps one
    // entry for every paint.
    drawings[c->name] = std::move(canvas.ops);
    paintOrder.push_back(c->name);
    ++painted;
  }
  return painted;
}

}  // namespace polycryst::testing
