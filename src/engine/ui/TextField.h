#pragma once
// A one-line field the player types into (a match code, a host name). While
// its object is active it has the keyboard (the newest field to open takes
// it, and gives it back when it closes, like the back stack): typed and
// pasted text is added through `accept`, which may change or refuse each
// character (a code field takes capitals and drops hyphens), up to
// `maxLength` characters; Backspace takes the last character away, Return
// calls onSubmit. Esc is not the field's: it stays the back button.
//
// What it shows is written to `display`: the value and a caret, or the
// placeholder in `placeholderColor` while empty. A `secret` field shows a
// dot for each character (a password).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text;

class TextField : public Component {
public:
    Text* display = nullptr;
    std::string value;
    std::string placeholder;
    size_t maxLength = 32;  // characters (UTF-8 sequences)
    bool secret = false;
    Color textColor{1, 1, 1, 1};
    Color placeholderColor{1, 1, 1, 0.45f};
    // Each typed character (one UTF-8 sequence): the text to add for it, or empty to drop it.
    std::function<std::string(const std::string& character)> accept;
    std::function<void(const std::string& value)> onChange;
    std::function<void(const std::string& value)> onSubmit;

    void SetValue(const std::string& text);  // as if typed, filtered the same way
    void Clear();
    void Type(const std::string& text);
    void Backspace();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override { Refresh(); }
    bool HasKeyboard() const { return m_token != 0; }

    static size_t Characters(const std::string& utf8);

private:
    void Refresh();
    uint64_t m_token = 0;
};

}  // namespace engine
