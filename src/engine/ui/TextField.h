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
// placeholder in `placeholderColor` while empty. Of several open fields the
// one that has the keyboard shows the caret; a click gives it to another. A `secret` field shows a
// dot for each character (a password).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine {

class TextField : public Component {
public:
    Ref<Text> display;  // may be a child's text, which can go first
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

    // Takes the keyboard from the other open fields (a click on the field does it).
    void Focus();
    void OnEnable() override;
    void OnDisable() override;
    void Start() override { Refresh(); }
    void Update() override;
    bool HandlesPointer() const override { return true; }
    void OnPointerClick(PointerEvent&) override { Focus(); }
    bool HasKeyboard() const;

    static size_t Characters(const std::string& utf8);

private:
    void Refresh();
    uint64_t m_token = 0;
    bool m_shownWithKeyboard = false;
};

}  // namespace engine
