/*
 * Edits a one-line UTF-8 string by whole characters and writes what should be seen to a Text.
 * OnEnable registers a text and a key callback with the EventSystem and keeps the token it gets
 * back, which HasKeyboard compares with the top of the focus order and OnDisable uses to
 * unregister. Edits change value, then call Refresh, then onChange, so listeners run after the
 * display is up to date.
 */
#include "engine/ui/TextField.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

constexpr const char* kCaret = "_";
constexpr const char* kSecretDot = "\xE2\x80\xA2";  // U+2022

// The length of the UTF-8 sequence that starts with `lead`; 0 for a stray continuation byte.
size_t SequenceLength(unsigned char lead) {
    // The high bits of the lead byte give the length: 0xE2, which starts kSecretDot, masks to 0xE0
    // and gives 3.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

size_t TextField::Characters(const std::string& utf8) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so the three bytes of kSecretDot
    // count as one character.
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void TextField::Type(const std::string& text) {
    const std::string before = value;
    for (size_t i = 0; i < text.size();) {
        const size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        if (length == 0 || i + length > text.size()) {
            ++i;  // broken UTF-8 is never added
            continue;
        }
        const std::string character = text.substr(i, length);
        i += length;
        // Control characters (a pasted line break, a tab) are never part of a one-line value.
        if (length == 1 && (static_cast<unsigned char>(character[0]) < 0x20 || character[0] == 0x7f))
            continue;
        const std::string add = accept ? accept(character) : character;
        if (add.empty()) continue;
        // accept may return several characters, so all of them are counted. The first addition
        // that does not fit ends the typing; later, shorter ones are not tried.
        if (Characters(value) + Characters(add) > maxLength) break;
        value += add;
    }
    if (value != before) {
        Refresh();
        if (onChange) onChange(value);
    }
}

void TextField::Backspace() {
    if (value.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a three-byte character goes as a
    // whole.
    size_t end = value.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    value.erase(end);
    Refresh();
    if (onChange) onChange(value);
}

void TextField::SetValue(const std::string& text) {
    // Type then compares against an empty value: onChange fires if any text is accepted, even the
    // same as before, and stays silent if none is. The Refresh below covers that silent case.
    value.clear();
    Type(text);
    Refresh();
}

void TextField::Clear() {
    if (value.empty()) return;
    value.clear();
    Refresh();
    if (onChange) onChange(value);
}

bool TextField::HasKeyboard() const {
    if (m_token == 0) return false;
    EventSystem* es = EventSystem::Current();
    return es && es->TextFocusTop() == m_token;
}

void TextField::Focus() {
    EventSystem* es = EventSystem::Current();
    if (es && m_token != 0) es->RaiseTextFocus(m_token);
    Refresh();
}

void TextField::Update() {
    // The keyboard can pass to or from another field without an edit here, so the caret is checked
    // on each update.
    if (HasKeyboard() != m_shownWithKeyboard) Refresh();
}

void TextField::Refresh() {
    m_shownWithKeyboard = HasKeyboard();
    Text* display = this->display.Get();
    if (!display) return;
    if (value.empty() && !placeholder.empty() && !HasKeyboard()) {
        display->text = placeholder;
        display->color = placeholderColor;
        return;
    }
    std::string shown;
    if (secret)
        for (size_t i = Characters(value); i > 0; --i) shown += kSecretDot;
    else
        shown = value;
    display->text = shown + (HasKeyboard() ? kCaret : "");
    display->color = textColor;
}

void TextField::OnEnable() {
    EventSystem* es = EventSystem::Current();
    if (es && m_token == 0) {
        // The callbacks capture this, so the registration must not outlive the field; OnDisable
        // removes it. The zero test above prevents a second registration.
        m_token = es->PushTextFocus({[this](const std::string& text) { Type(text); },
                                     [this](int key) {
                                         if (key == kKeyBackspace) Backspace();
                                         if (key == kKeyReturn && onSubmit) onSubmit(value);
                                     }});
    }
    Refresh();
}

void TextField::OnDisable() {
    if (m_token != 0) {
        if (EventSystem* es = EventSystem::Current()) es->RemoveTextFocus(m_token);
        m_token = 0;
    }
    Refresh();
}

}  // namespace engine
