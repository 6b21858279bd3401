// The one-line text field through the event system, as a window feeds it:
// typing, pasting, Backspace over a multi-byte character, Return, a length
// limit, a filter, Esc left to the back button, and the keyboard going to the
// newest field and back when it closes.
#include "engine/ui/BackHandler.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiTestUtil.h"

using namespace engine;

namespace {

class TextFieldTest : public UiTest {
protected:
    TextField* Field(const char* name) {
        Object* o = eng.CreateObject(name, canvas);
        auto* text = o->AddComponent<Text>();
        auto* field = o->AddComponent<TextField>();
        field->display = text;
        Frames(1);
        return field;
    }
};

TEST_F(TextFieldTest, TypingPastingBackspaceAndReturn) {
    TextField* f = Field("Field");
    std::vector<std::string> submitted;
    f->onSubmit = [&](const std::string& v) { submitted.push_back(v); };
    f->maxLength = 6;
    events->TypeText("ab");
    events->TypeText("\xC3\xA9");  // é, two bytes
    Frames(1);
    EXPECT_EQ(f->value, "ab\xC3\xA9");
    EXPECT_EQ(f->display->text, "ab\xC3\xA9_");
    events->PressKey(kKeyBackspace);
    Frames(1);
    EXPECT_EQ(f->value, "ab") << "one character went, both of its bytes";
    events->TypeText("cd\nef\tgh");  // a paste: control characters dropped, cut at the limit
    Frames(1);
    EXPECT_EQ(f->value, "abcdef");
    events->TypeText(std::string("\xFF\x80", 2));  // broken UTF-8 adds nothing
    events->PressKey(kKeyReturn);
    Frames(1);
    EXPECT_EQ(submitted, (std::vector<std::string>{"abcdef"}));
    for (int i = 0; i < 10; ++i) events->PressKey(kKeyBackspace);
    Frames(1);
    EXPECT_EQ(f->value, "");
}

TEST_F(TextFieldTest, TheFilterShapesWhatIsAddedAndEscStaysTheBackButton) {
    TextField* f = Field("Code");
    f->accept = [](const std::string& c) -> std::string {
        if (c == "-" || c == " ") return "";
        if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z') return std::string(1, static_cast<char>(c[0] - 32));
        return c;
    };
    int backs = 0;
    events->onBack = [&] { ++backs; };
    events->TypeText("7kq-m2x 9cf");
    events->PressKey(kKeyEscape);
    Frames(1);
    EXPECT_EQ(f->value, "7KQM2X9CF");
    EXPECT_EQ(backs, 1);
}

TEST_F(TextFieldTest, TheNewestOpenFieldHasTheKeyboardAndGivesItBack) {
    TextField* first = Field("First");
    TextField* second = Field("Second");
    EXPECT_TRUE(second->HasKeyboard());
    events->TypeText("x");
    Frames(1);
    EXPECT_EQ(first->value, "");
    EXPECT_EQ(second->value, "x");
    EXPECT_EQ(second->display->text, "x_");
    first->Focus();  // what a click on it does
    events->TypeText("w");
    Frames(1);
    EXPECT_EQ(first->value, "w");
    EXPECT_EQ(first->display->text, "w_");
    EXPECT_EQ(second->display->text, "x") << "only the field with the keyboard shows the caret";
    first->Backspace();
    second->Focus();
    second->GetObject().SetActive(false);
    EXPECT_FALSE(second->HasKeyboard());
    events->TypeText("y");
    Frames(1);
    EXPECT_EQ(first->value, "y");
    EXPECT_EQ(second->value, "x");
    first->GetObject().SetActive(false);
    events->TypeText("z");
    Frames(1);
    EXPECT_EQ(first->value, "y") << "nobody has the keyboard";
    EXPECT_FALSE(events->HasTextFocus());
}

TEST_F(TextFieldTest, ASecretFieldShowsDotsAndAnEmptyOneItsPlaceholder) {
    TextField* f = Field("Password");
    f->secret = true;
    f->placeholder = "password";
    events->TypeText("pw1");
    Frames(1);
    EXPECT_EQ(f->display->text, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2_");
    f->Clear();
    f->GetObject().SetActive(false);
    EXPECT_EQ(f->display->text, "password");
}

}  // namespace
