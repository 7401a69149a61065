#include "platform/linux/desktop/spare_keys.h"

#include <algorithm>
#include <array>
#include <span>
#include <thread>
#include <vector>

#include <X11/keysym.h>

#include "base/handle.h"

namespace quorvane::platform {
namespace {

constexpr KeySym kUnicodeSymbols = 0x1000000;

/// A program looks a key up when it reads the event, so the key must keep its meaning until then.
constexpr Micros kRestBeforeRebinding = 60ms;

struct Spare {
  int key;
  KeySym symbol;
};

KeySym symbolFor(char32_t character) {
  if (character == U'\n' || character == U'\r') return XK_Return;
  if (character < U' ') return 0xFF00 | character;  // Tab, Backspace and Escape.
  if (character == 0x7F) return XK_Delete;
  return character <= 0xFF ? character : kUnicodeSymbols | character;
}

/// Read afresh each time, since the user may load another layout. A character on both levels is our
/// own mark, by which keys left behind by an agent that was killed are found again.
std::vector<Spare> findSpares(Display* display, const std::map<int, Instant>& lent) {
  int first = 0;
  int last = 0;
  int levels = 0;
  XDisplayKeycodes(display, &first, &last);
  const Handle<KeySym, XFree> table(XGetKeyboardMapping(display, first, last - first + 1, &levels));
  std::vector<Spare> spares;
  if (!table || levels < 2) return spares;
  // Toolkits take the lowest key code for "no key".
  for (int key = first + 1; key <= last; ++key) {
    const std::span<const KeySym> symbols(table.get() + (key - first) * levels, levels);
    const bool empty = std::ranges::count(symbols, KeySym{NoSymbol}) == levels;
    const bool isCharacter = (symbols[0] > XK_space && symbols[0] <= 0xFF) || symbols[0] >> 24 == 1;
    const bool ours = symbols[0] == symbols[1] && (isCharacter || lent.contains(key));
    if (empty || ours) spares.push_back({key, symbols[0]});
  }
  return spares;
}

}  // namespace

SpareKeys::~SpareKeys() {
  for (const Spare& spare : findSpares(display_, lastUsed_)) {
    if (lastUsed_.contains(spare.key)) bind(spare.key, NoSymbol);
  }
}

std::optional<int> SpareKeys::keyFor(char32_t character) {
  const KeySym symbol = symbolFor(character);
  const std::vector<Spare> spares = findSpares(display_, lastUsed_);
  if (spares.empty()) return std::nullopt;

  auto chosen = std::ranges::find(spares, symbol, &Spare::symbol);
  if (chosen == spares.end()) {
    chosen = std::ranges::min_element(spares, {}, [this](const Spare& spare) {
      const auto used = lastUsed_.find(spare.key);
      return used == lastUsed_.end() ? Instant() : used->second;
    });
    bind(chosen->key, symbol);
  }
  lastUsed_[chosen->key] = monotonicNow();
  return chosen->key;
}

void SpareKeys::bind(int key, KeySym symbol) {
  std::this_thread::sleep_until(lastUsed_[key] + kRestBeforeRebinding);
  std::array<KeySym, 2> levels{symbol, symbol};
  XChangeKeyboardMapping(display_, key, levels.size(), levels.data(), 1);
}

}  // namespace quorvane::platform
