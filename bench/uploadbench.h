// What the upload benchmarks share: the auto selections they send, a sink
// that prints any message, a progress that counts nothing.
#pragma once

#include <cstdio>
#include <string>

#include "autoselect/tautoselect.h"
#include "common/messagesink.h"
#include "device/progresssink.h"

// Ten full slots at 512..911, every name and every key used.
inline AutoSelectList FullAutoSelections() {
  AutoSelectList list(AutoSelectCount);
  for (int slot = 0; slot < AutoSelectCount; ++slot) {
    TAutoSelect& entry = list[static_cast<std::size_t>(slot)];
    entry.SetName("AUTO SETUP " + std::to_string(slot + 1));
    for (int key = 0; key < static_cast<int>(MaxAutoSelectKeys); ++key) {
      static_cast<void>(entry.AddKey(1 + (slot * 53 + key * 37) % 511));  // ten fit
    }
  }
  return list;
}

// Prints each message on standard error and counts them; an upload that
// went well shows none.
class PrintingSink : public MessageSink {
 public:
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    ++count;
  }
  int count = 0;
};

class NoProgress : public ProgressSink {
 public:
  void StepProgress() override {}
};
